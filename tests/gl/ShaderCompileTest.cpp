// Compiling registered blocks and checking compile and link results against the
// real driver: caching, shader types, the driver's logs in the failure messages,
// and names that are not shaders or programs.
#include "GlShaderMgr.h"
#include "GlTestContext.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// One file holding every block the tests compile. Mismatch is a fragment shader
// whose input "shade" has another type than the output of Vertex.
const char kBlockFile[] =
    "#beginglsl vertexshader Vertex\n"
    "#version 330\n"
    "in vec4 position;\n"
    "out vec4 shade;\n"
    "void main()\n"
    "{\n"
    "    shade = position;\n"
    "    gl_Position = position;\n"
    "}\n"
    "#endglsl\n"
    "#beginglsl fragmentshader Fragment\n"
    "#version 330\n"
    "in vec4 shade;\n"
    "out vec4 color;\n"
    "void main() { color = shade; }\n"
    "#endglsl\n"
    "#beginglsl geometryshader Geometry\n"
    "#version 330\n"
    "layout(points) in;\n"
    "layout(points, max_vertices = 1) out;\n"
    "void main() { gl_Position = gl_in[0].gl_Position; EmitVertex(); EndPrimitive(); }\n"
    "#endglsl\n"
    "#beginglsl fragmentshader Mismatch\n"
    "#version 330\n"
    "in vec3 shade;\n"
    "out vec4 color;\n"
    "void main() { color = vec4(shade, 1.0); }\n"
    "#endglsl\n"
    "#beginglsl vertexshader Broken\n"
    "#version 330\n"
    "void main() { gl_Position = undeclaredValue; }\n"
    "#endglsl\n"
    "#beginglsl vertexshader Empty\n"
    "#endglsl\n"
    "#beginglsl codeblock Helpers\n"
    "#version 330\n"
    "void main() { gl_Position = vec4(0.0); }\n"
    "#endglsl\n";

// Opening line of the compile failure message. The tests append the driver's log and a newline to
// it and compare the whole text exactly, so a change of wording in the shader manager has to be
// repeated here.
const char kCompileFailed[] = "GlShaderMgr compilation::Shader compilation failed!\n";
const char kNotAShader[] = "GlShaderMgr compilation: Not a shader! Possibly an allocation error.\n";
const char kLinkFailed[] = "GlShaderMgr linking: Shader program link failed!\n";
// Unlike the two "failed" texts this is a complete message: a name that is no program has no log
// to follow it.
const char kNotAProgram[] =
    "GlShaderMgr linking: Not a shader program! Possibly an allocation error.\n";

// Runs call with standard error captured and returns what it printed there.
template <typename Call>
std::string StderrOf(Call&& call)
{
    ::testing::internal::CaptureStderr();
    // The call's return value is dropped, so callers pass a lambda that stores the result in a
    // local variable captured by reference.
    call();
    return ::testing::internal::GetCapturedStderr();
}

// The info log of a shader or a program, read through the queries for its kind.
std::string InfoLog(GLuint object, PFNGLGETSHADERIVPROC getParameter,
                    PFNGLGETSHADERINFOLOGPROC getLog)
{
    // Stays 0 if the query writes nothing, which then gives an empty log instead of a read of
    // unknown size.
    GLint len = 0;
    getParameter(object, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<std::size_t>(len), '\0');
    if (len > 0)
        getLog(object, len, nullptr, &log[0]);
    // GL_INFO_LOG_LENGTH counts the terminating null: a log of 12 characters reports 13. Going
    // through c_str() ends the result at that null, so that it compares equal to printed text.
    return log.c_str();
}

std::string ShaderLog(GLuint shader)
{
    return InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
}

std::string ProgramLog(GLuint program)
{
    return InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
}

GLint ShaderParameter(GLuint shader, GLenum parameter)
{
    // -1 is neither GL_TRUE nor GL_FALSE, so a query that writes nothing fails whichever status
    // the caller expects.
    GLint value = -1;
    glGetShaderiv(shader, parameter, &value);
    return value;
}

// A name to be refused, with the label that identifies it in the trace of a failure.
struct LabelledName {
    const char* label;
    GLuint name;
};

// Each name is refused by check with message alone, without an OpenGL error, which
// would show that the driver was asked about the name all the same.
void ExpectAllRefused(GLuint (*check)(GLuint), const char* message,
                      const std::vector<LabelledName>& names)
{
    for (const LabelledName& n : names) {
        SCOPED_TRACE(n.label);
        // Starts at 1 so that the 0 expected below can only have come from check.
        GLuint result = 1;
        EXPECT_EQ(StderrOf([&] { result = check(n.name); }), message);
        EXPECT_EQ(result, 0u);
        // Reading the error also clears it, so a name that raises one is not blamed on the next.
        // The caller must arrive with no error pending.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "the name was queried anyway";
    }
}

// The name of a shader created and deleted at once.
GLuint DeletedShader()
{
    // The shader is attached to no program, so deletion takes effect at once and the name becomes
    // invalid. The driver may hand the same name out again, so callers create their other objects
    // first.
    const GLuint shader = glCreateShader(GL_VERTEX_SHADER);
    glDeleteShader(shader);
    return shader;
}

// While it lives, records every call that reaches the driver's glCreateShader,
// glShaderSource, glCompileShader and glDeleteShader, from the shader manager or
// anyone else in the process, and passes it on. GLEW's entry points are function
// pointers that every caller goes through, so this sees what was asked of the driver
// without assuming anything about how the driver numbers its objects.
class ShaderCalls {
public:
    // Needs the entry points loaded already, since the pointers saved here are the ones the hooks
    // forward to. Only one recorder may live at a time: a second would save the hooks themselves
    // as the driver's functions and forward to itself without end.
    ShaderCalls()
        : create(__glewCreateShader), source(__glewShaderSource), compile(__glewCompileShader),
          remove(__glewDeleteShader)
    {
        // Set before the pointers are swapped, because the static hooks reach the recorder through
        // it.
        active = this;
        __glewCreateShader = Create;
        __glewShaderSource = Source;
        __glewCompileShader = Compile;
        __glewDeleteShader = Delete;
    }

    ~ShaderCalls()
    {
        // The pointers go back before active is cleared, so no hook is installed while active is
        // null.
        __glewCreateShader = create;
        __glewShaderSource = source;
        __glewCompileShader = compile;
        __glewDeleteShader = remove;
        active = nullptr;
    }

    // A copy would restore the pointers and clear active a second time, while the original might
    // still be recording.
    ShaderCalls(const ShaderCalls&) = delete;
    ShaderCalls& operator=(const ShaderCalls&) = delete;

    std::vector<GLuint> created;       // names the driver returned, in order
    std::vector<std::string> sources;  // the text given to each glShaderSource call
    std::vector<GLuint> compiled;      // names given to glCompileShader
    std::vector<GLuint> deleted;       // names given to glDeleteShader

private:
    // The hooks are static because an OpenGL entry point has no object parameter, and carry
    // GLAPIENTRY to match the calling convention of the pointers they replace.
    static GLuint GLAPIENTRY Create(GLenum type)
    {
        // The driver runs first here, since the name to record is its return value.
        const GLuint shader = active->create(type);
        active->created.push_back(shader);
        return shader;
    }

    static void GLAPIENTRY Source(GLuint shader, GLsizei count, const GLchar* const* strings,
                                  const GLint* lengths)
    {
        // Joins the pieces as OpenGL does: a null lengths array or a negative entry means the
        // string ends at its null, otherwise exactly that many characters count. The strings "ab"
        // and "cd" with lengths 1 and -1 are recorded as "acd". The record is thus the same
        // however the caller splits the text.
        std::string text;
        for (GLsizei i = 0; i < count; ++i) {
            if (lengths != nullptr && lengths[i] >= 0)
                text.append(strings[i], static_cast<std::size_t>(lengths[i]));
            else
                text.append(strings[i]);
        }
        active->sources.push_back(text);
        // Passes on the caller's own arguments, not the joined text, so the driver sees the call
        // unchanged.
        active->source(shader, count, strings, lengths);
    }

    static void GLAPIENTRY Compile(GLuint shader)
    {
        active->compiled.push_back(shader);
        active->compile(shader);
    }

    static void GLAPIENTRY Delete(GLuint shader)
    {
        // A delete of 0 is recorded too, although OpenGL ignores it, so an expectation of an empty
        // list also rules out such calls.
        active->deleted.push_back(shader);
        active->remove(shader);
    }

    static ShaderCalls* active;
    // The driver's functions as they were at construction. The hooks must call these and not the
    // gl names, which lead back to the hooks.
    PFNGLCREATESHADERPROC create;
    PFNGLSHADERSOURCEPROC source;
    PFNGLCOMPILESHADERPROC compile;
    PFNGLDELETESHADERPROC remove;
};

ShaderCalls* ShaderCalls::active = nullptr;

// Registers the blocks of kBlockFile afresh for each test and deletes the shaders afterwards, both
// those held by the manager and those the test made itself. The manager is used through static
// functions, so its state would otherwise carry over between tests.
class ShaderCompile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(TestWindow(), nullptr);
        // A failed assertion in SetUp skips the test body but not TearDown, which relies on this
        // flag to know whether OpenGL calls are possible.
        contextReady = true;
        // Each call returns and clears one error flag and several can be pending, hence the loop.
        // Without it TearDown would blame this test for older errors.
        while (glGetError() != GL_NO_ERROR) {  // errors left by earlier tests of this process
        }
        GlShaderMgr::ForgetAllBlocks();
        ASSERT_TRUE(folder.Ok());
        ASSERT_TRUE(GlShaderMgr::LoadShaderSource(folder.Write("blocks.glsl", kBlockFile)));
    }

    void TearDown() override
    {
        if (!contextReady)
            return;
        // Must come before the blocks are forgotten, since their shaderId is where the names are
        // found. Blocks not compiled hold 0, which glDeleteShader ignores.
        for (std::size_t i = 0; i < GlShaderMgr::NumShdrInfos(); ++i)
            glDeleteShader(GlShaderMgr::GetShdrInfo(i).shaderId);
        GlShaderMgr::ForgetAllBlocks();
        // A shader still attached to a program is only marked here and goes away when the loop
        // below deletes that program.
        for (GLuint shader : ownShaders)
            glDeleteShader(shader);
        for (GLuint program : ownPrograms)
            glDeleteProgram(program);
        // Covers everything since SetUp emptied the error flags, apart from errors a test has read
        // itself.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
            << "a call raised an OpenGL error";
    }

    // The name must be one of the blocks in kBlockFile, because the index found is passed straight
    // on to GetShdrInfo.
    static const ShdrInfo& Block(const char* name)
    {
        return GlShaderMgr::GetShdrInfo(GlShaderMgr::FindShdrInfo(name));
    }

    // The block's text compiled by the test itself, as a shader of the given type.
    GLuint CompileByHand(GLenum type, const std::string& text)
    {
        // The compile status is left unchecked, since several tests want a shader that fails, to
        // learn what the driver logs for the same text.
        const GLuint shader = glCreateShader(type);
        ownShaders.push_back(shader);
        const GLchar* source = text.data();
        // With an explicit length the text needs no terminator, and an empty text is passed as one
        // string of length 0.
        const GLint length = static_cast<GLint>(text.size());
        glShaderSource(shader, 1, &source, &length);
        glCompileShader(shader);
        return shader;
    }

    // A program of the given shaders, linked, whatever the result.
    GLuint LinkByHand(const std::vector<GLuint>& shaders)
    {
        // An empty list is accepted and still yields a valid program name, which is all the test
        // of non-shader names needs.
        const GLuint program = glCreateProgram();
        ownPrograms.push_back(program);
        for (GLuint shader : shaders)
            glAttachShader(program, shader);
        glLinkProgram(program);
        return program;
    }

    bool contextReady = false;           // whether SetUp made the test window's context current
    TempFolder folder{"ShaderCompile"};  // holds the file of kBlockFile
    std::vector<GLuint> ownShaders;      // shaders the test created itself
    std::vector<GLuint> ownPrograms;     // programs the test created itself
};

TEST_F(ShaderCompile, SecondRequestReturnsTheCachedShaderWithoutCreatingOne)
{
    const std::string& text = Block("Vertex").sourceCode;
    GLuint first = 0;
    GLuint second = 0;
    {
        // This recorder is confined to its own scope so that it has put the driver's pointers back
        // before the second one below is constructed.
        ShaderCalls calls;
        EXPECT_EQ(StderrOf([&] { first = GlShaderMgr::CompileShader("Vertex"); }), "");
        EXPECT_EQ(calls.created, std::vector<GLuint>{first})
            << "the first request should create exactly one object";
        EXPECT_EQ(calls.sources, std::vector<std::string>{text});
        EXPECT_EQ(calls.compiled, std::vector<GLuint>{first});
        EXPECT_EQ(calls.deleted, std::vector<GLuint>{});
    }
    EXPECT_EQ(Block("Vertex").shaderId, first);

    ShaderCalls calls;
    EXPECT_EQ(StderrOf([&] { second = GlShaderMgr::CompileShader("Vertex"); }), "");
    EXPECT_EQ(second, first);
    EXPECT_TRUE(glIsShader(first));
    // glIsShader stays true for a shader that is marked for deletion but still attached, so the
    // mark is checked separately.
    EXPECT_EQ(ShaderParameter(first, GL_DELETE_STATUS), GL_FALSE);
    EXPECT_EQ(calls.created, std::vector<GLuint>{}) << "the second request created an object";
    EXPECT_EQ(calls.compiled, std::vector<GLuint>{}) << "the second request compiled again";
    EXPECT_EQ(calls.deleted, std::vector<GLuint>{});
}

struct TypeCase {
    const char* blockName;
    GLenum shaderType;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; otherwise
// it would print the raw bytes of the struct.
void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.blockName;
}

class ShaderCompileType : public ShaderCompile, public ::testing::WithParamInterface<TypeCase> {};

TEST_P(ShaderCompileType, GivesACompiledShaderOfTheBlocksTypeAndText)
{
    const TypeCase& c = GetParam();
    const std::string& text = Block(c.blockName).sourceCode;
    // With an empty text the source comparison at the end would prove nothing.
    ASSERT_FALSE(text.empty());
    GLuint shader = 0;
    EXPECT_EQ(StderrOf([&] { shader = GlShaderMgr::CompileShader(c.blockName); }), "");
    ASSERT_NE(shader, 0u);

    EXPECT_TRUE(glIsShader(shader));
    EXPECT_EQ(ShaderParameter(shader, GL_SHADER_TYPE), static_cast<GLint>(c.shaderType));
    EXPECT_EQ(ShaderParameter(shader, GL_COMPILE_STATUS), GL_TRUE);
    // The driver's source length includes the terminating null, hence text.size() + 1 here and for
    // the buffer below. The length written by glGetShaderSource excludes it.
    EXPECT_EQ(ShaderParameter(shader, GL_SHADER_SOURCE_LENGTH),
              static_cast<GLint>(text.size() + 1));
    std::vector<GLchar> source(text.size() + 1, 'x');
    GLsizei length = -1;
    glGetShaderSource(shader, static_cast<GLsizei>(source.size()), &length, source.data());
    EXPECT_EQ(std::string(source.data(), static_cast<std::size_t>(length)), text);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ShaderCompileType,
                         ::testing::Values(TypeCase{"Vertex", GL_VERTEX_SHADER},
                                           TypeCase{"Fragment", GL_FRAGMENT_SHADER},
                                           TypeCase{"Geometry", GL_GEOMETRY_SHADER}),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             // Used as the last part of the test name, where only letters, digits
                             // and underscores are allowed, so block names listed above must keep
                             // to them.
                             return std::string(info.param.blockName);
                         });

TEST_F(ShaderCompile, FailedCompilePrintsTheDriversLogAndIsRetriedOnTheNextRequest)
{
    // Compiling the same text by hand yields this driver's own log, so the expected message
    // depends on no particular wording. It happens before a recorder exists and is therefore not
    // counted in the calls.
    const GLuint reference = CompileByHand(GL_VERTEX_SHADER, Block("Broken").sourceCode);
    ASSERT_EQ(ShaderParameter(reference, GL_COMPILE_STATUS), GL_FALSE);
    const std::string log = ShaderLog(reference);
    ASSERT_FALSE(log.empty());
    const std::string expected =
        kCompileFailed + log + "\n" + "   Above errors from compiling: Broken.\n";

    for (int request = 1; request <= 2; ++request) {
        SCOPED_TRACE("request " + std::to_string(request));
        // A fresh recorder for each pass, so the counts below apply to one request. Both passes
        // expect the same calls, which shows that a failure is not cached.
        ShaderCalls calls;
        GLuint shader = 1;
        EXPECT_EQ(StderrOf([&] { shader = GlShaderMgr::CompileShader("Broken"); }), expected);
        EXPECT_EQ(shader, 0u);
        EXPECT_EQ(Block("Broken").shaderId, 0u);
        ASSERT_EQ(calls.created.size(), 1u) << "the request should compile one new object";
        const GLuint failed = calls.created[0];
        EXPECT_EQ(calls.sources, std::vector<std::string>{Block("Broken").sourceCode});
        EXPECT_EQ(calls.compiled, std::vector<GLuint>{failed});
        EXPECT_EQ(calls.deleted, std::vector<GLuint>{failed}) << "the failed object is left behind";
        // The shader is attached to nothing, so once deleted its name is no longer a shader.
        EXPECT_FALSE(glIsShader(failed)) << "the failed object is left behind";
    }
}

TEST_F(ShaderCompile, EmptyBlockIsLeftToTheDriverWhichRefusesIt)
{
    ASSERT_EQ(Block("Empty").sourceCode, "");
    // Mesa rejects an empty shader as a syntax error at the end of the file.
    const GLuint reference = CompileByHand(GL_VERTEX_SHADER, "");
    ASSERT_EQ(ShaderParameter(reference, GL_COMPILE_STATUS), GL_FALSE);
    const std::string log = ShaderLog(reference);
    // The test goes on only with a driver that rejects empty text and uses these words in its log.
    ASSERT_NE(log.find("end of file"), std::string::npos) << log;

    ShaderCalls calls;
    GLuint shader = 1;
    EXPECT_EQ(StderrOf([&] { shader = GlShaderMgr::CompileShader("Empty"); }),
              kCompileFailed + log + "\n" + "   Above errors from compiling: Empty.\n");
    EXPECT_EQ(shader, 0u);
    ASSERT_EQ(calls.created.size(), 1u) << "the empty text should still reach the driver";
    EXPECT_EQ(calls.sources, std::vector<std::string>{""});
    // Compared with the recorded list because the manager returns 0 and the object's name is known
    // only from there.
    EXPECT_EQ(calls.compiled, calls.created) << "the empty text should still reach the driver";
    EXPECT_EQ(calls.deleted, calls.created) << "the failed object is left behind";
}

TEST_F(ShaderCompile, CodeBlockIsRefusedEvenWhenItIsAValidShader)
{
    // Shows that the driver accepts this text as a vertex shader, so the refusal below comes from
    // the manager and not from a compile error.
    const GLuint reference = CompileByHand(GL_VERTEX_SHADER, Block("Helpers").sourceCode);
    ASSERT_EQ(ShaderParameter(reference, GL_COMPILE_STATUS), GL_TRUE) << ShaderLog(reference);

    ShaderCalls calls;
    GLuint shader = 1;
    EXPECT_EQ(StderrOf([&] { shader = GlShaderMgr::CompileShader("Helpers"); }),
              "GlShaderMgr::CompileShader: Cannot compile code block 'Helpers' by itself!\n");
    EXPECT_EQ(shader, 0u);
    EXPECT_EQ(Block("Helpers").shaderId, 0u);
    EXPECT_EQ(calls.created, std::vector<GLuint>{}) << "a shader was created for the code block";
    EXPECT_EQ(calls.compiled, std::vector<GLuint>{}) << "the code block was compiled";
}

TEST_F(ShaderCompile, CompileCheckOfTheCallersShaders)
{
    const GLuint good = CompileByHand(GL_FRAGMENT_SHADER, Block("Fragment").sourceCode);
    const GLuint bad = CompileByHand(GL_VERTEX_SHADER, Block("Broken").sourceCode);
    const std::string log = ShaderLog(bad);
    ASSERT_FALSE(log.empty());

    GLuint result = 0;
    EXPECT_EQ(StderrOf([&] { result = GlShaderMgr::CheckCompileStatus(good); }), "");
    EXPECT_EQ(result, good);

    result = 1;
    // Only the header and the log are expected: the check receives a bare shader name, so the line
    // naming the block, which CompileShader adds, is absent.
    EXPECT_EQ(StderrOf([&] { result = GlShaderMgr::CheckCompileStatus(bad); }),
              kCompileFailed + log + "\n");
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(glIsShader(bad)) << "the check deleted the caller's shader";
}

TEST_F(ShaderCompile, CompileCheckOfNamesThatAreNotShaders)
{
    // Created before the shader is deleted, so that the program cannot be given the freed name and
    // turn two cases into one.
    const GLuint program = LinkByHand({});
    const GLuint deleted = DeletedShader();
    const GLuint neverCreated = deleted + 1000;
    // An offset of 1000 does not by itself prove the name is unused, so the driver is asked.
    ASSERT_FALSE(glIsShader(neverCreated) || glIsProgram(neverCreated));
    ExpectAllRefused(GlShaderMgr::CheckCompileStatus, kNotAShader,
                     {{"zero", 0},
                      {"program", program},
                      {"deleted shader", deleted},
                      {"never created", neverCreated}});
}

TEST_F(ShaderCompile, LinkCheckReturnsALinkedProgram)
{
    const GLuint program = LinkByHand(
        {GlShaderMgr::CompileShader("Vertex"), GlShaderMgr::CompileShader("Fragment")});
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_TRUE) << ProgramLog(program);

    GLuint result = 0;
    EXPECT_EQ(StderrOf([&] { result = GlShaderMgr::CheckLinkStatus(program); }), "");
    EXPECT_EQ(result, program);
}

TEST_F(ShaderCompile, LinkFailurePrintsTheDriversLog)
{
    const GLuint program = LinkByHand(
        {GlShaderMgr::CompileShader("Vertex"), GlShaderMgr::CompileShader("Mismatch")});
    // Starts at the opposite of the expected value, so a query that writes nothing cannot satisfy
    // the assertion.
    GLint linked = GL_TRUE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_EQ(linked, GL_FALSE);
    // Mismatch compiles by itself; its vec3 input meets the vec4 output of Vertex only at link
    // time, so the log belongs to the program.
    const std::string log = ProgramLog(program);
    ASSERT_FALSE(log.empty());

    GLuint result = 1;
    EXPECT_EQ(StderrOf([&] { result = GlShaderMgr::CheckLinkStatus(program); }),
              kLinkFailed + log + "\n");
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(glIsProgram(program)) << "the check deleted the caller's program";
}

TEST_F(ShaderCompile, LinkFailureWithoutALogPrintsAnEmptyLine)
{
    // A program that was never linked has failed to link and has no log at all.
    const GLuint program = glCreateProgram();
    // Registered by hand because LinkByHand would link the program, and this case needs one that
    // was not.
    ownPrograms.push_back(program);
    GLint logLength = -1;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    ASSERT_EQ(logLength, 0);

    GLuint result = 1;
    // The header, an empty log and the newline after the log. The conversion to std::string is
    // needed because two character arrays cannot be added.
    EXPECT_EQ(StderrOf([&] { result = GlShaderMgr::CheckLinkStatus(program); }),
              std::string(kLinkFailed) + "\n");
    EXPECT_EQ(result, 0u);
}

TEST_F(ShaderCompile, LinkCheckOfNamesThatAreNotPrograms)
{
    // Created before the program is deleted, so that it cannot take over the freed name.
    const GLuint shader = CompileByHand(GL_VERTEX_SHADER, Block("Vertex").sourceCode);
    const GLuint deleted = glCreateProgram();
    glDeleteProgram(deleted);
    const GLuint neverCreated = deleted + 1000;
    ASSERT_FALSE(glIsShader(neverCreated) || glIsProgram(neverCreated));
    ExpectAllRefused(GlShaderMgr::CheckLinkStatus, kNotAProgram,
                     {{"zero", 0},
                      {"shader", shader},
                      {"deleted program", deleted},
                      {"never created", neverCreated}});
}

}  // namespace
