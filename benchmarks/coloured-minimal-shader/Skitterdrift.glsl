The minimal shader of benchmarks/minimal-shader/ with a colour for each particle: the
same motion, and a fragment block that reads the least a point can carry to it, the w
of gl_FragCoord, which the vertex block sets from the particle's id. Whatever colours a
particle costs at least this beside the minimal shader, whose fragment block reads
nothing: a software rasteriser such as Mesa's llvmpipe stores, with every point it
draws, the interpolation of each value the fragment block reads.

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
    float w = 1.0 + float(inVertID & 4095) / 4096.0;
    gl_Position = vec4(pos, 0.0, 1.0) * w;
    gl_PointSize = float(ParticlePointSize);
}
#endglsl

#beginglsl fragmentshader fragmentShader_ColorOnly
#version 130
out vec4 fragColor;
void main()
{
    fragColor = vec4(vec3(1.0 / gl_FragCoord.w - 1.0), 1.0);
}
#endglsl
