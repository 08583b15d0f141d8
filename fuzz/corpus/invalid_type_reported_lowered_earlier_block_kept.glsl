#beginglsl vertexshader a
x
#endglsl
#beginglsl Foo b
y
#endglsl
