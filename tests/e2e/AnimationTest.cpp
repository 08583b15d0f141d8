// The animation under real keys and pointer motion, judged by the pictures it draws:
// paused, single-stepped, running, reset, and steered by the cursor.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The pointer rests here for the first picture; the alternative spot is where it goes
// and comes back from to let frames pass without changing the picture.
const int kHomeX = 120;
const int kHomeY = 90;
const int kAwayX = 160;
const int kAwayY = 90;

class Animation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
        ASSERT_TRUE(session.AwaitPicture(ShowsParticles, "the particle grid")) << session.Describe();
        const auto shown = session.PointAt(kHomeX, kHomeY);
        ASSERT_TRUE(shown) << session.Describe();
        first = *shown;
    }

    // Lets at least two frames pass (the pointer goes away and comes back, and each
    // position is awaited in a picture), and expects the picture drawn with the pointer
    // back at home to equal shown.
    void ExpectHolds(const Picture& shown, const std::string& what)
    {
        ASSERT_TRUE(session.PointAt(kAwayX, kAwayY)) << session.Describe();
        const auto back = session.PointAt(kHomeX, kHomeY);
        ASSERT_TRUE(back) << session.Describe();
        EXPECT_TRUE(*back == shown) << what << " did not hold: " << CountDifferingPixels(*back, shown)
                                    << " pixels differ between " << session.SavePicture(shown, "before")
                                    << " and " << session.SavePicture(*back, "after") << "\n"
                                    << session.Describe();
    }

    // Waits for a picture that differs from shown.
    std::optional<Picture> AwaitChangeFrom(const Picture& shown, const std::string& what)
    {
        return session.AwaitPicture([&shown](const Picture& p) { return p != shown; }, what);
    }

    // Expects the picture to change count times in a row, starting from the first one.
    void AwaitRunning(int count)
    {
        Picture previous = first;
        for (int change = 1; change <= count; ++change) {
            const auto next = AwaitChangeFrom(previous, "change " + std::to_string(change) + " while running");
            ASSERT_TRUE(next) << session.Describe();
            previous = *next;
        }
    }

    ProgramSession session;
    Picture first;  // the initial grid with the marker at home
};

TEST_F(Animation, PausedGridHoldsAndEachStepKeyAdvancesItOnce)
{
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(first, "the paused initial grid"));

    session.Key("s");
    const auto stepped = AwaitChangeFrom(first, "a change after s");
    ASSERT_TRUE(stepped) << session.Describe();
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(*stepped, "the picture after s"));

    session.Key("S");  // typed with Shift
    const auto steppedAgain = AwaitChangeFrom(*stepped, "a change after S");
    ASSERT_TRUE(steppedAgain) << session.Describe();
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(*steppedAgain, "the picture after S"));
}

TEST_F(Animation, SpaceRunsTheAnimationAndSpaceAgainPausesIt)
{
    session.Key("space");
    ASSERT_NO_FATAL_FAILURE(AwaitRunning(3));

    session.Key("space");
    // The frame drawn once the pointer is back home comes after the pause.
    ASSERT_TRUE(session.PointAt(kAwayX, kAwayY)) << session.Describe();
    const auto paused = session.PointAt(kHomeX, kHomeY);
    ASSERT_TRUE(paused) << session.Describe();
    EXPECT_TRUE(*paused != first) << "the particles never moved: " << session.SavePicture(*paused, "paused");
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(*paused, "the picture after the second space"));
}

TEST_F(Animation, ResetBringsBackTheFirstPictureFromPausedAndFromRunning)
{
    session.Key("s");
    ASSERT_TRUE(AwaitChangeFrom(first, "a change after s")) << session.Describe();
    session.Key("r");
    ASSERT_TRUE(session.AwaitPicture([this](const Picture& p) { return p == first; },
                                     "the first picture after r"))
        << session.Describe();

    session.Key("space");
    ASSERT_NO_FATAL_FAILURE(AwaitRunning(2));
    session.Key("R");  // typed with Shift
    ASSERT_TRUE(session.AwaitPicture([this](const Picture& p) { return p == first; },
                                     "the first picture after R while running"))
        << session.Describe();
    // Paused again, not running from the initial grid.
    ASSERT_NO_FATAL_FAILURE(ExpectHolds(first, "the reset grid"));
}

TEST_F(Animation, ParticlesStepTowardsTheCursor)
{
    // One step from rest: the particles near the cursor gain the most speed and are
    // drawn hot (orange to white); the far ones barely move.
    const struct {
        const char* quadrant;
        int x;
        int y;
    } cursors[] = {{"top left", 200, 150}, {"bottom right", 600, 450}};
    for (const auto& cursor : cursors) {
        SCOPED_TRACE(cursor.quadrant);
        const auto resting = session.PointAt(cursor.x, cursor.y);
        ASSERT_TRUE(resting) << session.Describe();
        ASSERT_EQ(0, FindHotPixels(*resting).count) << session.SavePicture(*resting, "resting");

        session.Key("s");
        const auto stepped = AwaitChangeFrom(*resting, "a change after s");
        ASSERT_TRUE(stepped) << session.Describe();
        const HotSpot hot = FindHotPixels(*stepped);
        EXPECT_TRUE(hot.count > 1000 && std::hypot(hot.x - cursor.x, hot.y - cursor.y) < 10.0)
            << hot.count << " hot pixels centred on " << hot.x << ", " << hot.y << " in "
            << session.SavePicture(*stepped, "stepped");

        session.Key("r");
        ASSERT_TRUE(session.AwaitPicture([](const Picture& p) { return FindHotPixels(p).count == 0; },
                                         "the grid at rest after r"))
            << session.Describe();
    }
}

}  // namespace
