// Skitterdrift: four million particles animated on the graphics processor by
// transform feedback, steered from the keyboard and the cursor.
#include "ParticleBuffers.h"
#include "ParticleProgram.h"
#include "Startup.h"

int main()
{
    GLFWwindow* window = CreateMainWindow();
    if (window == nullptr)
        return -1;
    if (!StartOpenGL(window)) {
        glfwTerminate();
        return -1;
    }
    SetupWindowState(window);
    SetupParticleBuffers();
    SetupParticleProgram();
    RunMainLoop(window);
    glfwTerminate();
    return 0;
}
