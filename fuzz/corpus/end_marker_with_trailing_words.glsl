#beginglsl vertexshader a
x
#endglsl of a, more words
y
