// OnlineLinkQueueTest: a framework test with a queue item planted for the link simulation queues
// (a 100-byte pooled buffer of capacity 1,024 and a zeroed 32-byte address) and a link-conditions
// block the case fills: three words the queues do not read, then bit rate, latency, jitter and
// loss from +12.
#pragma once

#include <cstdint>

#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"

class OnlineLinkQueueTest : public OnlineTest {
 protected:
  static constexpr uint32_t kQueue = 0x82600000;
  static constexpr uint32_t kConditions = 0x82600040;  // 28 bytes
  static constexpr uint32_t kItem = 0x82600080;        // buffer, then 32 address bytes
  static constexpr uint32_t kBuffer = 0x82600100;
  static constexpr uint32_t kData = 0x82601000;

  void SetUp() override {
    OnlineTest::SetUp();
    PlantPooledBuffer(kBuffer, kData, 100, 1024);
    PlantU32(kItem, kBuffer);
    PlantU16(kItem + 4, 2);
    for (uint32_t b = 6; b < 36; b += 2)
      PlantU16(kItem + b, 0);
  }
  void PlantConditions(uint32_t bit_rate, int32_t latency, uint32_t jitter, float loss) {
    for (uint32_t b = 0; b < 12; b += 4)
      PlantU32(kConditions + b, 0);
    PlantU32(kConditions + 12, bit_rate);
    PlantU32(kConditions + 16, static_cast<uint32_t>(latency));
    PlantU32(kConditions + 20, jitter);
    PlantFloat(kConditions + 24, loss);
  }
  uint32_t References() { return ReadU32(kBuffer + 4); }
};
