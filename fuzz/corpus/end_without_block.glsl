one
two
#endglsl
