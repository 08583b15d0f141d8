// A long run of the real program under a seeded random stream of key presses, pointer
// moves, resizes down to one pixel and a minimise: it must draw every frame, report no
// OpenGL error, hold its memory and end with exit code 0 on Escape.
//
// The stream follows from a seed, printed at the start, so a failing run can be
// replayed. For a replay or a longer soak, set in the environment of ctest or of
// soak_tests:
//   SKITTERDRIFT_SOAK_SEED    the seed, an unsigned number (default kDefaultSeed)
//   SKITTERDRIFT_SOAK_FRAMES  frames to run, at least kMinimumFrames (default kDefaultFrames)
// With the software renderer rasterizing on the program's thread (see Soak below) a
// frame of four million particles takes about a second, so the default run takes five
// minutes or more; the ctest timeout is set for the default.
#include "FrameCounter.h"
#include "ProgramSession.h"
#include "WindowState.h"
#include "X11Desktop.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <random>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const uint32_t kDefaultSeed = 20240611;
const int kDefaultFrames = 300;
const int kMinimumFrames = 80;    // room for the settling, the scheduled events and the quiet end
const int kSettleFrames = 10;     // frames drawn without input before the first memory reading
const int kQuietFrames = 3;       // frames drawn without input before the last memory reading
const int kMaxActionsPerFrame = 3;
const double kMemoryTolerance = 0.05;  // largest change of resident memory, as a share of the first reading
const int kInitialWidth = 800;
const int kInitialHeight = 600;
const size_t kRecentActions = 30;  // actions listed in a failure message

// Window sizes the stream passes through, in a seeded order, before it returns to
// 800 x 600 for the last reading. X allows no window of width or height 0.
const int kResizes[][2] = {{1, 1}, {2, 2}, {1, 240}, {320, 1}, {1024, 768}, {401, 299}, {640, 480}};
const char* const kKeys[] = {"space", "s", "S", "r", "R"};

enum class ActionKind { Key, Move, Resize, Minimise, Restore };

struct Action {
    ActionKind kind;
    std::string key;  // Key: the X key name
    int x = 0;        // Move: the pointer position in window coordinates; Resize: the width
    int y = 0;        // Move: likewise; Resize: the height
    bool inside = true;  // Move: whether the position lies in the window
};

std::string DescribeAction(const Action& action)
{
    switch (action.kind) {
    case ActionKind::Key:
        return "key " + action.key;
    case ActionKind::Move:
        return std::string("pointer to ") + std::to_string(action.x) + ", " + std::to_string(action.y) +
               (action.inside ? " (inside)" : " (outside)");
    case ActionKind::Resize:
        return "resize to " + std::to_string(action.x) + " x " + std::to_string(action.y);
    case ActionKind::Minimise:
        return "minimise";
    case ActionKind::Restore:
        return "restore";
    }
    return "?";
}

// A whole number from the environment, or fallback when the variable is unset.
long EnvironmentNumber(const char* name, long fallback)
{
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

// The input for every frame, drawn from the seed alone, so that it does not depend on
// how fast the program runs. actions[f] is sent once frame f has begun.
class InputPlan {
public:
    InputPlan(uint32_t seed, int frames, int screenWidth, int screenHeight)
        : random(seed), actions(frames + 1), screenWidth(screenWidth), screenHeight(screenHeight)
    {
        const int first = kSettleFrames + 1;
        const int last = frames - kQuietFrames;  // the return to 800 x 600
        // Each resize and the minimise gets a stretch of frames of its own, in a seeded order.
        std::vector<int> events;
        for (int i = 0; i <= static_cast<int>(std::size(kResizes)); ++i)
            events.push_back(i);
        std::shuffle(events.begin(), events.end(), random);
        const int stretch = (last - first) / static_cast<int>(events.size());
        int minimiseAt = 0;
        int restoreAt = 0;
        std::vector<int> resizeAt(std::size(kResizes));
        for (size_t slot = 0; slot < events.size(); ++slot) {
            const int start = first + static_cast<int>(slot) * stretch;
            if (events[slot] == static_cast<int>(std::size(kResizes))) {
                const int length = 2 + Below(4);  // frames drawn while minimised
                minimiseAt = start + Below(stretch - length);
                restoreAt = minimiseAt + length;
            } else {
                resizeAt[events[slot]] = start + Below(stretch);
            }
        }

        int width = kInitialWidth;
        int height = kInitialHeight;
        for (int frame = first; frame <= last; ++frame) {
            std::vector<Action>& now = actions[frame];
            for (size_t i = 0; i < std::size(kResizes); ++i) {
                if (resizeAt[i] == frame) {
                    width = kResizes[i][0];
                    height = kResizes[i][1];
                    now.push_back({ActionKind::Resize, "", width, height});
                }
            }
            if (frame == minimiseAt)
                now.push_back({ActionKind::Minimise, ""});
            if (frame == restoreAt)
                now.push_back({ActionKind::Restore, ""});
            const int count = Below(kMaxActionsPerFrame + 1);
            for (int i = 0; i < count; ++i)
                now.push_back(Below(10) < 4 ? RandomKey() : RandomMove(width, height));
            if (frame == last)
                now.push_back({ActionKind::Resize, "", kInitialWidth, kInitialHeight});
        }
        summary = "minimise at frame " + std::to_string(minimiseAt) + ", restore at frame " +
                  std::to_string(restoreAt) + "; resizes at frames";
        for (size_t i = 0; i < std::size(kResizes); ++i) {
            summary += " " + std::to_string(resizeAt[i]) + " (" + std::to_string(kResizes[i][0]) + " x " +
                       std::to_string(kResizes[i][1]) + ")";
        }
        summary += " and " + std::to_string(last) + " (800 x 600)";
    }

    const std::vector<Action>& At(int frame) const { return actions[frame]; }
    const std::string& Summary() const { return summary; }

private:
    // A number from 0 to n - 1, from the generator's raw output, which the language
    // defines exactly, so that a seed gives the same stream with any library.
    int Below(int n) { return n > 0 ? static_cast<int>(random() % static_cast<uint32_t>(n)) : 0; }

    Action RandomKey() { return {ActionKind::Key, kKeys[Below(static_cast<int>(std::size(kKeys)))]}; }

    // One move in five goes outside the window, elsewhere on the screen.
    Action RandomMove(int width, int height)
    {
        if (Below(5) != 0)
            return {ActionKind::Move, "", Below(width), Below(height), true};
        int x = Below(screenWidth);
        int y = Below(screenHeight);
        if (x < width && y < height) {
            if (Below(2) == 0)
                x = width + Below(screenWidth - width);
            else
                y = height + Below(screenHeight - height);
        }
        return {ActionKind::Move, "", x, y, false};
    }

    std::mt19937 random;
    std::vector<std::vector<Action>> actions;
    int screenWidth;
    int screenHeight;
    std::string summary;
};

// The shared file of the preloaded frame counter, with room for readings up to the
// start of frame lastFrame.
class FrameCounter {
public:
    explicit FrameCounter(int lastFrame) : bytes(FrameCounterBytes(lastFrame))
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "skitterdrift-frames-XXXXXX").string();
        const int file = mkstemp(pattern.data());
        if (file < 0)
            return;
        path = pattern;
        if (ftruncate(file, bytes) == 0) {
            void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
            if (mapped != MAP_FAILED)
                page = static_cast<FrameCounterPage*>(mapped);
        }
        close(file);
    }
    ~FrameCounter()
    {
        if (page != nullptr)
            munmap(page, bytes);
        if (!path.empty())
            unlink(path.c_str());
    }
    FrameCounter(const FrameCounter&) = delete;
    FrameCounter& operator=(const FrameCounter&) = delete;

    bool Ready() const { return page != nullptr; }
    const std::string& Path() const { return path; }
    uint64_t FramesBegun() const { return page->framesBegun.load(); }
    long Pid() const { return static_cast<long>(page->pid.load()); }
    // VmRSS in kB at the start of frame, once the program has begun it.
    long ResidentKbAt(int frame) const { return static_cast<long>(page->residentKb[frame].load()); }

private:
    const long bytes;
    std::string path;
    FrameCounterPage* page = nullptr;
};

class Soak : public ::testing::Test {
protected:
    Soak()
        : seed(static_cast<uint32_t>(EnvironmentNumber("SKITTERDRIFT_SOAK_SEED", kDefaultSeed))),
          frames(static_cast<int>(EnvironmentNumber("SKITTERDRIFT_SOAK_FRAMES", kDefaultFrames))),
          counter(std::max(frames, 0) + 1),
          // Mesa's software renderer rasterizes on threads of its own by default, and then
          // its memory grows by some 50 MB, for good, at moments that depend on thread
          // timing alone, most often in a window of one or two pixels. Rasterizing on the
          // program's thread keeps the driver's memory the same from one frame start to the
          // next, so that growth seen at the end is the program's. Other drivers ignore it.
          session([this] {
              LaunchOptions options;
              options.environment = {{"LD_PRELOAD", FRAME_COUNTER_LIBRARY},
                                     {kFrameCounterVariable, counter.Path()},
                                     {"LP_NUM_THREADS", "0"}};
              return options;
          }())
    {
    }

    // Waits until the program has begun the given frame, that is, has drawn the one
    // before it and handled the events that followed. Gives up when the program ends,
    // or when it begins no new frame for kPatience seconds.
    bool AwaitFrameBegun(uint64_t frame)
    {
        uint64_t seen = counter.FramesBegun();
        auto progress = Clock::now();
        while (seen < frame) {
            if (!session.Running()) {
                session.Note("the program ended after beginning " + std::to_string(seen) + " frames");
                return false;
            }
            if (Clock::now() - progress > std::chrono::duration<double>(kPatience)) {
                session.Note("the program began no frame after frame " + std::to_string(seen) + " for " +
                             std::to_string(kPatience) + " s");
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const uint64_t now = counter.FramesBegun();
            if (now != seen) {
                seen = now;
                progress = Clock::now();
            }
        }
        return true;
    }

    void Perform(const Action& action, int frame)
    {
        recent.push_back("frame " + std::to_string(frame) + ": " + DescribeAction(action));
        if (recent.size() > kRecentActions)
            recent.pop_front();
        switch (action.kind) {
        case ActionKind::Key:
            session.Key(action.key);
            break;
        case ActionKind::Move:
            if (minimised) {
                // No window to move over; the window's origin is the screen's, as no
                // window manager places it.
                const std::string problem = X11MovePointerOnScreen(action.x, action.y);
                if (!problem.empty())
                    session.Note(problem);
            } else {
                session.MovePointer(action.x, action.y);
            }
            break;
        case ActionKind::Resize:
            session.Resize(action.x, action.y);
            EXPECT_EQ(std::to_string(action.x) + "x" + std::to_string(action.y), WindowGeometry())
                << "the window did not take the size at frame " << frame << Context();
            break;
        case ActionKind::Minimise:
            ASSERT_TRUE(MinimiseWindow(session.Window())) << "cannot open the display" << Context();
            minimised = true;
            EXPECT_EQ(0u, X11FindProgramWindow()) << "the window is still visible after the minimise" << Context();
            break;
        case ActionKind::Restore:
            ASSERT_TRUE(RestoreWindow(session.Window())) << "cannot open the display" << Context();
            minimised = false;
            // Waits for the window to be visible again and gives it back the keyboard focus.
            ASSERT_TRUE(session.WaitForWindow()) << Context();
            break;
        }
    }

    // "WIDTHxHEIGHT" of the window as the X server has it.
    std::string WindowGeometry()
    {
        int width = 0;
        int height = 0;
        if (!X11WindowSize(session.Window(), width, height))
            return "(the window's size cannot be read)";
        return std::to_string(width) + "x" + std::to_string(height);
    }

    // Resident memory at the start of every tenth frame up to the last one begun.
    std::string MemoryProfile() const
    {
        std::string text = "resident kB at the start of frames:";
        const int begun = static_cast<int>(std::min<uint64_t>(counter.FramesBegun(), frames + 1));
        for (int frame = kSettleFrames + 1; frame <= begun; frame += 10)
            text += " " + std::to_string(frame) + ": " + std::to_string(counter.ResidentKbAt(frame));
        return text + "\n";
    }

    // The seed to replay with, the last actions sent, and the session's own account.
    std::string Context() const
    {
        std::string text = "\nseed " + std::to_string(seed) + ", " + std::to_string(frames) +
                           " frames; frames begun: " + std::to_string(counter.Ready() ? counter.FramesBegun() : 0) +
                           "\nlast actions sent:\n";
        for (const std::string& line : recent)
            text += "  " + line + "\n";
        return text + session.Describe();
    }

    const uint32_t seed;
    const int frames;
    FrameCounter counter;  // before the session, which is given its file
    ProgramSession session;
    std::deque<std::string> recent;
    bool minimised = false;
};

TEST_F(Soak, RandomInputForHundredsOfFramesLeavesNoErrorsAndNoGrowth)
{
    std::printf("Soak: seed %u, %d frames (replay or extend with SKITTERDRIFT_SOAK_SEED and "
                "SKITTERDRIFT_SOAK_FRAMES)\n",
                seed, frames);
    std::fflush(stdout);
    RecordProperty("seed", std::to_string(seed));
    ASSERT_GE(frames, kMinimumFrames) << "SKITTERDRIFT_SOAK_FRAMES is below " << kMinimumFrames;
    ASSERT_TRUE(counter.Ready()) << "cannot create the frame counter file";

    int screenWidth = 0;
    int screenHeight = 0;
    ASSERT_TRUE(X11ScreenSize(screenWidth, screenHeight)) << "cannot open the display";
    const InputPlan plan(seed, frames, screenWidth, screenHeight);
    std::printf("Soak: %s\n", plan.Summary().c_str());

    const auto start = Clock::now();
    ASSERT_TRUE(session.WaitForWindow()) << Context();
    ASSERT_TRUE(AwaitFrameBegun(kSettleFrames + 1)) << Context();
    // Memory is read at the start of a frame, when the previous one has been presented.
    const long firstKb = counter.ResidentKbAt(kSettleFrames + 1);
    ASSERT_GT(firstKb, 0) << "cannot read the resident memory of process " << counter.Pid() << Context();
    std::printf("Soak: %ld kB resident after %d frames\n", firstKb, kSettleFrames);

    for (int frame = kSettleFrames + 1; frame <= frames - kQuietFrames; ++frame) {
        ASSERT_TRUE(AwaitFrameBegun(frame)) << Context();
        for (const Action& action : plan.At(frame))
            ASSERT_NO_FATAL_FAILURE(Perform(action, frame));
        if (frame % 50 == 0) {
            std::printf("Soak: frame %d, %ld kB resident\n", frame, counter.ResidentKbAt(frame));
            std::fflush(stdout);
        }
    }
    // The last frames come with no input, so no reset is under way at the reading.
    ASSERT_TRUE(AwaitFrameBegun(frames + 1)) << Context();
    const long lastKb = counter.ResidentKbAt(frames + 1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("Soak: %d frames in %.0f s; %ld kB resident after %d frames, %ld kB at the end (%.3f)\n", frames,
                seconds, firstKb, kSettleFrames, lastKb, static_cast<double>(lastKb) / firstKb);
    std::fflush(stdout);
    EXPECT_LE(std::labs(lastKb - firstKb), static_cast<long>(kMemoryTolerance * firstKb))
        << "resident memory went from " << firstKb << " kB after " << kSettleFrames << " frames to " << lastKb
        << " kB after " << frames << "\n" << MemoryProfile() << Context();

    session.Key("Escape");
    EXPECT_EQ(0, session.WaitForExit()) << Context();
    const std::string out = session.Stdout();
    EXPECT_EQ(std::string::npos, out.find("OpenGL ERROR")) << Context();
    const std::vector<std::string> lines = SplitLines(out);
    EXPECT_EQ("", DescribeBannerProblems(lines)) << Context();
    EXPECT_EQ(4 + kHelpLines.size(), lines.size()) << "stdout holds more than the banner" << Context();
    EXPECT_EQ("", session.Stderr()) << Context();
}

}  // namespace
