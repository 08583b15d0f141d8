// The check of a shader file, as the program would read, compile and link it.
#include "ShaderFileCheck.h"

#include "DriverLog.h"
#include "FeatureCheck.h"
#include "GlShaderMgr.h"
#include "GraphicsPlatform.h"
#include "LoaderMessages.h"
#include "OffscreenContext.h"
#include "ParticleProgram.h"
#include "RegistryAccess.h"
#include "StderrCapture.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// What the shader manager prints around a driver's log.
const std::string kCompileFailed = "GlShaderMgr compilation::Shader compilation failed!\n";
// LinkAndCheck strips this header only when the captured text starts with exactly these
// characters; with any difference the header itself would be reported as one more link error.
const std::string kLinkFailed = "GlShaderMgr linking: Shader program link failed!\n";

// A text shorter than the prefix is no match and no error: substr clamps the count, so the
// comparison is between strings of different length.
bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

// Why the file at path cannot be read to its end, or "" when it can.
std::string ReadFailure(const std::string& path)
{
    // Cleared so that a value left behind by some earlier call is not given as the reason for this
    // file's failure.
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return std::strerror(errno);
    // On the heap: a browser's stack is small (64 KiB in Emscripten 3.1.69).
    std::vector<char> buffer(std::size_t{1} << 16);
    // A full buffer means that more may follow, and a short read ends the loop. A file of exactly
    // 65536 bytes takes two reads, the second returning 0. Reading to the end matters because some
    // systems let a directory be opened and fail only when it is read.
    while (std::fread(buffer.data(), 1, buffer.size(), file.get()) == buffer.size()) {
    }
    // A short read is either the end of the file or a failure, and only ferror tells them apart.
    // The C standard does not promise that fread sets errno, hence the fallback text.
    if (std::ferror(file.get()))
        return errno != 0 ? std::strerror(errno) : "a read error";
    return {};
}

// Counts newlines, so a last line that lacks one is not counted: "a\nb\n" gives 2, "a\nb" gives 1.
long LineCount(const std::string& text)
{
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

// A block's problems from the driver's log: each line at its line of the file, with the
// driver's severity, or the compile's (error when it failed, else warning) where the
// driver gives none; a line in no known form is passed on whole at the block's begin
// line. A block the program does not use has warnings only.
void AddCompileLog(std::string_view log, const ShdrInfo& block, long lineCount, bool failed, bool used,
                   std::vector<Diagnostic>& out)
{
    for (const std::string_view line : LinesOf(log)) {
        if (line.empty() || line == "\r")
            continue;
        Diagnostic diagnostic;
        diagnostic.block = block.name;
        // The fallback severity, which stands unless the log line brings its own below.
        diagnostic.severity = failed ? Severity::kError : Severity::kWarning;
        if (const std::optional<LogEntry> entry = ReadLogLine(line)) {
            diagnostic.line = FileLineOf(entry->line, block.firstLine, lineCount);
            diagnostic.column = entry->column;
            diagnostic.severity = entry->severity.value_or(diagnostic.severity);
            diagnostic.message = entry->message;
        } else {
            diagnostic.line = block.firstLine - 1;
            diagnostic.message = std::string(line);
        }
        // Comes last so that it overrides even a severity the driver gave. CheckFile fails the
        // file on a single error, and a block that the program never compiles must not cause that.
        if (!used)
            diagnostic.severity = Severity::kWarning;
        out.push_back(std::move(diagnostic));
    }
}

// The info log of a shader that compiled: a driver's warnings, if it has any.
std::string InfoLogOf(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length OpenGL reports includes the terminating null, so 1 is an empty log just as 0 is
    // no log.
    if (length <= 1)
        return {};
    std::string log(static_cast<std::size_t>(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    // Cuts the string at the first null, so that neither the terminator nor unused room after it
    // becomes part of the last line.
    log.resize(std::strlen(log.c_str()));
    return log;
}

// Compiles one block as the program's compiler would, through CompileShader.
void CompileBlock(std::size_t position, const PlatformCompiler& compiler, std::vector<Diagnostic>& out)
{
    const ShdrInfo& block = GlShaderMgr::GetShdrInfo(position);
    // Decided by name alone. It does not change whether the block is compiled, only whether its
    // problems can count as errors.
    const bool used = block.name == kVertexBlockName || block.name == kFragmentBlockName;
    if (block.name.empty()) {
        out.push_back(Diagnostic{Severity::kWarning, block.firstLine - 1, 0,
                                 "a block without a name, which nothing can compile by its name", ""});
        return;
    }
    // Type 2 is a geometry shader, as in the order of typeNames in ProgramBlocksReady.
    if (block.shaderType == 2 && !compiler.hasGeometryShaders) {
        out.push_back(Diagnostic{Severity::kWarning, block.firstLine - 1, 0,
                                 "WebGL 2 has no geometry shaders, so this block is not compiled here", block.name});
        return;
    }
    // Counted before the text is replaced below, since the driver's lines are mapped back to the
    // file as it was read. A rewrite such as WebGL2Block turns a one-line "#version 130" into
    // three lines, which would make the count too large by two.
    const long lineCount = LineCount(block.sourceCode);
    // CompileShader is given only a name and takes the text from the registry, so the rewritten
    // text has to be stored there. It stays there after the check.
    if (compiler.textFor != nullptr)
        GlShaderMgr::MutableShdrInfo(position).sourceCode = compiler.textFor(block.sourceCode);
    GLuint shader = 0;
    // CompileShader hands back only the shader's id, with 0 for failure; the driver's log of a
    // failed compile has to be taken from what it prints.
    const std::string printed = CaptureStandardError([&] { shader = GlShaderMgr::CompileShader(block.name.c_str()); });
    if (shader != 0) {
        AddCompileLog(InfoLogOf(shader), block, lineCount, false, used, out);
        return;
    }
    std::string_view log = printed;
    const std::string trailer = "\n   Above errors from compiling: " + block.name + ".\n";
    // Leaves only the driver's log when both the header and the trailer are there. The size test
    // keeps the two from overlapping and the subtraction from wrapping: with a block named "abc"
    // the header is 52 characters and the trailer 38, so 152 printed characters leave 62 of log.
    // Without the header, only the trailer goes, and one character less of it, so that its leading
    // newline still ends the last message line.
    if (StartsWith(log, kCompileFailed) && log.size() >= kCompileFailed.size() + trailer.size() &&
        log.substr(log.size() - trailer.size()) == trailer)
        log = log.substr(kCompileFailed.size(), log.size() - kCompileFailed.size() - trailer.size());
    else if (log.size() >= trailer.size() && log.substr(log.size() - trailer.size()) == trailer)
        log.remove_suffix(trailer.size() - 1);
    AddCompileLog(log, block, lineCount, true, used, out);
}

// The GLSL name of a uniform's or input's type, for the messages.
std::string TypeName(GLenum type)
{
    switch (type) {
    case GL_FLOAT: return "float";
    case GL_FLOAT_VEC2: return "vec2";
    case GL_FLOAT_VEC3: return "vec3";
    case GL_FLOAT_VEC4: return "vec4";
    case GL_INT: return "int";
    case GL_INT_VEC2: return "ivec2";
    case GL_INT_VEC3: return "ivec3";
    case GL_INT_VEC4: return "ivec4";
    case GL_UNSIGNED_INT: return "uint";
    case GL_UNSIGNED_INT_VEC2: return "uvec2";
    case GL_UNSIGNED_INT_VEC3: return "uvec3";
    case GL_UNSIGNED_INT_VEC4: return "uvec4";
    case GL_BOOL: return "bool";
    // Types without a case above, such as samplers and matrices, are shown by their number:
    // GL_SAMPLER_2D gives "type 0x8b5e". Sixteen characters hold the eight hex digits of the
    // largest 32-bit value and the null.
    default: return "type 0x" + [type] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%04x", static_cast<unsigned>(type));
        return std::string(hex);
    }();
    }
}

// Unsigned types are left out on purpose of the test in AddContractProblems: a uint input counts
// as a mismatch where signed integers are fed.
bool IsSignedInteger(GLenum type)
{
    return type == GL_INT || type == GL_INT_VEC2 || type == GL_INT_VEC3 || type == GL_INT_VEC4;
}

bool IsFloat(GLenum type)
{
    return type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4;
}

// The active variables of a linked program by name: its uniforms (GL_ACTIVE_UNIFORMS)
// or its inputs (GL_ACTIVE_ATTRIBUTES), with their types.
template <typename GetActive>
std::vector<std::pair<std::string, GLenum>> ActiveVariables(GLuint program, GLenum count, GLenum longestName,
                                                            GetActive getActive)
{
    GLint number = 0;
    GLint longest = 0;
    glGetProgramiv(program, count, &number);
    glGetProgramiv(program, longestName, &longest);
    std::vector<std::pair<std::string, GLenum>> variables;
    // OpenGL's longest length includes the null. The lower bound of 1 keeps the buffer usable when
    // the program has no variables and the length is 0.
    std::vector<GLchar> name(static_cast<std::size_t>(std::max(longest, 1)) + 1, '\0');
    for (GLint i = 0; i < number; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        // The calls for uniforms and for inputs take the same parameters, so one loop serves both.
        // The length they return leaves out the null.
        getActive(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &length, &size, &type,
                  name.data());
        variables.emplace_back(std::string(name.data(), static_cast<std::size_t>(std::max(length, 0))), type);
    }
    return variables;
}

// What the program hands the linked program and it does not take as given.
void AddContractProblems(GLuint program, std::vector<Diagnostic>& out)
{
    // Active means that the linker kept the variable. A uniform that is declared but has no effect
    // on the result may be dropped, and is then reported as missing, which is why that is only a
    // warning.
    const auto uniforms = ActiveVariables(program, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH,
                                          [](auto... a) { glGetActiveUniform(a...); });
    for (const ParticleUniform& wanted : kParticleUniforms) {
        const auto found = std::find_if(uniforms.begin(), uniforms.end(),
                                        [&](const auto& uniform) { return uniform.first == wanted.name; });
        if (found == uniforms.end()) {
            out.push_back(Diagnostic{Severity::kWarning, 0, 0,
                                     std::string("the linked program has no uniform ") + wanted.name + " (" +
                                         TypeName(wanted.type) + "), so the value the program sets there is lost",
                                     ""});
        } else if (found->second != wanted.type) {
            out.push_back(Diagnostic{Severity::kError, 0, 0,
                                     std::string("the uniform ") + wanted.name + " is declared " +
                                         TypeName(found->second) + ", but the program sets it as " +
                                         TypeName(wanted.type) + ", which OpenGL refuses (GL_INVALID_OPERATION)",
                                     ""});
        }
    }
    const auto inputs = ActiveVariables(program, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH,
                                        [](auto... a) { glGetActiveAttrib(a...); });
    for (const ParticleInput& wanted : kParticleInputs) {
        // Inputs are matched by location, not by name, because the program feeds locations; a
        // shader may call its inputs what it likes. Built-in inputs such as gl_VertexID have
        // location -1 and so match no real location.
        const auto found = std::find_if(inputs.begin(), inputs.end(), [&](const auto& input) {
            return glGetAttribLocation(program, input.first.c_str()) == wanted.location;
        });
        const std::string fed = std::string(wanted.integer ? "integers" : "floats") + " (" + wanted.what + ")";
        if (found == inputs.end()) {
            out.push_back(Diagnostic{Severity::kWarning, 0, 0,
                                     "the linked program has no input at location " +
                                         std::to_string(wanted.location) + ", where the program feeds " + fed,
                                     ""});
        } else if (wanted.integer ? !IsSignedInteger(found->second) : !IsFloat(found->second)) {
            out.push_back(Diagnostic{Severity::kWarning, 0, 0,
                                     "the input " + found->first + " at location " + std::to_string(wanted.location) +
                                         " is declared " + TypeName(found->second) + ", but the program feeds it " + fed,
                                     ""});
        }
    }
}

// Links the program's two blocks as the program does, and checks what it hands them.
void LinkAndCheck(std::vector<Diagnostic>& out)
{
    GLuint program = 0;
    const std::string printed = CaptureStandardError([&] { program = LinkParticleProgram(); });
    GLint linked = GL_FALSE;
    // The link status decides the outcome, not the printed text, which may be empty after a
    // failure.
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE) {
        AddContractProblems(program, out);
    } else {
        // A view into printed, which must outlive the loop over its lines.
        std::string_view log = printed;
        if (StartsWith(log, kLinkFailed))
            log.remove_prefix(kLinkFailed.size());
        bool said = false;
        for (std::string_view line : LinesOf(log)) {
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // The diagnostic carries the severity itself, so the driver's own "error: " (7
            // characters) would repeat it. The carriage return is removed before this, so a line
            // holding nothing else is empty by the test below.
            if (StartsWith(line, "error: "))
                line.remove_prefix(7);
            if (line.empty())
                continue;
            out.push_back(Diagnostic{Severity::kError, 0, 0, std::string(line), ""});
            said = true;
        }
        // A failed link must leave at least one error, or CheckFile would conclude that the
        // program runs.
        if (!said)
            out.push_back(Diagnostic{Severity::kError, 0, 0, "the program does not link, and the driver says no more", ""});
    }
    // Deleted only after AddContractProblems has made its queries. The shader objects stay
    // recorded in the registry until the next CheckFile deletes them.
    glDeleteProgram(program);
}

// The program's two blocks are there, of the types it attaches them as, and compiled.
bool ProgramBlocksReady(std::vector<Diagnostic>& out)
{
    // Cleared rather than returned at once, so that problems with both blocks are reported in one
    // run.
    bool ready = true;
    const struct {
        const char* name;
        int32_t type;
        const char* as;
    } needed[] = {{kVertexBlockName, 0, "vertex shader (a vertexshader block)"},
                  {kFragmentBlockName, 1, "fragment shader (a fragmentshader block)"}};
    for (const auto& block : needed) {
        const std::size_t position = GlShaderMgr::FindShdrInfo(block.name);
        // FindShdrInfo gives the number of blocks when no block has the name, so this test has to
        // come before GetShdrInfo.
        if (position == GlShaderMgr::NumShdrInfos()) {
            out.push_back(Diagnostic{Severity::kError, 0, 0,
                                     std::string("no block named ") + block.name + ", which the program compiles as its " +
                                         block.as,
                                     ""});
            ready = false;
            continue;
        }
        const ShdrInfo& info = GlShaderMgr::GetShdrInfo(position);
        if (info.shaderType != block.type) {
            const char* const typeNames[] = {"vertexshader", "fragmentshader", "geometryshader", "codeblock"};
            out.push_back(Diagnostic{Severity::kError, info.firstLine - 1, 0,
                                     std::string("the program compiles this block as its ") + block.as + ", but it is a " +
                                         typeNames[info.shaderType] + " block",
                                     info.name});
            ready = false;
        } else if (info.shaderId == 0) {
            // Nothing is added here because CompileBlock, which must run first, has already turned
            // the compile log into diagnostics. Linking is just not attempted.
            ready = false;
        }
    }
    return ready;
}

}  // namespace

int ExitCodeOf(CheckOutcome outcome)
{
    switch (outcome) {
    case CheckOutcome::kRuns: return 0;
    case CheckOutcome::kHasErrors: return 1;
    case CheckOutcome::kUnreadable:
    case CheckOutcome::kNoContext: return 2;
    }
    // Reached only by a value that is none of the enumerators; it counts as a check that could not
    // be made.
    return 2;
}

bool StartCheckerContext(std::string& why)
{
    // What the window system's libraries print on their way to a context is theirs, not
    // a line of the checker's; the reason for a failure comes back in why.
    bool made = false;
    CaptureStandardError([&] { made = MakeOffscreenContext(why); });
    if (!made)
        return false;
    // GLEW looks up OpenGL's functions through the current context, so this has to follow
    // MakeOffscreenContext, and every OpenGL call has to follow this.
    const GLenum glewError = glewInit();
    const char* glewFailure =
        GlewLoadedOpenGL(glewError) ? nullptr : reinterpret_cast<const char*>(glewGetErrorString(glewError));
    const ContextFeatures offered = QueryContextFeatures();
    // An empty description means that nothing is missing. The assignment also replaces whatever
    // the context's creation left in why.
    why = DescribeMissingFeatures(glewFailure, offered.hasOpenGL30, offered.hasTransformFeedback2, offered.versionText);
    return why.empty();
}

CheckResult CheckFile(const std::string& path, const PlatformCompiler& compiler)
{
    CheckResult result;
    // Comes before the registry is touched, so an unreadable file leaves the blocks and shader
    // objects of an earlier check in place.
    const std::string unreadable = ReadFailure(path);
    if (!unreadable.empty()) {
        result.outcome = CheckOutcome::kUnreadable;
        result.diagnostics.push_back(Diagnostic{Severity::kError, 0, 0, "cannot be read: " + unreadable, ""});
        return result;
    }
    // The shader objects of an earlier check in this process go with its blocks.
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfos(); ++i) {
        // The ids are kept only in the block records, so the shaders must be deleted before
        // ForgetAllBlocks drops them.
        if (GlShaderMgr::GetShdrInfo(i).shaderId != 0)
            glDeleteShader(GlShaderMgr::GetShdrInfo(i).shaderId);
    }
    GlShaderMgr::ForgetAllBlocks();
    // The loader's return value is not needed: its messages become the first diagnostics. A format
    // error does not end the check, and blocks registered before it are still compiled below.
    result.diagnostics =
        LoaderDiagnostics(CaptureStandardError([&] { GlShaderMgr::LoadShaderSource(path); }), path);
    for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfos(); ++i) {
        if (GlShaderMgr::GetShdrInfo(i).shaderType != GlShaderMgr::kCodeBlockType)
            CompileBlock(i, compiler, result.diagnostics);
    }
    // Every block has been compiled by now, which the test for a shader id in ProgramBlocksReady
    // relies on.
    if (ProgramBlocksReady(result.diagnostics))
        LinkAndCheck(result.diagnostics);
    // The driver's errors of a check are the check's own doing, and the check's alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    // The outcome depends on severity alone, so each step above decides by the severity it picks
    // whether the file fails; a file with ten warnings and no error still gives kRuns.
    const bool anyError = std::any_of(result.diagnostics.begin(), result.diagnostics.end(),
                                      [](const Diagnostic& d) { return d.severity == Severity::kError; });
    result.outcome = anyError ? CheckOutcome::kHasErrors : CheckOutcome::kRuns;
    return result;
}
