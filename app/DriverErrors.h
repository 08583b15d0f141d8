// The OpenGL driver's pending errors, printed by the error reporter.
#pragma once

// Drains the driver's error queue, one line per error (ReportOpenGLErrors); true when
// there was at least one.
bool CheckForOpenGLErrors();
