// The animation as it runs on the driver: the key state machine across frames, what
// a paused and an advancing frame do to the buffers, and the cursor and window size
// handed to OpenGL.
#include "ParticleTestSupport.h"

#include "Startup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

// The animation state between two frames.
struct AnimationState {
    bool runAnimation;
    bool singleStep;
    bool drawFromArrays;
    int currentBuffer;
    int runSim;  // as the program holds it

    bool operator==(const AnimationState& other) const
    {
        return runAnimation == other.runAnimation && singleStep == other.singleStep &&
               drawFromArrays == other.drawFromArrays && currentBuffer == other.currentBuffer &&
               runSim == other.runSim;
    }
};

std::ostream& operator<<(std::ostream& out, const AnimationState& s)
{
    return out << "{run " << s.runAnimation << ", step " << s.singleStep << ", arrays " << s.drawFromArrays
               << ", current " << s.currentBuffer << ", RunSim " << s.runSim << "}";
}

AnimationState CurrentState()
{
    return AnimationState{runAnimation, singleStep, drawFromArrays, currentBuffer, RunSimUniform()};
}

// A key event or a frame.
struct Event {
    bool frame;
    int key;
    int action;
    int mods;
    const char* label;
};

Event Press(int key, const char* label, int mods = 0)
{
    return Event{false, key, GLFW_PRESS, mods, label};
}
Event Repeat(int key, const char* label, int mods = 0)
{
    return Event{false, key, GLFW_REPEAT, mods, label};
}
Event Release(int key, const char* label)
{
    return Event{false, key, GLFW_RELEASE, 0, label};
}
const Event kFrame{true, 0, 0, 0, "frame"};

struct Step {
    Event event;
    AnimationState after;
};

struct Row {
    const char* name;
    std::vector<Step> steps;
};

std::ostream& operator<<(std::ostream& out, const Row& row)
{
    return out << row.name;
}

const int kShift = GLFW_MOD_SHIFT;

// run, step, arrays, current, RunSim
const AnimationState kStartUp{false, false, true, 0, 0};

const Row kRows[] = {
    {"StartUpFramesDoNotAdvance",
     {{kFrame, kStartUp}, {kFrame, kStartUp}}},
    {"SeveralSBeforeOneFrameGiveOneStep",
     {{Press(GLFW_KEY_S, "S"), {true, true, true, 0, 1}},
      {Repeat(GLFW_KEY_S, "S repeat"), {true, true, true, 0, 1}},
      {Press(GLFW_KEY_S, "shift S", kShift), {true, true, true, 0, 1}},
      {kFrame, {false, true, false, 1, 0}},
      {kFrame, {false, true, false, 1, 0}},
      // Paused after a step: S steps again, Space runs and clears the step.
      {Repeat(GLFW_KEY_S, "shift S repeat", kShift), {true, true, false, 1, 1}},
      {kFrame, {false, true, false, 0, 0}},
      {Press(GLFW_KEY_SPACE, "Space"), {true, false, false, 0, 1}},
      {kFrame, {true, false, false, 1, 1}}}},
    {"SpaceRightAfterSKeepsRunning",
     {{Press(GLFW_KEY_S, "S"), {true, true, true, 0, 1}},
      {Press(GLFW_KEY_SPACE, "Space"), {true, false, true, 0, 1}},
      {kFrame, {true, false, false, 1, 1}},
      {kFrame, {true, false, false, 0, 1}}}},
    {"TwoSpacesBeforeAFrameCancel",
     {{Press(GLFW_KEY_SPACE, "Space"), {true, false, true, 0, 1}},
      {Repeat(GLFW_KEY_SPACE, "shift Space repeat", kShift), kStartUp},
      {kFrame, kStartUp}}},
    {"SWhileRunningStepsOnceThenPauses",
     {{Press(GLFW_KEY_SPACE, "Space"), {true, false, true, 0, 1}},
      {kFrame, {true, false, false, 1, 1}},
      {Press(GLFW_KEY_S, "S"), {true, true, false, 1, 1}},
      {Press(GLFW_KEY_S, "S again"), {true, true, false, 1, 1}},
      {kFrame, {false, true, false, 0, 0}},
      {Repeat(GLFW_KEY_R, "R repeat"), kStartUp}}},
    {"RWhileRunningStopsAndShowsTheGrid",
     {{Press(GLFW_KEY_SPACE, "Space"), {true, false, true, 0, 1}},
      {kFrame, {true, false, false, 1, 1}},
      {Press(GLFW_KEY_R, "shift R", kShift), kStartUp},
      {kFrame, kStartUp}}},
    {"ReleaseIsIgnored",
     {{Release(GLFW_KEY_SPACE, "Space release"), kStartUp},
      {Release(GLFW_KEY_S, "S release"), kStartUp},
      {Press(GLFW_KEY_SPACE, "Space"), {true, false, true, 0, 1}},
      {kFrame, {true, false, false, 1, 1}},
      {Release(GLFW_KEY_R, "R release"), {true, false, false, 1, 1}},
      {Release(GLFW_KEY_SPACE, "Space release"), {true, false, false, 1, 1}},
      {Release(GLFW_KEY_S, "S release"), {true, false, false, 1, 1}}}},
    {"OtherKeysDoNothing",
     {{Press(GLFW_KEY_SPACE, "Space"), {true, false, true, 0, 1}},
      {Press(GLFW_KEY_A, "A"), {true, false, true, 0, 1}},
      {Press(GLFW_KEY_Q, "shift Q", kShift), {true, false, true, 0, 1}},
      {Repeat(GLFW_KEY_ENTER, "Enter repeat"), {true, false, true, 0, 1}},
      {Press(GLFW_KEY_LEFT_SHIFT, "left Shift"), {true, false, true, 0, 1}},
      {Press(GLFW_KEY_KP_0, "keypad 0"), {true, false, true, 0, 1}},
      {Press(GLFW_KEY_UNKNOWN, "unknown key"), {true, false, true, 0, 1}}}},
};

class AnimationStateMachineTest : public ParticleAppTest, public ::testing::WithParamInterface<Row> {
};

TEST_P(AnimationStateMachineTest, FollowsTheKeysAcrossFrames)
{
    buffersChanged = true;
    ASSERT_EQ(CurrentState(), kStartUp);
    int position = 0;
    for (const Step& step : GetParam().steps) {
        SCOPED_TRACE("event " + std::to_string(++position) + ": " + step.event.label);
        if (step.event.frame)
            EXPECT_EQ(RenderFrameOutput(), "") << "the frame raised OpenGL errors";
        else
            KeyCallback(window, step.event.key, 0, step.event.action, step.event.mods);
        EXPECT_EQ(CurrentState(), step.after);
        EXPECT_EQ(glfwWindowShouldClose(window), GLFW_FALSE);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, AnimationStateMachineTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

using AnimationTest = ParticleAppTest;

TEST_F(AnimationTest, EscapeAndXCloseTheWindowOnPressAndRepeatOnly)
{
    struct Case {
        int key;
        int action;
        int mods;
        bool closes;
        const char* label;
    };
    const Case cases[] = {
        {GLFW_KEY_ESCAPE, GLFW_PRESS, 0, true, "Escape"},
        {GLFW_KEY_ESCAPE, GLFW_REPEAT, 0, true, "Escape repeat"},
        {GLFW_KEY_X, GLFW_PRESS, 0, true, "X"},
        {GLFW_KEY_X, GLFW_PRESS, GLFW_MOD_SHIFT, true, "shift X"},
        {GLFW_KEY_X, GLFW_REPEAT, 0, true, "X repeat"},
        {GLFW_KEY_ESCAPE, GLFW_RELEASE, 0, false, "Escape release"},
        {GLFW_KEY_X, GLFW_RELEASE, 0, false, "X release"},
        {GLFW_KEY_Z, GLFW_PRESS, 0, false, "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        glfwSetWindowShouldClose(window, GLFW_FALSE);
        KeyCallback(window, c.key, 0, c.action, c.mods);
        EXPECT_EQ(glfwWindowShouldClose(window) == GLFW_TRUE, c.closes);
        EXPECT_EQ(CurrentState(), kStartUp);
    }
    glfwSetWindowShouldClose(window, GLFW_FALSE);
}

TEST_F(AnimationTest, PausedFramesKeepTheStateAndAdvancingFramesWriteTheOtherBuffer)
{
    buffersChanged = true;
    const std::vector<ParticleRecord>& grid = ExpectedInitialState();

    // Paused, drawn from the arrays: buffer 0 is drawn and stays as it was.
    EXPECT_EQ(RenderFrameOutput(), "");
    ASSERT_EQ(currentBuffer, 0);
    EXPECT_EQ(DescribeDifference(ReadState(vboIds[0]), grid), "");

    // One step: buffer 1 receives a full new state; bytes that survived from before
    // the frame would show as NaN or a wrong vertID.
    FillStateBytes(vboIds[1], 0xFF);
    KeyCallback(window, GLFW_KEY_S, 0, GLFW_PRESS, 0);
    EXPECT_EQ(RenderFrameOutput(), "");
    ASSERT_EQ(currentBuffer, 1);
    const std::vector<ParticleRecord> first = ReadState(vboIds[1]);
    EXPECT_EQ(DescribeInvalidRecord(first, grid), "");
    EXPECT_NE(DescribeDifference(first, grid), "") << "the step did not move the particles";
    EXPECT_EQ(DescribeDifference(ReadState(vboIds[0]), grid), "") << "the step changed its source";

    // Paused, drawn from the last capture: buffer 1 stays as it was.
    EXPECT_EQ(RenderFrameOutput(), "");
    ASSERT_EQ(currentBuffer, 1);
    EXPECT_EQ(DescribeDifference(ReadState(vboIds[1]), first), "");

    // Running, drawn from the last capture: the second state goes into buffer 0, all of it.
    FillStateBytes(vboIds[0], 0xFF);
    KeyCallback(window, GLFW_KEY_SPACE, 0, GLFW_PRESS, 0);
    EXPECT_EQ(RenderFrameOutput(), "");
    ASSERT_EQ(currentBuffer, 0);
    const std::vector<ParticleRecord> second = ReadState(vboIds[0]);
    EXPECT_EQ(DescribeInvalidRecord(second, grid), "");
    EXPECT_NE(DescribeDifference(second, first), "") << "the running frame did not move the particles";
    EXPECT_EQ(DescribeDifference(ReadState(vboIds[1]), first), "") << "the running frame changed its source";
}

TEST_F(AnimationTest, CursorReachesTheProgramInNormalizedDeviceCoordinates)
{
    struct Case {
        double x, y;
        float ndcX, ndcY;
    };
    const Case cases[] = {
        {0.0, 0.0, -1.0f, 1.0f},          // top left pixel
        {799.0, 599.0, 1.0f, -1.0f},      // bottom right pixel
        {399.5, 299.5, 0.0f, 0.0f},       // centre
        {799.0, 0.0, 1.0f, 1.0f},         // top right
        {-799.0, 1198.0, -3.0f, -3.0f},   // outside the window, on the same line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cursor at (" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
        float mouse[2] = {NAN, NAN};
        CursorPosCallback(window, c.x, c.y);
        MousePosUniform(mouse);
        EXPECT_EQ(mouse[0], c.ndcX);
        EXPECT_EQ(mouse[1], c.ndcY);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(AnimationTest, FramebufferSizeSetsViewportAndCursorMappingDegeneratesToTheCentre)
{
    struct Case {
        int width, height;
        double x, y;       // cursor
        float ndcX, ndcY;  // 0 on an axis of 0 or 1 pixel
    };
    const Case cases[] = {
        {0, 0, 10.0, 20.0, 0.0f, 0.0f},       // minimised
        {1, 1, 10.0, 20.0, 0.0f, 0.0f},
        {1, 600, 10.0, 0.0, 0.0f, 1.0f},
        {800, 1, 799.0, 20.0, 1.0f, 0.0f},
        {0, 600, 5.0, 599.0, 0.0f, -1.0f},
        {800, 600, 399.5, 299.5, 0.0f, 0.0f},  // restored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        FramebufferSizeCallback(window, c.width, c.height);
        ExpectFramebufferState(c.width, c.height);

        float mouse[2] = {NAN, NAN};
        CursorPosCallback(window, c.x, c.y);
        MousePosUniform(mouse);
        EXPECT_EQ(mouse[0], c.ndcX);
        EXPECT_EQ(mouse[1], c.ndcY);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The cursor is mapped with the sizes the program was told of, framebuffer and window
// alike: on a high-density display it is scaled from screen units to pixels, and while
// a resize is still on its way (the server has resized the window, the program has not
// yet heard of it) the old sizes keep agreeing with each other.
TEST_F(AnimationTest, CursorIsMappedWithTheSizesLastReported)
{
    const auto expectMouse = [](float x, float y) {
        float mouse[2] = {NAN, NAN};
        MousePosUniform(mouse);
        EXPECT_EQ(mouse[0], x);
        EXPECT_EQ(mouse[1], y);
    };

    WindowSizeCallback(window, 800, 600);
    FramebufferSizeCallback(window, 1600, 1200);
    CursorPosCallback(window, 400.0, 300.0);
    expectMouse(2.0f * 800.0f / 1599.0f - 1.0f, 1.0f - 2.0f * 600.0f / 1199.0f);

    glfwSetWindowSize(window, 1000, 700);
    int width = 0;
    int height = 0;
    glfwGetWindowSize(window, &width, &height);
    ASSERT_EQ(width, 1000) << "the window was not resized on the server";
    // On X11 the new size is reported with the next events; on Windows from inside
    // glfwSetWindowSize. Either way the sizes last reported are 800 x 600 here.
    FramebufferSizeCallback(window, 800, 600);
    WindowSizeCallback(window, 800, 600);
    CursorPosCallback(window, 400.0, 300.0);
    expectMouse(2.0f * 400.0f / 799.0f - 1.0f, 1.0f - 2.0f * 300.0f / 599.0f);

    glfwSetWindowSize(window, 800, 600);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(AnimationTest, FramesRaiseNoErrorWhileMinimisedAndAfterRestoring)
{
    FramebufferSizeCallback(window, 0, 0);
    CursorPosCallback(window, 100.0, 100.0);
    EXPECT_EQ(RenderFrameOutput(), "") << "at 0 x 0";
    FramebufferSizeCallback(window, 800, 600);
    EXPECT_EQ(RenderFrameOutput(), "") << "back at 800 x 600";
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
}

}  // namespace
