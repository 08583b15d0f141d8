#beginglslXYZ vertexshader a
x
#endglsl
