#beginglsl vertexshader a
#endglsl
