// strstr on guest memory: the first match, case-sensitive, without reading past either text.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdkruntime/crt/memory_string.h>

#include "support/guest_test.h"

namespace {

using vdk::crt::Strstr;

class RuntimeCrtStrstrTest : public GuestTest {
 protected:
  static constexpr uint32_t kText = 0x82600000;
  static constexpr uint32_t kPattern = 0x82601000;
};

struct StrstrCase {
  const char* text;
  const char* pattern;
  int32_t offset;  // of the match, -1 for none
};

TEST_F(RuntimeCrtStrstrTest, FindsTheFirstMatchOrNone) {
  const StrstrCase cases[] = {
      {"-level=CASTLE$3 -w", "-level=", 0},
      {"-w -level=CASTLE", "-level=", 3},
      {"abcabc", "bc", 1},            // the first of two
      {"aaab", "aab", 1},             // a partial match restarts one character on
      {"ababac", "abac", 2},
      {"abc", "abc", 0},              // the whole text
      {"ab", "abc", -1},              // the pattern runs past the text
      {"xyz", "yzz", -1},
      {"-LEVEL=A", "-level=", -1},    // letter case counts
      {"", "a", -1},
      {"", "", 0},                    // an empty pattern matches at the start
      {"abc", "", 0},
      {"a\xE9t\xE9", "\xE9t", 1},     // bytes above 0x7F compare as they are
      {"endc", "c", 3},
  };
  for (const StrstrCase& c : cases) {
    PlantString(kText, c.text);
    PlantString(kPattern, c.pattern);
    const uint32_t expected = c.offset < 0 ? 0u : kText + static_cast<uint32_t>(c.offset);
    EXPECT_EQ(Strstr(kText, kPattern), expected) << c.text << " / " << c.pattern;
  }
}

TEST_F(RuntimeCrtStrstrTest, ReadsNothingPastTheTextsTerminator) {
  // The text ends at the last byte of committed memory: a search must stop at its terminator.
  const uint32_t end = 0x40001000;  // the page after it is not committed
  Commit(end - 0x1000, 0x1000);
  PlantString(end - 4, "abc");
  PlantString(kPattern, "cd");
  EXPECT_EQ(Strstr(end - 4, kPattern), 0u);
  PlantString(kPattern, "bc");
  EXPECT_EQ(Strstr(end - 4, kPattern), end - 3);
}

}  // namespace
