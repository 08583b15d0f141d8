#beginglsl vertexshader a
#beginglsl bogus b
