#beginglsl vertexshader a
x
