#beginglsl vertexshader a
#begin vertexshader b
#begingls vertexshader c
#BEGINGLSL vertexshader d
#endgls
#ENDGLSL
// #beginglsl vertexshader e
int x; #endglsl
#endglsl
