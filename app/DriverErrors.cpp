// The OpenGL driver's pending errors, printed by the error reporter.
#include "DriverErrors.h"

#include "ErrorReporter.h"

#include <GL/glew.h>

namespace {

uint32_t NextDriverError()
{
    return static_cast<uint32_t>(glGetError());
}

}  // namespace

bool CheckForOpenGLErrors()
{
    return ReportOpenGLErrors(NextDriverError);
}
