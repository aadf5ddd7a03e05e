#pragma once
// The renderer's GLSL programs. Sources carry no #version line: desktop builds
// compile them as "#version 330 core", the Android build as "#version 300 es", so
// every body sticks to the common subset (explicit attribute locations, one
// fragment output, precision qualifiers).
#include <string>
#include <string_view>
#include <vector>

namespace gl {

enum class ShaderDialect { Desktop330, Es300 };
// The dialect of the context this build draws with.
#ifdef __EMSCRIPTEN__
constexpr ShaderDialect kContextDialect = ShaderDialect::Es300;
#else
constexpr ShaderDialect kContextDialect = ShaderDialect::Desktop330;
#endif

struct ShaderSource {
  const char* name;
  const char* vertex;
  const char* fragment;
};

// Every program the renderer uses.
const std::vector<ShaderSource>& ShaderSources();
const ShaderSource& FindShader(std::string_view name);

// A whole stage's source, with the version line and defaults of the dialect.
std::string ComposeShader(const char* body, ShaderDialect dialect, bool fragment);

// A program whose compile and link have been asked for but not waited on: the driver
// (in a browser, its GPU process) gets on with them while the caller does other work,
// until FinishProgram asks for the result.
struct PendingProgram {
  unsigned program = 0;
  unsigned vertex = 0;
  unsigned fragment = 0;
};
PendingProgram BeginProgram(const ShaderSource& source, ShaderDialect dialect);
// Waits for the link and takes its result: the program, or 0 (and a log line naming the
// program and the stage that failed). The shaders are freed either way.
unsigned FinishProgram(PendingProgram& pending, const char* name);

// Compiles and links a program; 0 (and a log line naming the program) on failure.
unsigned CompileProgram(const ShaderSource& source, ShaderDialect dialect);

} // namespace gl
