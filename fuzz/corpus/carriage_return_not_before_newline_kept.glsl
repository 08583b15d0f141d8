#beginglsl vertexshader a
xy
z

w
#endglsl
