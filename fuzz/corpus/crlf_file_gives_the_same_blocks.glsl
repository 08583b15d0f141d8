Commentary before the first block is ignored.
#beginglsl vertexshader vs1_SKD
#version 330
void main() {}
#endglsl
Free text between blocks.
#beginglsl fragmentshader fragmentShader_ColorOnly
out vec4 color;
#endglsl
Trailing commentary.
