// The OpenGL calls of a short keyboard and pointer session, recorded by apitrace: the
// buffer uploads, the captured outputs and the uniforms that the keys and the cursor set.
#include "ProgramSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

struct Call {
    std::string function;   // e.g. "glUniform1i"
    std::string arguments;  // as apitrace prints them, "location = 0, v0 = 1"
    std::string result;     // the returned value, or ""
};

// One call a line, as "apitrace dump --call-nos=false --multiline=false" prints them:
// name(arguments), then " = result" when there is one, then " // fake" for a call that
// apitrace made up. Read by hand rather than with std::regex, whose matcher recurses
// once a character and runs out of stack on the line that holds the shader text.
std::vector<Call> ParseDump(const std::string& dump)
{
    const std::string fake = " // fake";
    std::vector<Call> calls;
    for (std::string line : SplitLines(dump)) {
        if (line.size() >= fake.size() && line.compare(line.size() - fake.size(), fake.size(), fake) == 0)
            line.resize(line.size() - fake.size());
        const std::size_t open = line.find('(');
        const bool named = open != std::string::npos && open > 2 && line.compare(0, 2, "gl") == 0 &&
                           std::all_of(line.begin(), line.begin() + open, [](unsigned char c) {
                               return std::isalnum(c) || c == '_';
                           });
        if (!named)
            continue;
        // The arguments end at the last ")" that ends the line, or else at the last
        // one followed by " = ".
        if (line.back() == ')') {
            calls.push_back(Call{line.substr(0, open), line.substr(open + 1, line.size() - open - 2), ""});
            continue;
        }
        const std::size_t close = line.rfind(") = ");
        if (close != std::string::npos && close > open)
            calls.push_back(Call{line.substr(0, open), line.substr(open + 1, close - open - 1),
                                 line.substr(close + 4)});
    }
    return calls;
}

// The named argument's text, up to the next ", " at the top level.
std::string Argument(const Call& call, const std::string& name)
{
    const std::string key = name + " = ";
    size_t at = call.arguments.find(key);
    while (at != std::string::npos && at != 0 && call.arguments.compare(at - 2, 2, ", ") != 0)
        at = call.arguments.find(key, at + 1);
    if (at == std::string::npos)
        return "";
    at += key.size();
    int depth = 0;
    size_t end = at;
    for (; end < call.arguments.size(); ++end) {
        const char c = call.arguments[end];
        if (c == '{' || c == '(')
            ++depth;
        else if (c == '}' || c == ')')
            --depth;
        else if (depth == 0 && call.arguments.compare(end, 2, ", ") == 0)
            break;
    }
    return call.arguments.substr(at, end - at);
}

// Index of the first call of function at or after from, or calls.size().
size_t Find(const std::vector<Call>& calls, const std::string& function, size_t from = 0)
{
    while (from < calls.size() && calls[from].function != function)
        ++from;
    return from;
}

bool IsDraw(const Call& call)
{
    return call.function == "glDrawArrays" || call.function == "glDrawTransformFeedback";
}

const int kHomeX = 200;
const int kHomeY = 150;

TEST(CallTrace, KeysAndCursorReachTheShaderAndResetUploadsTheGridAgain)
{
    if (Tested().Windows())
        GTEST_SKIP() << "under Wine apitrace would record Wine's translation of the program's calls to the "
                        "host's GLX, not the program's own call stream";
    ASSERT_EQ(RunCommand("command -v apitrace >/dev/null"), 0)
        << "apitrace is not installed (Debian package apitrace; scripts/install-deps test installs it)";
    LaunchOptions options;
    options.launcher = {"apitrace", "trace", "--output", "session.trace"};
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitForWindow()) << session.Describe();
    ASSERT_TRUE(session.AwaitPicture(ShowsParticles, "the particle grid")) << session.Describe();
    const auto first = session.PointAt(kHomeX, kHomeY);
    ASSERT_TRUE(first) << session.Describe();

    session.Key("space");
    ASSERT_TRUE(session.AwaitPicture([&first](const Picture& p) { return p != *first; }, "motion after space"))
        << session.Describe();
    session.Key("space");
    // Two frames with the pointer moved away and back: both drawn paused.
    ASSERT_TRUE(session.PointAt(kHomeX + 40, kHomeY)) << session.Describe();
    ASSERT_TRUE(session.PointAt(kHomeX, kHomeY)) << session.Describe();
    session.Key("r");
    ASSERT_TRUE(session.AwaitPicture([&first](const Picture& p) { return p == *first; }, "the first picture after r"))
        << session.Describe();
    session.Key("Escape");
    ASSERT_EQ(0, session.WaitForExit()) << session.Describe();

    std::string dump;
    ASSERT_EQ(0, RunCommand("apitrace dump --color=never --call-nos=false --multiline=false '" + session.Directory() +
                                "/session.trace' 2>/dev/null",
                            &dump))
        << session.Describe();
    const std::vector<Call> calls = ParseDump(dump);
    ASSERT_LT(Find(calls, "glDrawArrays"), calls.size()) << "no draw in the trace:\n" << dump.substr(0, 4000);

    std::string runSim;
    std::string mousePos;
    for (const Call& call : calls) {
        if (call.function == "glGetUniformLocation" && Argument(call, "name") == "\"RunSim\"")
            runSim = call.result;
        if (call.function == "glGetUniformLocation" && Argument(call, "name") == "\"mousePos\"")
            mousePos = call.result;
    }
    ASSERT_NE("", runSim);
    ASSERT_NE("", mousePos);

    // Set-up: both stores allocated empty, then the initial state uploaded, before any draw.
    const size_t firstDraw = Find(calls, "glDrawArrays");
    std::vector<std::string> setUpUploads;
    std::vector<size_t> laterUploads;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].function != "glBufferData" || Argument(calls[i], "size") != "80000020")
            continue;
        if (i < firstDraw)
            setUpUploads.push_back(Argument(calls[i], "data"));
        else
            laterUploads.push_back(i);
    }
    EXPECT_EQ((std::vector<std::string>{"NULL", "NULL", "blob(80000020)"}), setUpUploads);

    const size_t varyings = Find(calls, "glTransformFeedbackVaryings");
    ASSERT_LT(varyings, firstDraw);
    EXPECT_EQ("5", Argument(calls[varyings], "count"));
    EXPECT_EQ("{\"posX\", \"posY\", \"velX\", \"velY\", \"vertID\"}", Argument(calls[varyings], "varyings"));
    EXPECT_EQ("GL_INTERLEAVED_ATTRIBS", Argument(calls[varyings], "bufferMode"));

    // RunSim: 0 at set-up, 1 on the first space, 0 on the second, 0 again on r.
    std::vector<size_t> runSimCalls;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].function == "glUniform1i" && Argument(calls[i], "location") == runSim)
            runSimCalls.push_back(i);
    }
    std::vector<std::string> runSimValues;
    for (size_t i : runSimCalls)
        runSimValues.push_back(Argument(calls[i], "v0"));
    ASSERT_EQ((std::vector<std::string>{"0", "1", "0", "0"}), runSimValues);
    int drawsWhileRunning = 0;
    for (size_t i = runSimCalls[1]; i < runSimCalls[2]; ++i)
        drawsWhileRunning += IsDraw(calls[i]) ? 1 : 0;
    EXPECT_GE(drawsWhileRunning, 1);

    // r: exactly one more upload of the whole state, just before RunSim is set to 0.
    ASSERT_EQ(1u, laterUploads.size());
    EXPECT_EQ("blob(80000020)", Argument(calls[laterUploads[0]], "data"));
    EXPECT_GT(laterUploads[0], runSimCalls[2]);
    EXPECT_LT(laterUploads[0], runSimCalls[3]);

    // The pointer at home reached "mousePos" in normalized device coordinates.
    const float expectedX = 2.0f * static_cast<float>(kHomeX) / 799.0f - 1.0f;
    const float expectedY = 1.0f - 2.0f * static_cast<float>(kHomeY) / 599.0f;
    bool cursorSeen = false;
    bool startsAtCentre = false;
    for (const Call& call : calls) {
        if (call.function != "glUniform2f" || Argument(call, "location") != mousePos)
            continue;
        const double x = std::strtod(Argument(call, "v0").c_str(), nullptr);
        const double y = std::strtod(Argument(call, "v1").c_str(), nullptr);
        if (!cursorSeen && !startsAtCentre)
            startsAtCentre = x == 0.0 && y == 0.0;
        cursorSeen = cursorSeen || (std::fabs(x - expectedX) < 1e-5 && std::fabs(y - expectedY) < 1e-5);
    }
    EXPECT_TRUE(startsAtCentre);
    EXPECT_TRUE(cursorSeen) << "no glUniform2f(location = " << mousePos << ", " << expectedX << ", " << expectedY
                            << ")";
}

}  // namespace
