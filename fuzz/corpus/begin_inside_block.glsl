// shaders
#beginglsl vertexshader a
x
#beginglsl fragmentshader b
y
#endglsl
