c
#beginglsl vertexshader a
x
y