#begin vertexshader b
#BEGINGLSL vertexshader d
#endgls
#ENDGLSL
