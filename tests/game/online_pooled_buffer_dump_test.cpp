// The hexadecimal dump of a byte run and of a held buffer: eight bytes a line, the held buffer's
// size cut to its capacity first.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_pooled_buffer.h"
#include "online/shared_objects/buffers/hex_dump.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

constexpr uint32_t kText = 0x82680080;    // a FrameworkString record
constexpr uint32_t kHolder = 0x82680090;  // {word, buffer}
// Byte i holds the low eight bits of i, so a dumped value tells its own offset modulo 256. The
// range starts past the base fixture's pattern and read destinations.
constexpr uint32_t kBytes = 0x82684000;

class OnlinePooledBufferDumpTest : public OnlinePooledBufferTest {
 protected:
  void SetUp() override {
    OnlinePooledBufferTest::SetUp();
    str::StringInitEmpty(kText);
    for (uint32_t i = 0; i < 0x800; ++i)
      PlantU8(kBytes + i, static_cast<uint8_t>(i));
  }
  void TearDown() override {
    // The string goes first, while the hooks and pools set up before it are still in place.
    str::StringDestroy(kText);
    OnlinePooledBufferTest::TearDown();
  }
  std::string Text() {
    const uint32_t chars = ReadU32(kText);
    return chars == 0 ? std::string() : ReadString(chars, 8192);
  }
};

TEST_F(OnlinePooledBufferDumpTest, BytesAreDumpedEightALine) {
  struct Case {
    uint32_t data, length;
    std::string text;
  };
  // The cases share one string record, so each text must replace the one before it. A full line
  // ends in a single newline: 8 bytes give one line, 10 give a line of 8 and one of 2.
  const Case cases[] = {
      {kBytes, 10, "00 01 02 03 04 05 06 07\n08 09\n"},
      {kBytes + 0xF8, 8, "F8 F9 FA FB FC FD FE FF\n"},
      {kBytes + 0xAB, 1, "AB\n"},
      {kBytes, 0, ""},
      {0, 4, ""},
      {kPbForeign, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(so::HexDumpBytes(kText, c.data, c.length), kText);
    EXPECT_EQ(Text(), c.text);
  }
}

TEST_F(OnlinePooledBufferDumpTest, AHeldBufferIsDumpedUpToItsSizeCutToItsCapacity) {
  // The size claims 2000 bytes but the capacity allows 500: 62 full lines and 4 bytes over. Each
  // byte takes three characters, two digits and a space or newline, so the text has 1500. The cut
  // size is also stored back in the record.
  PlantPooledBuffer(kPbBuffer, kBytes, 2000, 500);
  PlantU32(kHolder + 4, kPbBuffer);
  EXPECT_EQ(so::DumpHeldBuffer(kHolder, kText), kText);
  EXPECT_EQ(Size(), 500u);
  const std::string text = Text();
  EXPECT_EQ(text.size(), 500u * 3);
  EXPECT_EQ(text.substr(0, 24), "00 01 02 03 04 05 06 07\n");
  EXPECT_EQ(text.substr(text.size() - 12), "F0 F1 F2 F3\n");  // bytes 496 to 499
  // A zero buffer word must also clear the text left by the dump above.
  PlantU32(kHolder + 4, 0);
  so::DumpHeldBuffer(kHolder, kText);
  EXPECT_EQ(Text(), "");
}

}  // namespace
