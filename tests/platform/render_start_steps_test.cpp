// The window's start in steps, in a real GL context (Xvfb + Mesa): the programs' compiles
// are asked for with the context and their results taken later, so a page's GPU process
// compiles them while the session is made; what failed is still said, stage by stage.
#include "app/desktop/Session.h"
#include "app/window/WindowStart.h"
#include "content/Scenes.h"
#include "match/SceneController.h"
#include "platform/engine.h"
#include "platform/gl/GlApi.h"
#include "platform/gl/GlResources.h"
#include "platform/gl/GlShaders.h"
#include "platform/log.h"
#include "platform/scenes.h"
#include "platform/sdl/GameWindow.h"
#include "support/GameInWindow.h"
#include "support/TestScratch.h"
#include "support/XvfbRerun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

namespace {

bool Logged(const LogCapture& log, const std::string& part) {
  for (const auto& line : log.Lines())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPos;
out vec2 vUv;
void main() { vUv = aPos.xy; gl_Position = vec4(aPos, 1.0); }
)";
constexpr const char* kFragment = R"(
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = vec4(vUv, 0.0, 1.0); }
)";

// The programs begun together are the ones the renderers ask for, each compiled once, and
// a driver that tells when they are done says so in a stated time.
TEST(RenderStartSteps, ProgramsBegunTogetherAreTakenByName) {
  if (testsupport::RanUnderXvfb()) return;
  sdl::GameWindow window;
  ASSERT_TRUE(testsupport::OpenWindow(window, /*hidden=*/true));

  gl::GlResources resources;
  resources.BeginPrograms();
  resources.BeginPrograms(); // asked again: nothing more is made
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!resources.ProgramsReady() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(resources.ProgramsReady()) << "the driver still compiles after 20 s";
  EXPECT_EQ(resources.counts().programsMade, 0) << "nothing is taken before it is asked for";
  for (const gl::ShaderSource& source : gl::ShaderSources()) {
    const unsigned program = resources.Program(source.name);
    ASSERT_NE(program, 0u) << source.name;
    EXPECT_EQ(resources.Program(source.name), program) << source.name;
    // The program is the one its name says: its own uniforms are there.
    GLint uniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    EXPECT_GT(uniforms, 0) << source.name;
  }
  EXPECT_EQ(resources.counts().programsMade, static_cast<int>(gl::ShaderSources().size()));
  EXPECT_TRUE(resources.ProgramsReady());
}

// A failure found only when the result is taken still names the program and the stage.
TEST(RenderStartSteps, AProgramTakenLaterSaysWhatFailed) {
  if (testsupport::RanUnderXvfb()) return;
  sdl::GameWindow window;
  ASSERT_TRUE(testsupport::OpenWindow(window, /*hidden=*/true));
  struct Case {
    const char* name;
    const char* vertex;
    const char* fragment;
    const char* said; // nullptr: it links
  };
  const Case cases[] = {
      {"fine", kVertex, kFragment, nullptr},
      {"badvertex", "void main() { gl_Position = nothing; }", kFragment,
       "shader 'badvertex' (vertex) does not compile"},
      {"badfragment", kVertex, "out vec4 fragColor; void main() { fragColor = missing; }",
       "shader 'badfragment' (fragment) does not compile"},
      // Both stages compile; the fragment stage has no main.
      {"nolink", kVertex, "out vec4 fragColor; void paint() { fragColor = vec4(1.0); }",
       "program 'nolink' does not link"},
  };
  for (const Case& c : cases) {
    LogCapture log;
    gl::PendingProgram pending = gl::BeginProgram({c.name, c.vertex, c.fragment}, gl::kContextDialect);
    const unsigned program = gl::FinishProgram(pending, c.name);
    if (!c.said) {
      EXPECT_NE(program, 0u) << c.name;
      EXPECT_TRUE(log.Lines().empty()) << c.name << ": " << log.Lines().front();
      glDeleteProgram(program);
    } else {
      EXPECT_EQ(program, 0u) << c.name;
      EXPECT_TRUE(Logged(log, c.said)) << c.name;
    }
    EXPECT_EQ(pending.program, 0u) << c.name << ": what was begun is given back";
  }
}

// The session is made between the context and the renderers (their shaders compile
// meanwhile), and the start still ends with the game's first scene in the window.
TEST(RenderStartSteps, TheSessionIsMadeWhileTheShadersCompile) {
  if (testsupport::RanUnderXvfb()) return;
  const auto folder = testsupport::TestScratchDir() / "start-steps";
  std::filesystem::remove_all(folder);
  sdl::GameWindow window;
  sdl::WindowConfig config;
  config.vsync = false;
  config.hidden = true;
  int made = 0;
  bool renderersThen = true;
  AppOptions options;
  options.dataDir = folder.string();
  options.fixedDt = 1.0f / 60.0f;
  WindowStartSteps steps(
      window, config,
      [&](sdl::ToastOverlay& toasts) {
        ++made;
        renderersThen = window.ui() != nullptr;
        return MakeSession(options, 1, &toasts);
      },
      [] { return art::ArtCatalog{}; });
  int count = 0;
  while (steps.Step(std::chrono::steady_clock::duration::zero()) && count < 10000) ++count;
  WindowStart& start = steps.result();
  ASSERT_TRUE(start.windowOpen) << start.session.error;
  ASSERT_TRUE(start.session.engine) << start.session.error;
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(renderersThen) << "the session waited for the renderers";
  EXPECT_GE(count, 4) << "the context, the session, the renderers and the scene are steps of their own";
  EXPECT_NE(window.ui(), nullptr);
  EXPECT_NE(start.session.engine->scenes().GetSceneByBuildIndex(kBootstrapScene), nullptr);
  window.Detach();
  start.session.engine.reset();
  SceneController::ResetProcessFlagsForTests();
}

} // namespace
