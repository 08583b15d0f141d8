Four blocks, one of each type, with commentary around them.
#beginglsl vertexshader pass_vs
#version 130
in vec2 pos;
void main() { gl_Position = vec4(pos, 0.0, 1.0); }
#endglsl
free text between blocks
#beginglsl FragmentShader pass_fs
#version 130
out vec4 color;

void main() { color = vec4(1.0); }
#endglsl end of pass_fs
#beginglsl GEOMETRYSHADER pass_gs
#endglsl
#beginglsl codeBlock shared_code trailing words are ignored
float Square(float x) { return x * x; }
#endglsl
Trailing commentary.
