#include "platform/log.h"

#include <gtest/gtest.h>

TEST(LogSafeTest, ControlCharactersAndBadBytesAreEscaped) {
  using namespace std::string_literals;
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain text 123 'quoted'", "plain text 123 'quoted'"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"nul\0end"s, "nul\\x00end"},
      {"\x1b[31mred\x7f", "\\x1B[31mred\\x7F"},
      {"back\\slash \\n", "back\\\\slash \\\\n"}, // a literal "\n" stays told apart from a newline
      {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"}, // UTF-8 text stays readable
      {"c1 \xc2\x9b"
       "2J",
       "c1 \\u{009B}2J"},                    // a C1 control (CSI)
      {"sep \xe2\x80\xa8", "sep \\u{2028}"}, // Unicode line separator
      {"cut \xc3", "cut \\xC3"},             // a sequence cut short
      {"over \xc0\xaf", "over \\xC0\\xAF"},  // overlong '/'
      {"raw \x9b", "raw \\x9B"},             // a lone continuation byte
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(LogSafe(c.in), c.out) << c.in;
}
