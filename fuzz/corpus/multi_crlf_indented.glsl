// CRLF line ends, indented markers, tab separators
  	#beginglsl	vertexshader	crlf_a	extra
    int a;

	#endglsl
   #beginglslX codeblock crlf_b
xy
#endglslY
