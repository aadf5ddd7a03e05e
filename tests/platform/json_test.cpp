// Plain records to JSON and back.
#include "platform/json.h"

#include <gtest/gtest.h>

namespace {

struct Part {
  std::string name;
  int price = 0;
  bool owned = false;
  // Each call pairs a JSON key with its member, and the order of the calls is the key order of the
  // written text.
  template <class V> void Visit(V& v) {
    v("name", name);
    v("price", price);
    v("owned", owned);
  }
};

struct Outfit {
  int index = -1;
  float scale = 1.5f;
  std::vector<Part> parts;
  std::vector<int> order;
  template <class V> void Visit(V& v) {
    v("index", index);
    v("scale", scale);
    v("parts", parts);
    v("order", order);
  }
};

TEST(Json, WritesCompactTextInDeclarationOrderAndRoundTrips) {
  Outfit o;
  o.index = 2;
  o.parts = {{"hat", 30, true}, {"scarf", 50, false}};
  o.order = {2, 0, 1};
  const std::string text = json::Write(o);
  // scale was never set, so its default 1.5 appears; it is exact in binary and prints short.
  EXPECT_EQ(text, R"({"index":2,"scale":1.5,"parts":[{"name":"hat","price":30,"owned":true},)"
                  R"({"name":"scarf","price":50,"owned":false}],"order":[2,0,1]})");
  Outfit back;
  ASSERT_TRUE(json::Read(text, back));
  // Outfit has no operator==, so the copy is compared by writing it again.
  EXPECT_EQ(json::Write(back), text);
}

TEST(Json, ReadingIgnoresUnknownKeysAndKeepsMissingOnes) {
  Outfit o;
  // The nested "extra" stands before "index", so index becomes 4 only if the whole unknown value
  // is skipped.
  ASSERT_TRUE(json::Read(R"({"order":[1],"extra":{"deep":[1,2]},"index":4})", o));
  EXPECT_EQ(o.index, 4);
  EXPECT_EQ(o.scale, 1.5f);
  EXPECT_EQ(o.order, std::vector<int>{1});
}

TEST(Json, MalformedTextIsReportedAndLeavesTheRecord) {
  const char* bad[] = {
      "",                                  // empty
      R"({"index":2,"parts":[)",           // truncated
      R"({"index":"two"})",                // wrong type
      R"({"parts":[{"price":1.5}]})",      // float where an int belongs
      R"({"index":99999999999})",          // out of int range
      R"({"index":18446744073709551615})", // out of range, not -1 by wrapping
      R"([1,2,3])",                        // not an object
      R"({"parts":{"name":"hat"}})",       // object where a list belongs
      "\xff\xfe garbage",                  // not text
  };
  for (const char* text : bad) {
    Outfit o;
    // 7 is neither the default -1 nor the 2 in the truncated text, so a reader that stored members
    // as it went would be caught.
    o.index = 7;
    EXPECT_FALSE(json::Read(text, o)) << text;
    EXPECT_EQ(o.index, 7) << text;
    // The price 1.5 fails inside a list element, and even that half-read Part must not remain.
    EXPECT_TRUE(o.parts.empty()) << text;
  }
}

} // namespace
