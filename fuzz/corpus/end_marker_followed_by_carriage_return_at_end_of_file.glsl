#beginglsl vertexshader a
#endglsl