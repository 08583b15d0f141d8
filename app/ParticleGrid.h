// The particle grid as main memory holds it, without OpenGL: one particle's record,
// the grid's size, its initial state and the point size that suits it.
#pragma once

#include <cstddef>
#include <cstdint>

// One particle as the vertex shader reads it and transform feedback writes it.
struct ParticleRecord {
    float posX;      // position in normalized device coordinates
    float posY;
    float velX;      // velocity in normalized device units per step
    float velY;
    int32_t vertID;  // 1 to kNumParticles for the grid particles, -1 for the extra vertex
};
static_assert(sizeof(ParticleRecord) == 20, "one record is 20 bytes with no padding");

constexpr int kGridSide = 2000;                        // particles per grid row and column
constexpr int kNumParticles = kGridSide * kGridSide;   // grid particles
constexpr int kNumVertices = kNumParticles + 1;        // the grid plus the extra vertex
// bytes of one particle state buffer; std::ptrdiff_t is the type of OpenGL's GLsizeiptr
constexpr std::ptrdiff_t kStateBytes =
    std::ptrdiff_t{kNumVertices} * std::ptrdiff_t{sizeof(ParticleRecord)};

// Writes the initial state into records[0 .. kNumVertices): the extra vertex at rest
// at the centre, then the grid row by row, column fastest.
void WriteInitialParticles(ParticleRecord* records);

// Point size in pixels for a grid of gridSide particles a side: smaller for denser
// grids, never below 1.
int PointSizeForGrid(int gridSide);
