// The line that refuses a context which cannot run the program.
#pragma once

#include <string>

// The line that explains why the context cannot run the program, or "" when it can.
// glewFailure is null once GLEW has loaded OpenGL, and otherwise GLEW's own words for
// what failed, which refuse whatever the flags say; versionText is the context's
// GL_VERSION string, or null when the context gives none.
std::string DescribeMissingFeatures(const char* glewFailure, bool hasOpenGL30,
                                    bool hasTransformFeedback2, const char* versionText);
