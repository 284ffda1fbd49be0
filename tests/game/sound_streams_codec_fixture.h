// Shared fixture of the stream codec tests: a stream planted in guest memory whose slots are test
// doubles over a host byte buffer (reads can be cut short at any byte), the sound allocator on the
// checking heap (it can be told to refuse), the shared empty string buffer and the serial
// configuration's two settings.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "sound/framework/tree/ordered_containers_records.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/streams/streams_api.h"
#include "support/guest_test.h"

namespace tavo::sound::streams::test {

using Bytes = std::vector<uint8_t>;

// The planted stream: the complete object, its two tables, the offset table whose second word
// (12) puts the base part at +16, and the base part's table.
inline constexpr uint32_t kStream = 0x82C01800;
inline constexpr uint32_t kBasePart = kStream + 16;
inline constexpr uint32_t kPrimaryTable = 0x82C01820;
inline constexpr uint32_t kOffsetTable = 0x82C01830;
inline constexpr uint32_t kBaseTable = 0x82C01840;
// The doubles' code addresses.
inline constexpr uint32_t kWriteSlot = 0x82832000;
inline constexpr uint32_t kReadSlot = 0x82832004;
inline constexpr uint32_t kDeleteSlot = 0x82832008;
inline constexpr uint32_t kTellSlot = 0x8283200C;
inline constexpr uint32_t kSeekSlot = 0x82832010;
// The shared empty buffer (a zero byte) and the word that points at it.
inline constexpr uint32_t kEmptyBuffer = 0x82C01850;
inline constexpr uint32_t kEmptyWord = 0x82837578;
// The serial configuration: its guard word (bit 0: built) and the two settings.
inline constexpr uint32_t kConfig = 0x82887E8C;
inline constexpr uint32_t kConfigGuard = 0x82887EAC;
inline constexpr uint32_t kModeWord = kConfig + 24;
inline constexpr uint32_t kSwapFlag = kConfig + 28;
// Guest scratch cells for the tests (32 bytes).
inline constexpr uint32_t kCell = 0x82C01860;

// Guest words and floats of the current guest memory, for table cases that run outside the
// fixture's members.
inline void SetWord(uint32_t address, uint32_t value) {
  vdk::guest::At<vdk::be_u32>(address) = value;
}
inline uint32_t Word(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

class StreamCodecTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    StartCheckingHeaps(16);
    InstallRegisteredFunctions();
    PlantU32(kStream, kPrimaryTable);
    PlantU32(kStream + 4, kOffsetTable);
    PlantU32(kOffsetTable + 4, 12);
    PlantU32(kBasePart, kBaseTable);
    PlantU32(kPrimaryTable, kWriteSlot);
    PlantU32(kPrimaryTable + 4, kReadSlot);
    PlantU32(kBaseTable, kDeleteSlot);
    PlantU32(kBaseTable + 4, kTellSlot);
    PlantU32(kBaseTable + 8, kSeekSlot);
    PlantU8(kEmptyBuffer, 0);
    PlantU32(kEmptyWord, kEmptyBuffer);
    PlantU32(kConfigGuard, 1);
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kWriteSlot, [this](uint32_t stream, uint32_t source, uint32_t size, uint32_t count) {
          EXPECT_EQ(stream, kStream);
          const Bytes bytes = ReadBytes(source, size * count);
          written_.insert(written_.end(), bytes.begin(), bytes.end());
          return count;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kReadSlot, [this](uint32_t stream, uint32_t destination, uint32_t size, uint32_t count) {
          EXPECT_EQ(stream, kStream);
          ++reads_;
          const uint32_t limit = std::min<uint32_t>(cut_, static_cast<uint32_t>(data_.size()));
          const uint32_t total = size * count;
          if (size == 0 || total == 0) return 0u;
          const uint32_t whole = std::min<uint32_t>(total, (limit - position_) / size * size);
          if (whole != 0) PlantBytes(destination, {data_.data() + position_, whole});
          position_ += whole;
          return whole / size;
        });
    RegisterDouble<int32_t(uint32_t)>(kTellSlot, [this](uint32_t base_part) {
      EXPECT_EQ(base_part, kBasePart);
      return static_cast<int32_t>(position_);
    });
    RegisterDouble<int32_t(uint32_t, int32_t, uint32_t)>(
        kSeekSlot, [this](uint32_t base_part, int32_t offset, uint32_t origin) {
          EXPECT_EQ(base_part, kBasePart);
          const int64_t size = static_cast<int64_t>(data_.size());
          const int64_t from = origin == 0 ? 0 : origin == 1 ? size : position_;
          const int64_t target = from + offset;
          if (origin <= 2 && target >= 0 && target <= size)
            position_ = static_cast<uint32_t>(target);
          return static_cast<int32_t>(position_);
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDeleteSlot,
                                                 [this](uint32_t base_part, uint32_t flags) {
                                                   EXPECT_EQ(base_part, kBasePart);
                                                   deleted_flags_.push_back(flags);
                                                   return kStream;
                                                 });
    RegisterDouble(framework::kSoundAlloc, [this](uint32_t size) -> uint32_t {
      ++allocations_;
      if (refuse_allocations_) return 0;
      const uint32_t block = vdk::crt::Malloc(size);
      if (block != 0) ++live_blocks_;
      return block;
    });
    RegisterDouble(framework::kSoundFree, [this](uint32_t block) {
      if (block == 0) return;
      --live_blocks_;
      vdk::crt::Free(block);
    });
  }

  void TearDown() override {
    ClearStreamFailure(kStream);
    // The first node removal of any tree makes the one tree lock, which then lives for the
    // process: give it back so that the count below sees only the test's own blocks.
    if (const uint32_t lock = *framework::kSoundTreeLockWord; lock != 0) {
      framework::kFreeSoundLock(lock);
      *framework::kSoundTreeLockWord = 0;
    }
    EXPECT_EQ(live_blocks_, 0) << "a sound block was not freed";
    StopCheckingHeaps();
    GuestTest::TearDown();
  }

  // The stream's bytes from the start, every read delivering at most up to `cut` bytes.
  void SetStreamBytes(Bytes bytes, uint32_t cut = 0xFFFFFFFF) {
    data_ = std::move(bytes);
    position_ = 0;
    cut_ = cut;
  }
  void SetSettings(int32_t mode_word, uint8_t swap_flag) {
    PlantU32(kModeWord, static_cast<uint32_t>(mode_word));
    PlantU8(kSwapFlag, swap_flag);
  }
  // A text of the stream allocator, as a SoundString's buffer (freed by the code under test).
  uint32_t AllocText(const std::string& text) {
    const uint32_t block = framework::kSoundAlloc(static_cast<uint32_t>(text.size() + 1));
    PlantString(block, text);
    return block;
  }
  Bytes TakeWritten() { return std::exchange(written_, {}); }

  Bytes data_;
  uint32_t position_ = 0;
  uint32_t cut_ = 0xFFFFFFFF;
  Bytes written_;
  int reads_ = 0;
  std::vector<uint32_t> deleted_flags_;
  int allocations_ = 0;
  int live_blocks_ = 0;
  bool refuse_allocations_ = false;
};

}  // namespace tavo::sound::streams::test
