// Compiling registered blocks into OpenGL shader objects, cached in the block after a
// success, and the compile and link checks that print the driver's logs.
#include "GlShaderMgr.h"
#include "RegistryAccess.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <vector>

namespace GlShaderMgr {
namespace {

// OpenGL shader types of the compilable type codes (a code block has none).
const GLenum shaderTypeEnums[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};

// The shape of both checks: query the status and, when it is false, size the log from
// GL_INFO_LOG_LENGTH, fetch it and print it after failedHeading. query and getLog are
// glGetShaderiv and glGetShaderInfoLog, or glGetProgramiv and glGetProgramInfoLog.
bool Succeeded(GLuint object, GLenum status, PFNGLGETSHADERIVPROC query,
               PFNGLGETSHADERINFOLOGPROC getLog, const char* failedHeading)
{
    GLint result = GL_FALSE;
    query(object, status, &result);
    if (result == GL_TRUE)
        return true;
    GLint length = 0;
    query(object, GL_INFO_LOG_LENGTH, &length);
    length = std::max(length, 0);
    std::vector<GLchar> log(static_cast<std::size_t>(length) + 1, '\0');
    if (length > 0)
        getLog(object, length, nullptr, log.data());
    std::fprintf(stderr, "%s%s\n", failedHeading, log.data());
    return false;
}

}  // namespace

GLuint CompileShader(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        std::cerr << "GlShaderMgr::CompileShader: Null shader name not permitted." << std::endl;
        return 0;
    }
    const std::size_t position = FindShdrInfo(name);
    if (position == NumShdrInfos()) {
        std::cerr << "GlShaderMgr::CompileShader: No shader with name '" << name << "'."
                  << std::endl;
        return 0;
    }
    ShdrInfo& info = MutableShdrInfo(position);
    if (info.shaderType == kCodeBlockType) {
        std::cerr << "GlShaderMgr::CompileShader: Cannot compile code block '" << name
                  << "' by itself!" << std::endl;
        return 0;
    }
    if (info.shaderId != 0)
        return info.shaderId;

    const GLuint shader = glCreateShader(shaderTypeEnums[info.shaderType]);
    const GLchar* text = info.sourceCode.data();
    const GLint length = static_cast<GLint>(info.sourceCode.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    if (CheckCompileStatus(shader) != 0) {
        info.shaderId = shader;
        return shader;
    }
    std::fprintf(stderr, "   Above errors from compiling: %s.\n", name);
    // Nothing keeps the failed object; the next request compiles the block afresh.
    glDeleteShader(shader);
    return 0;
}

GLuint CheckCompileStatus(GLuint shader)
{
    if (!glIsShader(shader)) {
        std::fprintf(stderr, "GlShaderMgr compilation: Not a shader! Possibly an allocation error.\n");
        return 0;
    }
    return Succeeded(shader, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog,
                     "GlShaderMgr compilation::Shader compilation failed!\n")
               ? shader
               : 0;
}

GLuint CheckLinkStatus(GLuint program)
{
    if (!glIsProgram(program)) {
        std::fprintf(stderr, "GlShaderMgr linking: Not a shader program! Possibly an allocation error.\n");
        return 0;
    }
    return Succeeded(program, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog,
                     "GlShaderMgr linking: Shader program link failed!\n")
               ? program
               : 0;
}

}  // namespace GlShaderMgr
