// The line that refuses a context which cannot run the program.
#include "FeatureCheck.h"

// Builds one refusal sentence from a fixed opening, the reason and the version text, or returns an
// empty string, which StartOpenGL takes as leave to go on.
std::string DescribeMissingFeatures(const char* glewFailure, bool hasOpenGL30,
                                    bool hasTransformFeedback2, const char* versionText)
{
    const std::string needs = "Cannot run: this program needs OpenGL 3.0 with GL_ARB_transform_feedback2, but ";
    const std::string version = versionText ? std::string("offers OpenGL ") + versionText
                                            : std::string("reports no OpenGL version");
    if (glewFailure != nullptr)
        return needs + "GLEW failed to initialise (" + glewFailure + "); the context " + version + ".";
    if (hasOpenGL30 && hasTransformFeedback2)
        return {};
    std::string missing = hasOpenGL30 ? "" : "OpenGL 3.0";
    // With both missing the text reads OpenGL 3.0 and GL_ARB_transform_feedback2; the joining word
    // appears only if something precedes it.
    if (!hasTransformFeedback2)
        missing += missing.empty() ? "GL_ARB_transform_feedback2" : " and GL_ARB_transform_feedback2";
    return needs + "the context lacks " + missing + "; it " + version + ".";
}
