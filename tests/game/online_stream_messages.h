// OnlineStreamTest: an online test with one message stream at a fixed place, built holding given
// bytes and read back: its whole content, the bytes a reader has not taken and its error flag.
// Literal offsets of a message stream: error flag +0, buffer +4 (its bytes +8, size +12), read
// position +8.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "online/serialisation/message_stream.h"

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
};
