#beginglsl vertexshader a
x
#endglsl