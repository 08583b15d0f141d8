#beginglsl vertexshader 	 
x
#endglsl
