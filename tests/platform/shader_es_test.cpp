// Every renderer program must also compile as GLSL ES 3.00 (the Android build).
#include "platform/gl/GlShaders.h"
#include "support/TestScratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Composes each entry of gl::ShaderSources() for both dialects: the ES 3.00 text goes through the
// external glslangValidator, while the desktop text only has its version line checked.
TEST(ShadersEs300, EveryProgramValidatesWithGlslang) {
  if (std::system("command -v glslangValidator >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "glslangValidator missing";
  const auto& dir = testsupport::TestScratchDir();
  ASSERT_FALSE(gl::ShaderSources().empty());
  for (const auto& s : gl::ShaderSources()) {
    for (bool fragment : {false, true}) {
      const auto file = dir / (std::string(s.name) + (fragment ? ".frag" : ".vert"));
      // The temporary stream closes at the end of this statement, so the text is on disk before
      // the validator opens it.
      std::ofstream(file) << gl::ComposeShader(fragment ? s.fragment : s.vertex, gl::ShaderDialect::Es300,
                                               fragment);
      const std::string cmd =
          "glslangValidator " + file.string() + " > " + (dir / "out.txt").string() + " 2>&1";
      EXPECT_EQ(std::system(cmd.c_str()), 0)
          << s.name << (fragment ? " fragment" : " vertex") << ": " << std::ifstream(dir / "out.txt").rdbuf();
    }
  }
}

TEST(ShadersEs300, DesktopSourcesUseVersion330Core) {
  for (const auto& s : gl::ShaderSources()) {
    const std::string text = gl::ComposeShader(s.vertex, gl::ShaderDialect::Desktop330, false);
    // rfind from position 0 can only match at the very start, which makes this a prefix test.
    EXPECT_EQ(text.rfind("#version 330 core\n", 0), 0u) << s.name;
  }
}
