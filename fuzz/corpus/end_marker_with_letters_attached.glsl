#beginglsl vertexshader a
x
#endglslxyz
