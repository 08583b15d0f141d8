Skitterdrift's shaders. Each block starts with a line "#beginglsl <type> <name>" and
ends with a line "#endglsl"; the type is vertexshader, fragmentshader, geometryshader
or codeblock. Lines outside the blocks, like these, are commentary and are ignored.
The program compiles the two blocks below by name.

Motion: every particle is pulled towards the cursor (softened inverse-square
attraction, so a particle passing through the cursor is not flung off), held by a
weak spring to its home on the grid, and damped. Speeds and positions are clamped,
so no state can grow without bound. The extra vertex (vertID -1) marks the cursor.
Colour: the particle's home on the grid sets its hue and a chequer pattern of tiles,
so that displacements show as bent edges; its speed heats it to orange and white, and
faster particles are drawn in front.

#beginglsl vertexshader vs1_SKD
#version 130
#extension GL_ARB_explicit_attrib_location : require

layout(location = 0) in vec2 inPos;   // position, NDC
layout(location = 1) in vec2 inVel;   // velocity, NDC units per step
layout(location = 2) in int inVertID; // 1 to 4000000 on the grid, -1 for the cursor marker

uniform int RunSim;             // 1: advance the state this frame
uniform vec2 mousePos;          // cursor, NDC
uniform int ParticlePointSize;  // pixels

// Captured by transform feedback as the next state, in record order.
out float posX;
out float posY;
out float velX;
out float velY;
flat out int vertID;

out vec3 particleColor;

const float kGridSide = 2000.0;   // particles per grid row
const float kGridPitch = 0.001;   // NDC units between grid neighbours
const float kPull = 2.0e-5;       // strength of the cursor's attraction
const float kSoftening = 0.0025;  // squared radius inside which the attraction fades
const float kSpring = 8.0e-4;     // pull back towards the home position, per step
const float kDamping = 0.985;     // velocity kept from one step to the next
const float kMaxSpeed = 0.05;     // NDC units per step
const float kBound = 3.0;         // positions stay within [-kBound, kBound]
const float kHotSpeed = 0.008;    // speed drawn fully hot

const float kTileSide = 125.0;    // grid particles per side of one tile of the chequer pattern

// Column and row of a grid particle.
ivec2 GridCell(int id)
{
    int index = id - 1;
    int row = index / int(kGridSide);
    return ivec2(index - row * int(kGridSide), row);
}

void main()
{
    vertID = inVertID;
    vec2 cursor = clamp(mousePos, -kBound, kBound);
    if (inVertID < 0) {
        posX = cursor.x;
        posY = cursor.y;
        velX = 0.0;
        velY = 0.0;
        particleColor = vec3(1.0);
        gl_Position = vec4(cursor, -0.99, 1.0);
        gl_PointSize = float(ParticlePointSize + 6);
        return;
    }

    ivec2 cellIndex = GridCell(inVertID);
    vec2 cell = vec2(cellIndex);
    vec2 home = (cell + 0.5) * kGridPitch - 1.0;
    vec2 pos = inPos;
    vec2 vel = inVel;
    // No state reached from the grid is ever NaN; one written by anything else is
    // sent home at rest instead of spreading.
    if (isnan(dot(pos, pos) + dot(vel, vel))) {
        pos = home;
        vel = vec2(0.0);
    }
    pos = clamp(pos, -kBound, kBound);
    vel = clamp(vel, -kMaxSpeed, kMaxSpeed);
    if (RunSim != 0) {
        vec2 toCursor = cursor - pos;
        float falloff = inversesqrt(dot(toCursor, toCursor) + kSoftening);
        vec2 acceleration = kPull * falloff * falloff * falloff * toCursor + kSpring * (home - pos);
        vel = clamp((vel + acceleration) * kDamping, -kMaxSpeed, kMaxSpeed);
        pos = clamp(pos + vel, -kBound, kBound);
    }
    posX = pos.x;
    posY = pos.y;
    velX = vel.x;
    velY = vel.y;

    float heat = min(sqrt(length(vel) / kHotSpeed), 1.0);
    // At rest a particle shows where it started: a hue gradient over the grid, in a
    // chequer pattern of tiles, so that every displacement shows as a bent edge.
    ivec2 tile = cellIndex / int(kTileSide);
    float shade = 0.7 + 0.3 * float((tile.x + tile.y) & 1);
    vec3 cool = shade * vec3(0.15 + 0.175 * (home.x + 1.0), 0.25 + 0.2 * (home.y + 1.0), 0.8);
    particleColor = mix(cool, vec3(1.0, 0.55, 0.15), heat) + vec3(heat * heat * 0.4);
    gl_Position = vec4(pos, 0.9 - 1.8 * heat, 1.0);
    gl_PointSize = float(ParticlePointSize);
}
#endglsl

#beginglsl fragmentshader fragmentShader_ColorOnly
#version 130

in vec3 particleColor;
out vec4 fragColor;

void main()
{
    fragColor = vec4(particleColor, 1.0);
}
#endglsl
