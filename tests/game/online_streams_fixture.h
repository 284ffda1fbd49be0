// Message streams planted at a test's own addresses: a 12-byte cursor {error flag, buffer,
// position} over a planted pooled buffer whose storage lies in the image region, with helpers to
// read back the bytes on the wire.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "game/online_fixture.h"
#include "game/online_pooled_buffer.h"
#include "online/serialisation/streams/message_stream.h"

class OnlineStreamsTest : public OnlineTest {
 protected:
  using Bytes = std::vector<uint8_t>;

  static constexpr uint32_t kStream = 0x82600000;
  static constexpr uint32_t kBuffer = 0x82600010;
  static constexpr uint32_t kOtherStream = 0x82600040;
  static constexpr uint32_t kOtherBuffer = 0x82600050;
  static constexpr uint32_t kData = 0x82610000;       // 4 KB of storage
  static constexpr uint32_t kOtherData = 0x82620000;  // 4 KB of storage
  static constexpr uint32_t kValue = 0x82630000;      // values written from / read into
  static constexpr uint32_t kCapacity = 0x1000;

  // Cursor fields.
  static constexpr uint32_t kError = 0, kBufferField = 4, kPosition = 8;

  void PlantStream(uint32_t stream, uint32_t buffer, uint32_t position = 0, uint8_t error = 0) {
    PlantU8(stream + kError, error);
    PlantU8(stream + 1, 0);
    PlantU16(stream + 2, 0);
    PlantU32(stream + kBufferField, buffer);
    PlantU32(stream + kPosition, position);
  }
  // The test's stream over its buffer holding `bytes` (capacity 4 KB), positioned at `position`.
  void PlantWire(std::span<const uint8_t> bytes, uint32_t position = 0, uint8_t error = 0) {
    PlantPooledBuffer(kBuffer, kData, static_cast<uint32_t>(bytes.size()), kCapacity, bytes);
    PlantStream(kStream, kBuffer, position, error);
  }
  void PlantWire(std::initializer_list<uint8_t> bytes, uint32_t position = 0, uint8_t error = 0) {
    PlantWire(std::span(bytes.begin(), bytes.size()), position, error);
  }

  uint32_t Size(uint32_t buffer = kBuffer) const { return ReadU32(buffer + kPooledBufferSize); }
  uint32_t Capacity(uint32_t buffer = kBuffer) const {
    return ReadU32(buffer + kPooledBufferCapacity);
  }
  uint32_t Data(uint32_t buffer = kBuffer) const { return ReadU32(buffer + kPooledBufferData); }
  // The buffer's bytes up to its size.
  Bytes Wire(uint32_t buffer = kBuffer) const { return ReadBytes(Data(buffer), Size(buffer)); }
  uint8_t Error(uint32_t stream = kStream) const { return ReadU8(stream + kError); }
  uint32_t Position(uint32_t stream = kStream) const { return ReadU32(stream + kPosition); }

  // The test's stream with a buffer of its own from the pools (storage that grows), for writers;
  // the buffer is released when the case ends.
  void NewStream() {
    tavo::online::serialisation::MessageStreamInit(kStream);
    owned_buffers_.push_back(ReadU32(kStream + kBufferField));
  }
  // The bytes written to the test's stream.
  Bytes Written() const { return Wire(ReadU32(kStream + kBufferField)); }
  void TearDown() override {
    for (uint32_t buffer : owned_buffers_)
      tavo::online::shared_objects::PooledBufferDeletingDestroy(buffer, 1);
    owned_buffers_.clear();
    OnlineTest::TearDown();
  }

  // Buffers the case made that go when it ends.
  std::vector<uint32_t> owned_buffers_;
};
