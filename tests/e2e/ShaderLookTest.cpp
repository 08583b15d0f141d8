// The look that a shader file must keep: the paused grid and the picture after eight
// steps towards the cursor, drawn with fixtures/reference-look.glsl, against the same
// pictures drawn with the shipped file and with the benchmark's variant that carries
// the colour in the point's depth and w (benchmarks/fragcoord-colour-shader/), each
// within a small tolerance.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The cursor rests here for both pictures: off the centre, near a tile's corner, so
// that the steps heat and bend several tiles.
const int kCursorX = 519;
const int kCursorY = 359;
const int kSteps = 8;
// A pixel matches when no channel differs by more than kLevels; the pictures match
// when at least kMatchingShare of their pixels do.
const int kLevels = 2;
const double kMatchingShare = 0.995;

struct Look {
    Picture paused;   // the initial grid, with the marker at the cursor
    Picture stepped;  // after kSteps steps towards it
};

// Saves a picture for a failure message; its path.
std::string Saved(const Picture& picture, const std::string& label)
{
    const std::string folder = BINARY_DIR "/e2e-pictures";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string path = folder + "/ShaderLook-" + label + ".png";
    return WritePng(picture, path) ? path : "(could not write " + path + ")";
}

// Runs the program with the shader text and takes both pictures; false when one did not come.
bool TakeLook(const std::string& shaderText, const std::string& what, Look& look, std::string& failure)
{
    LaunchOptions options;
    options.shaderText = shaderText;
    ProgramSession session(options);
    const auto fail = [&](const std::string& step) {
        failure = what + ": " + step + "\n" + session.Describe();
        return false;
    };
    if (!session.WaitForWindow())
        return fail("no window");
    if (!session.AwaitPicture(ShowsParticles, "the particle grid"))
        return fail("no grid");
    const auto paused = session.PointAt(kCursorX, kCursorY);
    if (!paused)
        return fail("no marker at the cursor");
    look.paused = *paused;
    Picture shown = *paused;
    for (int step = 1; step <= kSteps; ++step) {
        session.Key("s");
        const auto next =
            session.AwaitPicture([&shown](const Picture& p) { return p != shown; }, "step " + std::to_string(step));
        if (!next)
            return fail("step " + std::to_string(step) + " drew nothing new");
        shown = *next;
    }
    look.stepped = shown;
    return true;
}

TEST(ShaderLook, ShippedFileAndItsVariantDrawTheReferencePictures)
{
    const std::string reference = ReadFile(SOURCE_DIR "/tests/e2e/fixtures/reference-look.glsl");
    ASSERT_FALSE(reference.empty());
    Look expected;
    std::string failure;
    ASSERT_TRUE(TakeLook(reference, "the reference file", expected, failure)) << failure;

    const struct {
        const char* name;
        const char* path;
    } files[] = {{"shipped", SOURCE_DIR "/glsl/Skitterdrift.glsl"},
                 {"fragcoord-colour", SOURCE_DIR "/benchmarks/fragcoord-colour-shader/Skitterdrift.glsl"}};
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const std::string text = ReadFile(file.path);
        ASSERT_FALSE(text.empty()) << file.path;
        Look drawn;
        ASSERT_TRUE(TakeLook(text, file.name, drawn, failure)) << failure;
        const struct {
            const char* name;
            const Picture& expected;
            const Picture& drawn;
        } pictures[] = {{"paused", expected.paused, drawn.paused}, {"stepped", expected.stepped, drawn.stepped}};
        for (const auto& picture : pictures) {
            SCOPED_TRACE(picture.name);
            const long apart = CountDifferingPixels(picture.expected, picture.drawn, kLevels);
            ASSERT_GE(apart, 0) << "the pictures differ in size";
            const double pixels = static_cast<double>(picture.drawn.width) * picture.drawn.height;
            const std::string label = std::string(file.name) + "-" + picture.name;
            EXPECT_GE(1.0 - apart / pixels, kMatchingShare)
                << apart << " pixels differ by more than " << kLevels << " levels between "
                << Saved(picture.expected, label + "-reference") << " and " << Saved(picture.drawn, label);
        }
    }
}

}  // namespace
