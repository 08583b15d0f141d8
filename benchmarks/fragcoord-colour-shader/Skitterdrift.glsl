The shipped shader file's look with the colour carried to the fragment block in the
point's depth and w instead of a varying, for the benchmark to set beside the shipped
file (benchmarks/shader-cost benchmarks/fragcoord-colour-shader/Skitterdrift.glsl). It
draws the shipped file's pictures to within a level. The vertex block has no colour
output and does no colour arithmetic, which llvmpipe runs on the thread that also sets
up every point; the fragment block decodes the colour instead, which llvmpipe runs on
its rasteriser threads, but softpipe interprets once for every point, a step dearer
than the vertex block, which it runs for four vertices at a time.

- The depth is the heat, as it must be for faster particles to be drawn in front. A
  particle at rest lies at depth 0.5, which the division by w leaves exact, so that
  particles at rest still tie and the first one drawn stays in front.
- w is 1 plus a code of the home cell and its tile's shade in steps of 2^-23, and the
  whole position is multiplied by it, so the point lands where it would with w 1.
  1 / gl_FragCoord.w gives the code back to within a step. The column sits in the
  lowest bits with a margin on both sides, so that a step off moves the hue by a
  twentieth of a level and never reaches the row or the shade.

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

// The depth of a particle at rest and of a fully hot one, NDC; the cursor marker lies
// in front of both.
const float kRestDepth = 0.5;
const float kHotDepth = -0.875;
const float kMarkerDepth = -0.99;

// The code that w carries, in units of 2^-23 above 1: the column plus kColumnMargin in
// bits 0 to 10, the row in bits 11 to 21, the tile's shade in bit 22.
const float kCodeStep = 1.0 / 8388608.0;
const float kColumnMargin = 24.0;
const float kRowUnit = 2048.0;
const float kShadeUnit = 4194304.0;

// Column and row of a grid particle. Integers below 2^24 are exact in floats, but a
// division may be off by an ulp or two, so the row is corrected by the column's range.
vec2 GridCell(int id)
{
    float index = float(id - 1);
    float row = floor((index + 0.5) / kGridSide);
    float column = index - row * kGridSide;
    row += float(column >= kGridSide) - float(column < 0.0);
    return vec2(index - row * kGridSide, row);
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
        gl_Position = vec4(cursor, kMarkerDepth, 1.0);
        gl_PointSize = float(ParticlePointSize + 6);
        return;
    }

    vec2 cell = GridCell(inVertID);
    vec2 home = (cell + 0.5) * kGridPitch - 1.0;
    vec2 pos = inPos;
    vec2 vel = inVel;
    // No state reached from the grid is ever NaN; one written by anything else is
    // sent home at rest instead of spreading.
    if (any(isnan(pos)) || any(isnan(vel))) {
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
    vec2 tile = floor(cell / kTileSide);
    float lightTile = mod(tile.x + tile.y, 2.0);
    float code = lightTile * kShadeUnit + cell.y * kRowUnit + cell.x + kColumnMargin;
    float w = 1.0 + code * kCodeStep;
    gl_Position = vec4(pos, mix(kRestDepth, kHotDepth, heat), 1.0) * w;
    gl_PointSize = float(ParticlePointSize);
}
#endglsl

#beginglsl fragmentshader fragmentShader_ColorOnly
#version 130

out vec4 fragColor;

// As in the vertex block.
const float kGridPitch = 0.001;
const float kRestDepth = 0.5;
const float kHotDepth = -0.875;
const float kCodeSteps = 8388608.0;  // 2^23
const int kColumnMargin = 24;

// Window depths below this are the cursor marker's, at NDC depth -0.99.
const float kMarkerWindowDepth = 0.03;

void main()
{
    if (gl_FragCoord.z < kMarkerWindowDepth) {
        fragColor = vec4(1.0);
        return;
    }
    // The default depth range maps NDC depth -1 to 1 onto window depth 0 to 1.
    float depth = gl_FragCoord.z * 2.0 - 1.0;
    float heat = clamp((depth - kRestDepth) / (kHotDepth - kRestDepth), 0.0, 1.0);
    int code = int(round((1.0 / gl_FragCoord.w - 1.0) * kCodeSteps));
    vec2 cell = vec2(float((code & 2047) - kColumnMargin), float((code >> 11) & 2047));
    float shade = (code >> 22) != 0 ? 1.0 : 0.7;

    // At rest a particle shows where it started: a hue gradient over the grid, in a
    // chequer pattern of tiles, so that every displacement shows as a bent edge.
    vec2 home = (cell + 0.5) * kGridPitch - 1.0;
    vec3 cool = shade * vec3(0.15 + 0.175 * (home.x + 1.0), 0.25 + 0.2 * (home.y + 1.0), 0.8);
    fragColor = vec4(mix(cool, vec3(1.0, 0.55, 0.15), heat) + vec3(heat * heat * 0.4), 1.0);
}
#endglsl
