// A case of the start-up line that refuses a context: what GLEW reported, what the
// context offers, and the line expected. StartupMessageTest.cpp fills a table of them
// with GLEW's words for its failure, GlewResultTest.cpp with glewInit's own results.
#pragma once

#include <ostream>
#include <string>

template <typename GlewResult>
struct FeatureCase {
    const char* label;
    GlewResult glewResult;  // GLEW's words for its failure (null once it loaded OpenGL), or glewInit's result
    bool hasOpenGL30;
    bool hasTransformFeedback2;
    const char* versionText;
    std::string message;
};

// Printed as its label, which keeps test names and failure messages readable.
template <typename GlewResult>
void PrintTo(const FeatureCase<GlewResult>& c, std::ostream* os)
{
    *os << c.label;
}

// How every refusal begins, and how those begin that name what the context lacks.
const std::string kNeedsBut =
    "Cannot run: this program needs OpenGL 3.0 with GL_ARB_transform_feedback2, but ";
const std::string kNeeds = kNeedsBut + "the context lacks ";
