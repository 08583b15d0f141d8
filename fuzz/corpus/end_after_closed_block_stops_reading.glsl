#beginglsl vertexshader a
x
#endglsl
#endglsl
#beginglsl vertexshader b
#endglsl
