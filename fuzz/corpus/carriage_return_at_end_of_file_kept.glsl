#beginglsl vertexshader a
x