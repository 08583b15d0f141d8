// The particle grid's initial state and point size.
#include "ParticleGrid.h"

namespace {

const float kGridPitch = 0.001f;  // distance between neighbouring particles, in NDC units

}  // namespace

void WriteInitialParticles(ParticleRecord* records)
{
    // Every row has the same column positions: compute them once.
    float columnX[kGridSide];
    for (int column = 0; column < kGridSide; ++column)
        columnX[column] = (static_cast<float>(column) + 0.5f) * kGridPitch - 1.0f;
    records[0] = ParticleRecord{0.0f, 0.0f, 0.0f, 0.0f, -1};
    int32_t vertID = 1;
    for (int row = 0; row < kGridSide; ++row) {
        const float posY = (static_cast<float>(row) + 0.5f) * kGridPitch - 1.0f;
        ParticleRecord* rowRecords = records + vertID;
        for (int column = 0; column < kGridSide; ++column)
            rowRecords[column] = ParticleRecord{columnX[column], posY, 0.0f, 0.0f, vertID + column};
        vertID += kGridSide;
    }
}

int PointSizeForGrid(int gridSide)
{
    int size = 9;
    for (int k = gridSide; k > 0; k >>= 1) {
        --size;
        if (size <= 1)
            break;
    }
    return size;
}
