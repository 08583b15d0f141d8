#beginglsl vertexshader a
    indented;
	tabbed;  

   
last;
#endglsl
