#beginglsl vertexshader b0
line 0
#endglsl
#beginglsl fragmentshader b1
line 1
#endglsl
#beginglsl geometryshader b2
line 2
#endglsl
#beginglsl codeblock b3
line 3
#endglsl
#beginglsl vertexshader b4
line 4
#endglsl
#beginglsl fragmentshader b5
line 5
#endglsl
#beginglsl geometryshader b6
line 6
#endglsl
#beginglsl codeblock b7
line 7
#endglsl
#beginglsl vertexshader b8
line 8
#endglsl
#beginglsl fragmentshader b9
line 9
#endglsl
#beginglsl geometryshader b10
line 10
#endglsl
#beginglsl codeblock b11
line 11
#endglsl
#beginglsl vertexshader b12
line 12
#endglsl
#beginglsl fragmentshader b13
line 13
#endglsl
#beginglsl geometryshader b14
line 14
#endglsl
#beginglsl codeblock b15
line 15
#endglsl
#beginglsl vertexshader b16
line 16
#endglsl
#beginglsl fragmentshader b17
line 17
#endglsl
#beginglsl geometryshader b18
line 18
#endglsl
#beginglsl codeblock b19
line 19
#endglsl