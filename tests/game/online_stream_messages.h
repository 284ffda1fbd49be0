// OnlineStreamTest: an online test with one message stream at a fixed place, built holding given
// bytes and read back: its whole content, the bytes a reader has not taken and its error flag;
// framework strings set from and read back as host text.
// Literal offsets of a message stream: error flag +0, buffer +4 (its bytes +8, size +12), read
// position +8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"

class OnlineStreamTest : public OnlineTest {
 protected:
  static constexpr uint32_t kMessage = 0x82800000;

  // A new stream at kMessage holding `bytes`, read from its start.
  void Build(const std::vector<uint8_t>& bytes = {}) {
    ASSERT_EQ(tavo::online::serialisation::MessageStreamInit(kMessage), kMessage);
    if (!bytes.empty()) {
      ASSERT_TRUE(tavo::online::serialisation::StreamWriteHostBytes(kMessage, bytes));
    }
  }
  std::vector<uint8_t> Content() const {
    const uint32_t buffer = ReadU32(kMessage + 4);
    return ReadBytes(ReadU32(buffer + 8), ReadU32(buffer + 12));
  }
  uint32_t Unread() const { return ReadU32(ReadU32(kMessage + 4) + 12) - ReadU32(kMessage + 8); }
  uint8_t Error() const { return ReadU8(kMessage); }

  // The framework string at `string` assigned `text` (staged as a C string at kStagedText).
  void SetText(uint32_t string, const std::string& text) {
    PlantString(kStagedText, text);
    tavo::online::strings::StringAssignCStr(string, kStagedText);
  }
  // The text of the framework string at `string` (its characters word +0; "" for none).
  std::string Text(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? "" : ReadString(chars);
  }

  static constexpr uint32_t kStagedText = 0x8280F000;  // room for 4 KB of text
};
