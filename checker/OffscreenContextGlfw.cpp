// The checker's context in a GLFW window that is never shown, with GLFW's defaults for
// everything else, as the program's window has them.
#include "OffscreenContext.h"

#include <GLFW/glfw3.h>

namespace {

std::string glfwFailure;  // GLFW's words for its last error

void KeepGlfwError(int, const char* description)
{
    glfwFailure = description ? description : "";
}

}  // namespace

bool MakeHiddenWindowContext(std::string& why)
{
    glfwSetErrorCallback(KeepGlfwError);
    if (glfwInit() != GLFW_TRUE) {
        why = "GLFW: " + glfwFailure;
        return false;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "skitterdrift-check", nullptr, nullptr);
    if (window == nullptr) {
        why = "GLFW: " + glfwFailure;
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(window);
    return true;
}
