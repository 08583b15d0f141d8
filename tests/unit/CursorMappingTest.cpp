// The cursor mapping from window coordinates to normalized device coordinates, and
// the point size chosen for a grid side.
#include "CursorMapping.h"
#include "ParticleGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

namespace {

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The mapping written out in single precision, one step at a time.
float FormulaX(double x, uint32_t width)
{
    return 2.0f * static_cast<float>(x) / static_cast<float>(width - 1u) - 1.0f;
}

float FormulaY(double y, uint32_t height)
{
    return 1.0f - 2.0f * static_cast<float>(y) / static_cast<float>(height - 1u);
}

#define EXPECT_SAME_FLOAT(actual, expected)                                                \
    EXPECT_EQ(Bits(actual), Bits(expected)) << #actual " = " << (actual) << ", expected " \
                                            << (expected)

// ---------------------------------------------------------------------------------------
// Window size equal to the framebuffer size.

struct CornerCase {
    const char* label;
    double x, y;
    float ndcX, ndcY;
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const CornerCase& c, std::ostream* os) { *os << c.label; }

class CursorCorners : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CursorCorners, MapExactlyOn800x600)
{
    const CornerCase& c = GetParam();
    const NdcPoint ndc = CursorToNdc(c.x, c.y, 800, 600, 800, 600);
    EXPECT_SAME_FLOAT(ndc.x, c.ndcX);
    EXPECT_SAME_FLOAT(ndc.y, c.ndcY);
}

INSTANTIATE_TEST_SUITE_P(CursorToNdc, CursorCorners,
                         ::testing::Values(CornerCase{"top_left", 0, 0, -1.0f, 1.0f},
                                           CornerCase{"bottom_right", 799, 599, 1.0f, -1.0f},
                                           CornerCase{"top_right", 799, 0, 1.0f, 1.0f},
                                           CornerCase{"bottom_left", 0, 599, -1.0f, -1.0f},
                                           CornerCase{"centre", 399.5, 299.5, 0.0f, 0.0f}),
                         [](const auto& info) { return std::string(info.param.label); });

struct PointCase {
    const char* label;
    double x, y;
    uint32_t width, height;
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.label; }

class CursorFormula : public ::testing::TestWithParam<PointCase> {};

TEST_P(CursorFormula, EqualsSinglePrecisionFormulaBitForBit)
{
    const PointCase& c = GetParam();
    const NdcPoint ndc = CursorToNdc(c.x, c.y, c.width, c.height, static_cast<int>(c.width),
                                     static_cast<int>(c.height));
    EXPECT_SAME_FLOAT(ndc.x, FormulaX(c.x, c.width));
    EXPECT_SAME_FLOAT(ndc.y, FormulaY(c.y, c.height));
}

INSTANTIATE_TEST_SUITE_P(
    CursorToNdc, CursorFormula,
    ::testing::Values(PointCase{"quarter_pixels", 0.25, 0.75, 800, 600},
                      PointCase{"arbitrary_point", 123.456, 456.789, 800, 600},
                      PointCase{"first_pixel_centre", 1, 1, 800, 600},
                      // Here rounding each step to float differs from one rounding of a
                      // double computation, on both axes.
                      PointCase{"float_steps_differ_from_double", 15.9679, 15.9679, 800, 600},
                      PointCase{"float_steps_differ_from_double_2", 50.1527, 27.7492, 800, 600},
                      // The double is rounded to float before the division.
                      PointCase{"double_not_representable_in_float", 100.000000001, 0.1, 800, 600},
                      PointCase{"left_of_and_above_the_window", -5, -17.5, 800, 600},
                      PointCase{"right_of_and_below_the_window", 1000, 700, 800, 600},
                      PointCase{"after_resize", 1234.5, 77, 1920, 1080},
                      PointCase{"two_pixel_framebuffer", 1, 0.5, 2, 2},
                      PointCase{"odd_small_framebuffer", 2, 5, 3, 7}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// A framebuffer of 0 or 1 pixels along an axis: that axis gives 0, the other its value.

struct DegenerateCase {
    const char* label;
    uint32_t fbWidth, fbHeight;
    int winWidth, winHeight;
};

// Printed as its label, which keeps test names and failure messages readable.
void PrintTo(const DegenerateCase& c, std::ostream* os) { *os << c.label; }

class CursorDegenerate : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(CursorDegenerate, FlatAxisGivesZeroOtherAxisItsValue)
{
    const DegenerateCase& c = GetParam();
    const double x = 10;
    const double y = 150;
    const NdcPoint ndc = CursorToNdc(x, y, c.fbWidth, c.fbHeight, c.winWidth, c.winHeight);

    if (c.fbWidth <= 1) {
        EXPECT_EQ(ndc.x, 0.0f);
    } else {
        EXPECT_TRUE(std::isnormal(ndc.x)) << ndc.x;
        EXPECT_SAME_FLOAT(ndc.x, FormulaX(x, c.fbWidth));
    }
    if (c.fbHeight <= 1) {
        EXPECT_EQ(ndc.y, 0.0f);
    } else {
        EXPECT_TRUE(std::isnormal(ndc.y)) << ndc.y;
        EXPECT_SAME_FLOAT(ndc.y, FormulaY(y, c.fbHeight));
    }
}

INSTANTIATE_TEST_SUITE_P(
    CursorToNdc, CursorDegenerate,
    ::testing::Values(DegenerateCase{"width_0", 0, 600, 0, 600},
                      DegenerateCase{"width_1", 1, 600, 1, 600},
                      DegenerateCase{"height_0", 800, 0, 800, 0},
                      DegenerateCase{"height_1", 800, 1, 800, 1},
                      DegenerateCase{"both_0", 0, 0, 0, 0},
                      DegenerateCase{"both_1", 1, 1, 1, 1},
                      // The framebuffer collapsed while the window still reports its size.
                      DegenerateCase{"width_0_window_800", 0, 600, 800, 600},
                      DegenerateCase{"height_1_window_600", 800, 1, 800, 600}),
    [](const auto& info) { return std::string(info.param.label); });

// ---------------------------------------------------------------------------------------
// A hi-density window: 800 x 600 screen units over a 1600 x 1200 pixel framebuffer.

TEST(CursorHiDensity, WindowPointMapsLikeTheFramebufferPixelUnderIt)
{
    const NdcPoint scaled = CursorToNdc(400, 300, 1600, 1200, 800, 600);
    const NdcPoint pixel = CursorToNdc(800, 600, 1600, 1200, 1600, 1200);
    EXPECT_SAME_FLOAT(scaled.x, pixel.x);
    EXPECT_SAME_FLOAT(scaled.y, pixel.y);
    EXPECT_SAME_FLOAT(scaled.x, FormulaX(800, 1600));
    EXPECT_SAME_FLOAT(scaled.y, FormulaY(600, 1200));

    const NdcPoint fractional = CursorToNdc(123.25, 456.75, 1600, 1200, 800, 600);
    EXPECT_SAME_FLOAT(fractional.x, FormulaX(246.5, 1600));
    EXPECT_SAME_FLOAT(fractional.y, FormulaY(913.5, 1200));
}

TEST(CursorHiDensity, CornersStillMapToPlusMinusOne)
{
    // The last framebuffer pixel, 1599 x 1199, lies under window point 799.5 x 599.5.
    const NdcPoint topLeft = CursorToNdc(0, 0, 1600, 1200, 800, 600);
    const NdcPoint bottomRight = CursorToNdc(799.5, 599.5, 1600, 1200, 800, 600);
    EXPECT_SAME_FLOAT(topLeft.x, -1.0f);
    EXPECT_SAME_FLOAT(topLeft.y, 1.0f);
    EXPECT_SAME_FLOAT(bottomRight.x, 1.0f);
    EXPECT_SAME_FLOAT(bottomRight.y, -1.0f);
}

// ---------------------------------------------------------------------------------------
// Point size by grid side: both ends of every range.

struct PointSizeCase {
    int gridSide;
    int pointSize;
};

void PrintTo(const PointSizeCase& c, std::ostream* os) { *os << c.gridSide << " -> " << c.pointSize; }

class PointSize : public ::testing::TestWithParam<PointSizeCase> {};

TEST_P(PointSize, FollowsTheGridSide)
{
    EXPECT_EQ(PointSizeForGrid(GetParam().gridSide), GetParam().pointSize);
}

INSTANTIATE_TEST_SUITE_P(
    PointSizeForGrid, PointSize,
    ::testing::Values(PointSizeCase{1, 8}, PointSizeCase{2, 7}, PointSizeCase{3, 7},
                      PointSizeCase{4, 6}, PointSizeCase{7, 6}, PointSizeCase{8, 5},
                      PointSizeCase{15, 5}, PointSizeCase{16, 4}, PointSizeCase{31, 4},
                      PointSizeCase{32, 3}, PointSizeCase{63, 3}, PointSizeCase{64, 2},
                      PointSizeCase{127, 2}, PointSizeCase{128, 1}, PointSizeCase{2000, 1},
                      PointSizeCase{1 << 30, 1}),
    [](const auto& info) { return "side_" + std::to_string(info.param.gridSide); });

}  // namespace
