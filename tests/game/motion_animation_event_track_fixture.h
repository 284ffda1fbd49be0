// A fixture for the event track's tests: an engine allocator double that hands out zero-filled
// blocks from a committed area, a stream assembler that plants records at the work buffer and
// sets the stream's start, cursor and end, and a log of the doubles' calls.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/guest_test.h"

class EventTrackTest : public GuestTest {
 protected:
  static constexpr uint32_t kHeap = 0x82300000;
  static constexpr uint32_t kHeapSize = 0x300000;
  static constexpr uint32_t kStream = 0x82780000;
  static constexpr uint32_t kText = 0x82790000;
  // The playback state words at their addresses.
  static constexpr uint32_t kStreamStart = 0x82876300;
  static constexpr uint32_t kCursor = 0x82876304;
  static constexpr uint32_t kEndPosition = 0x82876308;
  static constexpr uint32_t kPositionCounter = 0x8287630C;
  static constexpr uint32_t kTrackTime = 0x82876310;
  static constexpr uint32_t kListHead = 0x82876314;
  static constexpr uint32_t kIndexBase = 0x82876318;
  static constexpr uint32_t kDeferredCount = 0x8287631C;
  static constexpr uint32_t kState = 0x82876320;
  static constexpr uint32_t kCountdown = 0x82876324;
  static constexpr uint32_t kQuitFlag = 0x82876330;
  static constexpr uint32_t kNameFlag = 0x82876334;
  static constexpr uint32_t kSlotTable = 0x82BF7260;
  static constexpr uint32_t kTrackName = 0x82BF72E0;
  static constexpr uint32_t kPendingLevel = 0x82BF7300;
  static constexpr uint32_t kDeferredTable = 0x82BF7320;
  static constexpr uint32_t kStartClock = 0x82BF737C;
  static constexpr uint32_t kEngineClock = 0x82C0628C;
  static constexpr uint32_t kStreamEnd = 0x82CDDA00;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [this](uint32_t size, uint32_t second) {
      Log("alloc " + std::to_string(size) + " " + std::to_string(second));
      const uint32_t block = next_;
      if (block + size > kHeap + kHeapSize) return 0u;
      next_ += (size + 15) & ~15u;
      return block;
    });
  }

  void Log(const std::string& line) { log_.push_back(line); }

 public:
  // Appends big-endian values to the stream being assembled.
  EventTrackTest& U8(uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  EventTrackTest& U16(uint16_t v) { return U8(static_cast<uint8_t>(v >> 8)).U8(static_cast<uint8_t>(v)); }
  EventTrackTest& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  EventTrackTest& F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return U32(bits);
  }
  EventTrackTest& Fill(size_t count, uint8_t v = 0) {
    bytes_.insert(bytes_.end(), count, v);
    return *this;
  }
  uint32_t Here() const { return kStream + static_cast<uint32_t>(bytes_.size()); }

  // Plants the assembled bytes at kStream: start and cursor at its first byte, end after the
  // last (or after cut bytes fewer), playing.
  void LoadStream(uint32_t cut = 0) {
    PlantBytes(kStream, bytes_);
    PlantU32(kStreamStart, kStream);
    PlantU32(kCursor, kStream);
    PlantU32(kStreamEnd, kStream + static_cast<uint32_t>(bytes_.size()) - cut);
    PlantU16(kState, 2);
  }

  uint32_t next_ = kHeap;
  std::vector<uint8_t> bytes_;
  std::vector<std::string> log_;
};
