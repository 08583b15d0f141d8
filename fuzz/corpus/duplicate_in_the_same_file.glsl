#beginglsl vertexshader a
x
#endglsl
#beginglsl fragmentshader a
y
#endglsl
