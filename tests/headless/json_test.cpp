// The JSON pieces of the dumps: the game's CP437 texts become Unicode JSON strings, numbers read back.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/host/json.h"

namespace zelmor {
namespace {

TEST(Json, TextsInCodePage437BecomeUnicodeStrings) {
  const struct {
    std::string cp437;
    const char* json;
  } cases[] = {
      {"bob", R"("bob")"},
      {"say \"hi\" \\o/", R"("say \"hi\" \\o/")"},
      {"J\x81rgen", "\"J\xC3\xBCrgen\""},              // 81h is u-umlaut
      {std::string("\x01\xDB\x00", 3), "\"\xE2\x98\xBA\xE2\x96\x88 \""},  // smiling face, full block, 0 shows blank
      {"", R"("")"},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.cp437), c.json) << c.cp437;
}

TEST(Json, NumbersAreShortestExactAndNeverInvalid) {
  EXPECT_EQ(JsonNumber(1230), "1230");
  EXPECT_EQ(JsonNumber(-0.0), "0");
  EXPECT_EQ(JsonNumber(0.1), "0.1");
  EXPECT_EQ(JsonNumber(65.5), "65.5");
  EXPECT_EQ(JsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
  EXPECT_EQ(JsonNumber(std::numeric_limits<double>::infinity()), "null");
}

}  // namespace
}  // namespace zelmor
