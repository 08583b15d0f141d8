#beginglsl VERTEXSHADER v
#endglsl
#beginglsl FragmentShader f
#endglsl
#beginglsl geometrySHADER g
#endglsl
#beginglsl CodeBlock c
#endglsl
