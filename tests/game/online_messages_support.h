// Shared helpers of the message tests: pooled buffers of the pools at a test's own addresses
// (their first reference is the test's and is never dropped, so the object itself is never given
// back), their bytes, and call messages built at literal addresses.
#pragma once

#include <cstdint>
#include <vector>

#include "game/online_fixture.h"
#include "online/shared_objects/buffers/pooled_buffer.h"

class OnlineMessagesTest : public OnlineTest {
 protected:
  using Bytes = std::vector<uint8_t>;

  // Call message offsets: error, buffer, position, result {code, location, line}, tag, words.
  static constexpr uint32_t kError = 0, kBuffer = 4, kPosition = 8, kResultCode = 12,
                            kResultLine = 20, kTag = 24, kWords = 32;
  // Pooled buffer offsets: table, count, data, size, capacity.
  static constexpr uint32_t kCount = 4, kData = 8, kSize = 12, kCapacity = 16;
  // Where the helpers stage bytes before they are written.
  static constexpr uint32_t kStaging = 0x82B00000;

  void MakeBuffer(uint32_t buffer, const Bytes& bytes, uint32_t capacity = 1024) {
    tavo::online::shared_objects::PooledBufferCreate(buffer, capacity);
    Append(buffer, bytes);
  }
  void Append(uint32_t buffer, const Bytes& bytes) {
    if (bytes.empty()) return;
    PlantBytes(kStaging, bytes);
    ASSERT_EQ(tavo::online::shared_objects::PooledBufferWrite(
                  buffer, kStaging, static_cast<uint32_t>(bytes.size()),
                  tavo::online::shared_objects::kPooledBufferAppend),
              1u);
  }
  Bytes Contents(uint32_t buffer) const {
    return ReadBytes(ReadU32(buffer + kData), ReadU32(buffer + kSize));
  }
  uint32_t BufferOf(uint32_t stream) const { return ReadU32(stream + kBuffer); }
};
