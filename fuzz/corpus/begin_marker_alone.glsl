commentary
#beginglsl
x
#endglsl
