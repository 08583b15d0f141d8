The first two names have equal 32-bit std::hash values; the third block repeats the first name.
#beginglsl vertexshader block_63434
a
#endglsl
#beginglsl fragmentshader block_85902
b
#endglsl
#beginglsl codeblock block_63434
#endglsl
