// The text context's initialiser through its guest entry, and the character search its +24 word
// names, called through the function table as the text operation calls it.
//   InitTextContext 0x822513D8: 64 bytes, every word 0 but +4 = 0x82251330 and +24 = strchr.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/call.h>
#include <vdk/guest/registry.h>

#include "script/typed_values/text_context_api.h"
#include "support/guest_test.h"

namespace {

namespace values = tavo::script::typed_values;

constexpr uint32_t kContext = 0x82A10000;
constexpr uint32_t kText = 0x82A10100;

class TextContextTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    Commit(kContext, 0x1000);
  }
  std::vector<uint32_t> Words(uint32_t address, uint32_t count) const {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < count; ++i) out.push_back(ReadU32(address + 4 * i));
    return out;
  }
};

// Whatever the block held, the 64 bytes are the context afterwards and the bytes around it stay.
TEST_F(TextContextTest, FillsTheSixteenWords) {
  for (uint32_t i = 0; i < 72; ++i) PlantU8(kContext - 4 + i, 0xA5);
  values::kInitTextContext(kContext);
  std::vector<uint32_t> expected(16, 0);
  expected[1] = 0x82251330;
  expected[6] = ReadU32(kContext + 24);
  EXPECT_EQ(Words(kContext, 16), expected);
  EXPECT_NE(expected[6], 0u);
  EXPECT_EQ(ReadU32(kContext - 4), 0xA5A5A5A5u);
  EXPECT_EQ(ReadU32(kContext + 64), 0xA5A5A5A5u);
}

// The +24 word is a guest entry with strchr's behaviour: the first occurrence of the low byte,
// the terminator itself for 0, and 0 when the character is not there.
TEST_F(TextContextTest, TheCharacterSearchIsStrchr) {
  values::kInitTextContext(kContext);
  const uint32_t search = ReadU32(kContext + 24);
  ASSERT_NE(vdk::guest::Registry::Global().Find(search), nullptr);
  PlantString(kText, "a/b:c/");
  const struct {
    int32_t character;
    uint32_t expected;
  } cases[] = {
      {'/', kText + 1}, {':', kText + 3}, {'a', kText}, {0, kText + 6},
      {'z', 0},         {0x100 + '/', kText + 1},  // only the low byte counts
  };
  for (const auto& c : cases) {
    EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, int32_t)>(search, kText, c.character)),
              c.expected)
        << c.character;
  }
  PlantU8(kText, 0);
  EXPECT_EQ((vdk::guest::Call<uint32_t(uint32_t, int32_t)>(search, kText, '/')), 0u)
      << "an empty text holds nothing but its terminator";
}

}  // namespace
