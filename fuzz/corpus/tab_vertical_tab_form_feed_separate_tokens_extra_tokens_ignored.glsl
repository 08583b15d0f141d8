#beginglsl	VertexShadertabbedextra tokens	here
x
#endglsl
