// Animation control: the frame pass that draws and advances the particles, and the
// keyboard and cursor handlers that steer it.
#include "Animation.h"

#include "ErrorReporter.h"
#include "GraphicsPlatform.h"
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Startup.h"

bool runAnimation = false;
bool singleStep = false;
bool drawFromArrays = true;
int currentBuffer = 0;

namespace {

// Keeps the shader's "RunSim" equal to runAnimation.
void SetRunSim()
{
    glUniform1i(runSimLocation, runAnimation ? 1 : 0);
}

// 2 * position / (extent - 1) for one axis of the cursor mapping; extent is the
// framebuffer size along that axis in pixels, of which the first and last sit at NDC -1 and 1.
float AxisRatio(float position, uint32_t extent)
{
    return 2.0f * position / static_cast<float>(extent - 1u);
}

// Window coordinates to framebuffer pixels along one axis.
double ToPixels(double position, uint32_t fbExtent, int winExtent)
{
    if (winExtent <= 0 || static_cast<uint32_t>(winExtent) == fbExtent)
        return position;
    return position * static_cast<double>(fbExtent) / static_cast<double>(winExtent);
}

}  // namespace

NdcPoint CursorToNdc(double x, double y, uint32_t fbWidth, uint32_t fbHeight, int winWidth,
                     int winHeight)
{
    const float pixelX = static_cast<float>(ToPixels(x, fbWidth, winWidth));
    const float pixelY = static_cast<float>(ToPixels(y, fbHeight, winHeight));
    // An axis of 0 or 1 pixel has no extent to map onto: its centre is the only sensible place.
    const float ndcX = fbWidth > 1 ? AxisRatio(pixelX, fbWidth) - 1.0f : 0.0f;
    const float ndcY = fbHeight > 1 ? 1.0f - AxisRatio(pixelY, fbHeight) : 0.0f;
    return NdcPoint{ndcX, ndcY};
}

void RenderFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUseProgram(particleProgram);
    glBindVertexArray(vaoIds[currentBuffer]);
    CheckForOpenGLErrors();

    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, tfoIds[1 - currentBuffer]);
    glBeginTransformFeedback(GL_POINTS);
    CheckForOpenGLErrors();
    if (drawFromArrays) {
        glDrawArrays(GL_POINTS, 0, kNumVertices);
        drawFromArrays = !runAnimation;
    } else {
        DrawCapturedParticles(tfoIds[currentBuffer]);
    }
    glEndTransformFeedback();
    CheckForOpenGLErrors();

    if (runAnimation) {
        currentBuffer = 1 - currentBuffer;
        if (singleStep) {
            runAnimation = false;
            SetRunSim();
        }
    }
    CheckForOpenGLErrors();
    glBindVertexArray(0);
    glBindTransformFeedback(GL_TRANSFORM_FEEDBACK, 0);
    CheckForOpenGLErrors();
}

void KeyCallback(GLFWwindow* window, int key, int, int action, int)
{
    if (action == GLFW_RELEASE)
        return;
    switch (key) {
    case GLFW_KEY_ESCAPE:
    case GLFW_KEY_X:
        glfwSetWindowShouldClose(window, 1);
        break;
    case GLFW_KEY_SPACE:
        if (singleStep) {
            singleStep = false;
            runAnimation = true;
        } else {
            runAnimation = !runAnimation;
        }
        SetRunSim();
        break;
    case GLFW_KEY_S:
        singleStep = true;
        runAnimation = true;
        SetRunSim();
        break;
    case GLFW_KEY_R:
        singleStep = false;
        runAnimation = false;
        drawFromArrays = true;
        currentBuffer = 0;
        FillInitialParticles();
        FinishResetUpload();
        SetRunSim();
        break;
    default:
        break;
    }
}

void CursorPosCallback(GLFWwindow*, double x, double y)
{
    const NdcPoint ndc = CursorToNdc(x, y, windowWidth, windowHeight, windowScreenWidth, windowScreenHeight);
    glUniform2f(mousePosLocation, ndc.x, ndc.y);
}
