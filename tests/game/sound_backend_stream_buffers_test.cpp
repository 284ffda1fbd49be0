// The buffered sound stream: construction (+0 table, +4 face table, +8 source id, +12 storage,
// +16 end, +20 read, +24 write, +28 filled, +32 ended, +33 stopped, +36 lock, +40 format, +96
// source, +100 next), fills from an upstream source double, reads through the face's slot 0,
// the ring's wrap, the pump's lists, and a source that lies about what it delivered.
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_alloc_fixture.h"
#include "sound/backend/stream_buffers_api.h"

namespace {

namespace be = tavo::sound::backend;
using vdk::GuestPtr;

constexpr uint32_t kBuffers = 0x82640000;  // buffer records, 0x80 apart
constexpr uint32_t kFormat = 0x82641000;   // a 56-byte format description
constexpr uint32_t kSource = 0x82641100;   // the upstream source object and its table
constexpr uint32_t kSourceTable = 0x82641110;
constexpr uint32_t kSourceRead = 0x82100020;
constexpr uint32_t kView = 0x82641200;  // a reader's view, its end word and its data
constexpr uint32_t kEnd = 0x82641210;
constexpr uint32_t kOut = 0x82642000;
constexpr uint32_t kPendingList = 0x82C800C0;
constexpr uint32_t kActiveList = 0x82C800C4;
constexpr uint32_t kPumpLockWord = 0x8288B0DC;

class SoundStreamBuffersTest : public tavo::test::SoundAllocTest {
 protected:
  void SetUp() override {
    SoundAllocTest::SetUp();
    PlantU16(kFormat + 14, 4);  // block align
    RegisterDouble(tavo::sound::framework::kFreeSoundLock,
                   [this](uint32_t lock) { freed_locks_.push_back(lock); });
    PlantU32(kSource, kSourceTable);
    PlantU32(kSourceTable, kSourceRead);
    RegisterDouble<void(uint32_t, uint32_t, int32_t, uint32_t)>(
        kSourceRead, [this](uint32_t source, uint32_t view, int32_t id, uint32_t end_out) {
          const uint32_t data = ReadU32(view);
          const uint32_t frames = ReadU32(view + 4);
          requests_.push_back(frames);
          EXPECT_EQ(source, kSource);
          EXPECT_EQ(id, 77);
          const uint32_t give = answer_frames_ >= 0 ? static_cast<uint32_t>(answer_frames_)
                                                    : std::min(frames, frames_left_);
          // Write only what was asked: a lying source claims more than it wrote.
          const uint32_t written = std::min(give, frames);
          for (uint32_t i = 0; i < written * 4; ++i)
            PlantU8(data + i, next_byte_++);
          if (answer_frames_ < 0) frames_left_ -= give;
          PlantU32(view + 4, give);
          if (end_out != 0) PlantU32(end_out, report_end_ && frames_left_ == 0 ? 1 : 0);
        });
  }

  static uint32_t Buffer(int index) { return kBuffers + 0x80 * index; }

  uint32_t Make(int index, uint32_t frames) {
    const uint32_t buffer = be::SoundStreamBufferConstruct(
                                GuestPtr<be::SoundStreamBuffer>(Buffer(index)), kFormat, frames)
                                .address();
    be::kSoundStreamBufferSetSource(GuestPtr<be::SoundStreamBuffer>(buffer), kSource, 77);
    return buffer;
  }

  // Reads `frames` frames of block align 4 through the buffer's face; the frames delivered.
  uint32_t Read(uint32_t buffer, uint32_t frames, uint32_t end_out = kEnd) {
    PlantU32(kView, kOut);
    PlantU32(kView + 4, frames);
    PlantU32(kView + 8, kFormat);
    PlantU32(kEnd, 0xEEEEEEEE);
    const uint32_t face = buffer + 4;
    vdk::guest::CallMethod<void(uint32_t, uint32_t, int32_t, uint32_t)>(0, face, kView, 5, end_out);
    return ReadU32(kView + 4);
  }

  uint32_t Filled(uint32_t buffer) { return ReadU32(buffer + 28); }
  uint32_t Storage(uint32_t buffer) { return ReadU32(buffer + 12); }

  std::vector<uint32_t> requests_;
  std::vector<uint32_t> freed_locks_;
  uint32_t frames_left_ = 1000;
  int64_t answer_frames_ = -1;  // >= 0: the frame count claimed, whatever was asked
  bool report_end_ = false;
  uint8_t next_byte_ = 1;
};

TEST_F(SoundStreamBuffersTest, ConstructionSizesTheRingInWholeFrames) {
  PlantU32(kFormat, 0xABCD0001);
  PlantU32(kFormat + 52, 0x11223344);
  const uint32_t b = Make(0, 4);
  EXPECT_NE(ReadU32(b + 0), 0u);
  EXPECT_NE(ReadU32(b + 4), 0u);
  EXPECT_NE(ReadU32(b + 0), ReadU32(b + 4));
  EXPECT_EQ(ReadU32(b + 8), 77u);  // the source's id once set
  const uint32_t storage = Storage(b);
  ASSERT_NE(storage, 0u);
  EXPECT_EQ(ReadU32(b + 16), storage + 16);
  EXPECT_EQ(ReadU32(b + 20), storage);
  EXPECT_EQ(ReadU32(b + 24), storage);
  EXPECT_EQ(Filled(b), 0u);
  EXPECT_EQ(ReadU8(b + 32), 0);
  EXPECT_EQ(ReadU8(b + 33), 0);
  EXPECT_NE(ReadU32(b + 36), 0u);
  EXPECT_EQ(ReadU32(b + 40), 0xABCD0001u);
  EXPECT_EQ(ReadU16(b + 54), 4);
  EXPECT_EQ(ReadU32(b + 92), 0x11223344u);
  EXPECT_EQ(ReadU32(b + 96), kSource);
  EXPECT_EQ(ReadU32(b + 100), 0u);
  // The face's slot 0 reads from the buffer.
  EXPECT_EQ(ReadU32(ReadU32(b + 4)), be::kSoundStreamBufferRead.kAddress);
  EXPECT_EQ(be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0), b);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundStreamBuffersTest, ConstructionBeforeASourceLeavesIdMinusOne) {
  be::SoundStreamBufferConstruct(GuestPtr<be::SoundStreamBuffer>(Buffer(0)), kFormat, 4);
  EXPECT_EQ(ReadU32(Buffer(0) + 8), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(Buffer(0) + 96), 0u);
  be::SoundStreamBufferDestruct(GuestPtr<be::SoundStreamBuffer>(Buffer(0)));
}

TEST_F(SoundStreamBuffersTest, AReadBeyondWhatIsHeldDeliversTheRestAndReportsTheEndOnlyAtTheEnd) {
  for (bool ended : {false, true}) {
    requests_.clear();
    report_end_ = ended;
    frames_left_ = 3;
    const uint32_t b = Make(0, 4);
    ASSERT_EQ(be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b)), 1u);
    EXPECT_EQ(Filled(b), 12u);
    EXPECT_EQ(be::kSoundStreamBufferQueuedFrames(GuestPtr<be::SoundStreamBuffer>(b)), 3u);
    EXPECT_EQ(Read(b, 5), 3u);
    EXPECT_EQ(Filled(b), 0u);
    EXPECT_EQ(ReadU32(kEnd), ended ? 1u : 0u);
    be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
  }
  EXPECT_EQ(live_blocks_, 0);
}

// After the source's end the refills ask nothing more; the end is reported only once the reads
// have drained what is stored.
TEST_F(SoundStreamBuffersTest, AfterTheSourcesEndRefillsAskNothingAndTheEndWaitsForTheLastFrame) {
  report_end_ = true;
  frames_left_ = 3;
  const uint32_t b = Make(0, 4);
  be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b));
  EXPECT_EQ(ReadU8(b + 32), 1);
  EXPECT_EQ(Read(b, 2), 2u);
  EXPECT_EQ(ReadU32(kEnd), 0u);  // one frame is still stored
  requests_.clear();
  EXPECT_EQ(be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b)), 1u);
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(Read(b, 2), 1u);
  EXPECT_EQ(ReadU32(kEnd), 1u);
  be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
}

TEST_F(SoundStreamBuffersTest, AReadOfAnEmptyBufferFillsItOnTheSpot) {
  const uint32_t b = Make(0, 4);
  EXPECT_EQ(Read(b, 2), 2u);
  EXPECT_EQ(requests_, std::vector<uint32_t>{4});
  EXPECT_EQ(ReadBytes(kOut, 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(Filled(b), 8u);
  // A read of a buffer that holds frames leaves the filling to the pump.
  EXPECT_EQ(Read(b, 1), 1u);
  EXPECT_EQ(requests_, std::vector<uint32_t>{4});
  EXPECT_EQ(Filled(b), 4u);
  be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
}

TEST_F(SoundStreamBuffersTest, AFillThatReachesTheEndExactlyWrapsAndAsksForTheRest) {
  const uint32_t b = Make(0, 4);
  be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b));  // 4 frames, write at end
  EXPECT_EQ(Read(b, 3), 3u);                                        // read at frame 3
  EXPECT_EQ(ReadU32(b + 20), Storage(b) + 12);
  requests_.clear();
  be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b));  // wants 12 bytes
  // Up to the end nothing is free (the write is there): 0 frames, then 3 from the start.
  EXPECT_EQ(requests_, (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(Filled(b), 16u);
  EXPECT_EQ(ReadU32(b + 24), Storage(b) + 12);
  // The ring gives the bytes back in the order they came.
  EXPECT_EQ(Read(b, 4), 4u);
  std::vector<uint8_t> want;
  for (uint8_t v = 13; v <= 28; ++v)
    want.push_back(v);
  EXPECT_EQ(ReadBytes(kOut, 16), want);
  EXPECT_EQ(ReadU32(b + 20), Storage(b) + 12);
  // A read that ends exactly at the end of the storage leaves the read position at its start.
  be::kSoundStreamBufferReset(GuestPtr<be::SoundStreamBuffer>(b));
  be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b));
  EXPECT_EQ(Read(b, 4), 4u);
  EXPECT_EQ(ReadU32(b + 20), Storage(b));
  be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
}

TEST_F(SoundStreamBuffersTest, AFillThatStopsShortOfTheEndDoesNotWrap) {
  frames_left_ = 2;
  const uint32_t b = Make(0, 4);
  be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b));
  EXPECT_EQ(requests_, std::vector<uint32_t>{4});
  EXPECT_EQ(Filled(b), 8u);
  EXPECT_EQ(ReadU32(b + 24), Storage(b) + 8);
  be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
}

TEST_F(SoundStreamBuffersTest, AStoppedEmptyBufferDeliversNothingWithoutAskingTheSource) {
  const uint32_t b = Make(0, 4);
  be::kSoundStreamBufferStop(GuestPtr<be::SoundStreamBuffer>(b));
  EXPECT_EQ(ReadU8(b + 33), 1);
  EXPECT_EQ(Read(b, 4), 0u);
  EXPECT_TRUE(requests_.empty());
  EXPECT_EQ(ReadU32(kEnd), 0u);
  // A reset clears the stopped byte and empties the buffer.
  be::kSoundStreamBufferReset(GuestPtr<be::SoundStreamBuffer>(b));
  EXPECT_EQ(ReadU8(b + 33), 0);
  EXPECT_EQ(Read(b, 1), 1u);
  be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
}

// A source that claims more frames than it was asked for (one more, far more, a count whose
// byte size wraps at 32 bits): the write position stays inside the ring and the fill count
// never exceeds it.
TEST_F(SoundStreamBuffersTest, ASourceThatClaimsMoreFramesThanAskedIsKeptToTheRing) {
  for (const int64_t claim :
       {int64_t{5}, int64_t{1000}, int64_t{0x40000001}, int64_t{0xFFFFFFFF}}) {
    answer_frames_ = claim;
    const uint32_t b = Make(0, 4);  // the first request asks for 4 frames
    be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b));
    EXPECT_EQ(ReadU32(b + 24), ReadU32(b + 16)) << claim;
    EXPECT_EQ(Filled(b), 16u) << claim;
    EXPECT_EQ(Read(b, 1000), 4u) << claim;
    EXPECT_EQ(Filled(b), 0u) << claim;
    be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
  }
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundStreamBuffersTest, ABufferThatCannotHoldAFrameDeliversNothing) {
  struct Case {
    uint16_t block_align;
    uint32_t frames;
    bool refuse_alloc;
  };
  const Case cases[] = {
      {0, 4, false}, {4, 0x20000000, false}, {0xFFFF, 0xFFFFFFFF, false}, {4, 4, true}};
  for (const Case& c : cases) {
    PlantU16(kFormat + 14, c.block_align);
    if (c.refuse_alloc) RefuseAllocationsAfter(0);
    const uint32_t b = Make(0, c.frames);
    EXPECT_EQ(ReadU32(b + 16) - Storage(b), 0u) << c.block_align << " " << c.frames;
    EXPECT_EQ(be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b)), 1u);
    EXPECT_EQ(Read(b, 4), 0u);
    EXPECT_EQ(Filled(b), 0u);
    RefuseAllocationsAfter(-1);
    be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
  }
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundStreamBuffersTest, ThePumpPutsStartedBuffersFirstNewestFirstAndDeletesStoppedOnes) {
  be::kSoundBackEndLockCreate();
  ASSERT_NE(ReadU32(kPumpLockWord), 0u);
  // Buffers the pump may delete come from kSoundAlloc, as their owners make them.
  auto make = [this]() {
    const uint32_t block = tavo::sound::framework::kSoundAlloc(104);
    be::SoundStreamBufferConstruct(GuestPtr<be::SoundStreamBuffer>(block), kFormat, 4);
    be::kSoundStreamBufferSetSource(GuestPtr<be::SoundStreamBuffer>(block), kSource, 77);
    return block;
  };
  auto active = [this]() {
    std::vector<uint32_t> order;
    for (uint32_t x = ReadU32(kActiveList); x != 0 && order.size() < 8; x = ReadU32(x + 100))
      order.push_back(x);
    return order;
  };
  const uint32_t old = make();
  be::kSoundStreamBufferStart(GuestPtr<be::SoundStreamBuffer>(old));
  be::PumpSoundStreamBuffers();
  EXPECT_EQ(active(), std::vector<uint32_t>{old});
  EXPECT_EQ(ReadU32(kPendingList), 0u);
  const uint32_t a = make(), b = make(), c = make();
  for (uint32_t x : {a, b, c})
    be::kSoundStreamBufferStart(GuestPtr<be::SoundStreamBuffer>(x));
  EXPECT_EQ(ReadU32(kPendingList), c);
  be::PumpSoundStreamBuffers();
  EXPECT_EQ(active(), (std::vector<uint32_t>{c, b, a, old}));
  EXPECT_EQ(ReadU32(kPendingList), 0u);
  EXPECT_EQ(Filled(a), 16u);
  // Stopped buffers leave the list at the next pump and are freed with their storage.
  be::kSoundStreamBufferStop(GuestPtr<be::SoundStreamBuffer>(old));
  be::kSoundStreamBufferStop(GuestPtr<be::SoundStreamBuffer>(b));
  const int live = live_blocks_;
  be::PumpSoundStreamBuffers();
  EXPECT_EQ(active(), (std::vector<uint32_t>{c, a}));
  EXPECT_EQ(live_blocks_, live - 4);
  for (uint32_t x : {a, c})
    be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(x), 1);
  EXPECT_EQ(live_blocks_, 0);
}

// A reader's view without a format (0): the request is measured in the buffer's own frames,
// nothing is read at address 0.
TEST_F(SoundStreamBuffersTest, AViewWithoutAFormatIsMeasuredInTheBuffersFrames) {
  const uint32_t b = Make(0, 4);
  be::SoundStreamBufferRefill(GuestPtr<be::SoundStreamBuffer>(b));
  PlantU32(kView, kOut);
  PlantU32(kView + 4, 3);
  PlantU32(kView + 8, 0);
  be::kSoundStreamBufferRead(b + 4, GuestPtr<be::SoundBufferView>(kView), 0, kEnd);
  EXPECT_EQ(ReadU32(kView + 4), 3u);
  EXPECT_EQ(Filled(b), 4u);
  be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
}

// A buffer started twice before a pump links the pending list to itself: the pump's walk ends,
// and the active list holds the buffer once, ending after it.
TEST_F(SoundStreamBuffersTest, ABufferStartedTwiceDoesNotHangThePump) {
  be::kSoundBackEndLockCreate();
  const uint32_t b = Make(0, 4);
  be::kSoundStreamBufferStart(GuestPtr<be::SoundStreamBuffer>(b));
  be::kSoundStreamBufferStart(GuestPtr<be::SoundStreamBuffer>(b));
  EXPECT_EQ(ReadU32(b + 100), b);
  be::PumpSoundStreamBuffers();
  be::PumpSoundStreamBuffers();
  EXPECT_EQ(ReadU32(kActiveList), b);
  EXPECT_EQ(ReadU32(b + 100), 0u);
  EXPECT_EQ(ReadU32(kPendingList), 0u);
  PlantU32(kActiveList, 0);
  be::kSoundStreamBufferDelete(GuestPtr<be::SoundStreamBuffer>(b), 0);
}

TEST_F(SoundStreamBuffersTest, ThePumpLockIsFreedOnlyWhenThereIsOne) {
  be::kSoundBackEndLockDestroy();  // none: nothing freed
  EXPECT_TRUE(freed_locks_.empty());
  be::kSoundBackEndLockCreate();
  const uint32_t lock = ReadU32(kPumpLockWord);
  EXPECT_NE(lock, 0u);
  be::kSoundBackEndLockDestroy();
  EXPECT_EQ(freed_locks_, std::vector<uint32_t>{lock});
  EXPECT_EQ(ReadU32(kPumpLockWord), lock);  // the word keeps its value
}

}  // namespace
