#beginglsl vertexshader a

#endglsl
