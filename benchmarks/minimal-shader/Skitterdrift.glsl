The smallest particle shader that keeps the program's contract: the same inputs,
captured outputs and uniforms, each uniform used once. A particle moves by its own
velocity while the animation runs; the extra vertex sits at the cursor.

#beginglsl vertexshader vs1_SKD
#version 130
#extension GL_ARB_explicit_attrib_location : require
layout(location = 0) in vec2 inPos;
layout(location = 1) in vec2 inVel;
layout(location = 2) in int inVertID;
uniform int RunSim;
uniform vec2 mousePos;
uniform int ParticlePointSize;
out float posX;
out float posY;
out float velX;
out float velY;
flat out int vertID;
void main()
{
    vec2 pos = inVertID < 0 ? mousePos : inPos + inVel * float(RunSim);
    posX = pos.x;
    posY = pos.y;
    velX = inVel.x;
    velY = inVel.y;
    vertID = inVertID;
    gl_Position = vec4(pos, 0.0, 1.0);
    gl_PointSize = float(ParticlePointSize);
}
#endglsl

#beginglsl fragmentshader fragmentShader_ColorOnly
#version 130
out vec4 fragColor;
void main()
{
    fragColor = vec4(1.0);
}
#endglsl
