// The wave buffer: construction, the holder count (also under threads), teardown, the format
// info, the data block and the reusable voices.
#include <thread>
#include <vector>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/sound_backend_buffers_fixture.h"
#include "support/log_capture.h"

namespace tavo::sound::backend {
namespace {

using SoundBackendWaveBufferTest = tavo::test::SoundBackendBuffersTest;

constexpr uint32_t kBuffer = 0x82630000;  // 32 bytes of guest data for unit cases
constexpr uint32_t kInfo = 0x82630100;

bool PhysicalLive(uint32_t block) {
  return vdk::heap::PhysicalHeap()->IsLive(block);
}

// The word at +16 packs two values: the size shifted left by one, and the loop flag in bit 0. A
// size of 0x1000 with looping on is stored as 0x2001, and both size getters shift it back to
// 0x1000.
TEST_F(SoundBackendWaveBufferTest, ConstructionKeepsTheSizeShiftedWithTheLoopBit) {
  // Filling with 0xEE first means a field that reads as 0 later was written by the constructor and
  // was not zero already.
  PlantBytes(kBuffer, std::vector<uint8_t>(32, 0xEE));
  EXPECT_EQ(kSoundWaveBufferConstruct(kBuffer, 0x82640000, 0x1000, kDesc, 2), kBuffer);
  EXPECT_EQ(ReadU32(kBuffer + 0), 0u);  // start mode
  EXPECT_EQ(ReadU32(kBuffer + 4), 0u);
  EXPECT_EQ(ReadU32(kBuffer + 8), 0u);  // one holder
  EXPECT_EQ(ReadU32(kBuffer + 12), 0x82640000u);
  EXPECT_EQ(ReadU32(kBuffer + 16), 0x2001u);
  EXPECT_EQ(ReadU8(kBuffer + 20), 0u);
  EXPECT_EQ(ReadU32(kBuffer + 24), kFormat);
  EXPECT_EQ(ReadU32(kBuffer + 28), 0u);
  EXPECT_EQ(lookups_, (std::vector<Pair>{{kBuffer, kDesc}}));
  EXPECT_EQ(kSoundWaveBufferGetSize(kBuffer), 0x1000u);
  EXPECT_EQ(kSoundWaveBufferByteSize(kBuffer), 0x1000u);
  EXPECT_EQ(SoundWaveIsLooping(vdk::GuestPtr<SoundWaveBuffer>(kBuffer)), 1u);
  EXPECT_EQ(SoundWaveGetFormat(vdk::GuestPtr<SoundWaveBuffer>(kBuffer)), kFormat);
}

TEST_F(SoundBackendWaveBufferTest, TheLoopAndFlagSettersTouchOnlyTheirBits) {
  kSoundWaveBufferConstruct(kBuffer, 0, 0x1000, kDesc, 1);
  kSoundWaveBufferSetLoop(kBuffer, 0);
  EXPECT_EQ(ReadU32(kBuffer + 16), 0x2000u);
  // 0x80 has bit 0 clear, yet the loop bit ends up set. The argument is tested for being non-zero,
  // not masked into the word.
  kSoundWaveBufferSetLoop(kBuffer, 0x80);
  EXPECT_EQ(ReadU32(kBuffer + 16), 0x2001u);
  kSoundWaveBufferSetFlag(kBuffer, 7);
  EXPECT_EQ(ReadU8(kBuffer + 20), 7u);
  EXPECT_EQ(kSoundWaveBufferGetFlag(kBuffer), 7u);
  EXPECT_EQ(ReadU32(kBuffer + 16), 0x2001u);
}

// The loop bit leaves 31 bits for the size. Shifting 0x80000000 left by one would lose its top
// bit, so such sizes are stored as 0 and the data getter then returns 0 without storing a block.
TEST_F(SoundBackendWaveBufferTest, ASizeOfTwoToThe31OrMoreIsRefusedAndTheWaveHasNoData) {
  const tavo::test::LogCapture log;
  for (const uint32_t size : {0x80000000u, 0xFFFFFFFFu}) {
    kSoundWaveBufferConstruct(kBuffer, 0, size, kDesc, 1);
    EXPECT_EQ(ReadU32(kBuffer + 16), 1u) << size;  // no size, the loop bit kept
    EXPECT_EQ(kSoundWaveBufferGetData(kBuffer), 0u) << size;
    EXPECT_EQ(ReadU32(kBuffer + 12), 0u) << size;
  }
  kSoundWaveBufferConstruct(kBuffer, 0, 0x7FFFFFFF, kDesc, 0);  // the largest size kept
  EXPECT_EQ(ReadU32(kBuffer + 16), 0xFFFFFFFEu);
  // Accepts zero lines as well as one, so the check still holds if the message was already logged
  // earlier in the same process.
  EXPECT_LE(CountLines(log, "2^31"), 1u);  // never repeated
}

// The first request for the data allocates the block and stores its address at +12. Later requests
// return that same block.
TEST_F(SoundBackendWaveBufferTest, TheDataBlockIsAllocatedAndZeroedOnce) {
  kSoundWaveBufferConstruct(kBuffer, 0, 0x3000, kDesc, 0);
  const uint32_t block = kSoundWaveBufferGetData(kBuffer);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(block % 0x800, 0u);
  EXPECT_TRUE(PhysicalLive(block));
  EXPECT_EQ(ReadU32(kBuffer + 12), block);
  for (uint32_t at = 0; at < 0x3000; at += 0x3FC)
    EXPECT_EQ(ReadU32(block + at), 0u) << at;
  // The loop above samples one word every 1020 bytes and last reads at offset 12240, so the final
  // byte of the 12288 needs its own check.
  EXPECT_EQ(ReadU8(block + 0x2FFF), 0u);
  PlantU32(block + 16, 0xCAFEF00D);
  EXPECT_EQ(kSoundWaveBufferGetData(kBuffer), block);
  EXPECT_EQ(ReadU32(block + 16), 0xCAFEF00Du);  // not cleared again
  // Uses teardown, not release, because this record lies in fixed guest data. The last release
  // would also free the record itself, which only suits one from kSoundAlloc.
  kSoundWaveBufferTeardown(kBuffer);
  EXPECT_FALSE(PhysicalLive(block));
}

TEST_F(SoundBackendWaveBufferTest, RefusedPhysicalMemoryGivesNoDataAndIsLoggedOnce) {
  const tavo::test::LogCapture log;
  // This size is below 2^31, so the constructor keeps it and the refusal comes from the
  // allocation.
  kSoundWaveBufferConstruct(kBuffer, 0, 0x7FFFF000, kDesc, 0);  // beyond the physical heap
  EXPECT_EQ(kSoundWaveBufferGetData(kBuffer), 0u);
  // The second request fails in the same way: a refusal leaves +12 at 0, and no bad address is
  // remembered.
  EXPECT_EQ(kSoundWaveBufferGetData(kBuffer), 0u);
  EXPECT_EQ(ReadU32(kBuffer + 12), 0u);
  EXPECT_LE(CountLines(log, "no physical memory"), 1u);
}

// The word at +8 holds the number of holders minus one, so a new buffer reads 0. With two added
// holders and three releases it goes 2, 1, 0 and then below zero, and that last step tears the
// buffer down and frees it.
TEST_F(SoundBackendWaveBufferTest, TheReleaseThatTakesTheCountBelowZeroTearsDown) {
  struct Case {
    int add_refs;
    int releases;
    bool destroyed;
    uint32_t count_after;  // when not destroyed
  };
  const Case cases[] = {{0, 1, true, 0}, {1, 1, false, 0}, {2, 1, false, 1}, {2, 3, true, 0}};
  for (const Case& c : cases) {
    // A case whose buffer survives ends with a teardown that records a format release, so the list
    // has to start empty each time.
    releases_.clear();
    const int live_before = live_blocks_;
    const uint32_t buffer = framework::kSoundAlloc(32);
    kSoundWaveBufferConstruct(buffer, 0, 64, kDesc, 0);
    for (int i = 0; i < c.add_refs; ++i)
      kSoundWaveBufferAddRef(buffer);
    for (int i = 0; i < c.releases; ++i)
      kSoundWaveBufferRelease(buffer);
    EXPECT_EQ(!IsLive(buffer), c.destroyed) << c.add_refs << " " << c.releases;
    if (c.destroyed) {
      EXPECT_EQ(releases_, (std::vector<Pair>{{buffer, kFormat}}));
      EXPECT_EQ(live_blocks_, live_before);
    } else {
      EXPECT_EQ(ReadU32(buffer + 8), c.count_after);
      EXPECT_TRUE(releases_.empty());
      // The surviving buffer is torn down and freed by hand, so that nothing from this case is
      // left allocated for the next one.
      kSoundWaveBufferTeardown(buffer);
      framework::kSoundFree(buffer);
    }
  }
}

// Each thread adds 20000 holders and, on every second step, releases two, which is 20000 releases.
// A thread gives back only what it added, so the count cannot fall below zero while the threads
// run, and a lost update would show as a final value other than 0.
TEST_F(SoundBackendWaveBufferTest, HoldersOnSeveralThreadsNeverLoseACountStep) {
  const uint32_t buffer = framework::kSoundAlloc(32);
  kSoundWaveBufferConstruct(buffer, 0, 64, kDesc, 0);
  constexpr int kThreads = 4;
  constexpr int kSteps = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([buffer] {
      // Guest functions are called from this new host thread, so the scope has to stay alive for
      // the whole loop.
      vdk::runtime::GuestThreadScope guest;
      if (!guest.ok()) return;
      for (int i = 0; i < kSteps; ++i) {
        kSoundWaveBufferAddRef(buffer);
        if (i % 2 == 1) {
          kSoundWaveBufferRelease(buffer);
          kSoundWaveBufferRelease(buffer);
        }
      }
    });
  }
  // The count is final only once every thread has been joined.
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(ReadU32(buffer + 8), 0u);  // every step counted: one holder left
  EXPECT_TRUE(IsLive(buffer));
  EXPECT_TRUE(releases_.empty());
  kSoundWaveBufferRelease(buffer);
  EXPECT_FALSE(IsLive(buffer));
  EXPECT_EQ(releases_.size(), 1u);
}

TEST_F(SoundBackendWaveBufferTest, TeardownDeletesTheOwnedObjectsAndFreesTheBlock) {
  // Three objects linked through +4; slot 0 of their table deletes with the flags given.
  constexpr uint32_t kObjects = 0x82650000;
  constexpr uint32_t kTable = 0x82650100;
  constexpr uint32_t kDelete = 0x82650200;
  std::vector<Pair> deletes;
  PlantU32(kTable, kDelete);
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kObjects + 16 * i, kTable);
    // Objects lie 16 bytes apart, each linking to the next, and the third has link 0 to end the
    // list.
    PlantU32(kObjects + 16 * i + 4, i < 2 ? kObjects + 16 * (i + 1) : 0);
  }
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDelete, [&](uint32_t object, uint32_t flags) {
    deletes.push_back({object, flags});
    // Teardown has to read the next link before it deletes an object. Reading it afterwards would
    // send the walk to 0xDEADDEAD.
    PlantU32(object + 4, 0xDEADDEAD);  // the object is gone: its link must not be read now
    return object;
  });
  kSoundWaveBufferConstruct(kBuffer, 0, 0x100, kDesc, 0);
  // Planted after construction, because the constructor sets +28 to 0 and would drop the list.
  PlantU32(kBuffer + 28, kObjects);
  const uint32_t block = kSoundWaveBufferGetData(kBuffer);
  kSoundWaveBufferTeardown(kBuffer);
  EXPECT_EQ(deletes, (std::vector<Pair>{{kObjects, 1}, {kObjects + 16, 1}, {kObjects + 32, 1}}));
  EXPECT_EQ(ReadU32(kBuffer + 28), 0u);
  EXPECT_FALSE(PhysicalLive(block));
  EXPECT_EQ(releases_, (std::vector<Pair>{{kBuffer, kFormat}}));
}

// The data is never asked for, so +12 stays 0 and there is no block to free. The format is still
// released once.
TEST_F(SoundBackendWaveBufferTest, TeardownWithoutDataOrObjectsOnlyReleasesTheFormat) {
  kSoundWaveBufferConstruct(kBuffer, 0, 0x100, kDesc, 0);
  kSoundWaveBufferTeardown(kBuffer);
  EXPECT_EQ(releases_, (std::vector<Pair>{{kBuffer, kFormat}}));
}

// Tag 1 and tag 0x166 each have a codec word, and another tag such as 2 gives 0. The channels,
// rate, bits and block align are copied whatever the tag is.
TEST_F(SoundBackendWaveBufferTest, TheFormatInfoCarriesTheCodecWordOfTheTag) {
  struct Case {
    uint16_t tag;
    uint32_t codec;
  };
  const Case cases[] = {{1, kPcmCodec}, {0x166, kXma2Codec}, {2, 0}};
  for (const Case& c : cases) {
    PlantPcmFormat(kFormat, c.tag, 2, 44100, 4, 16);
    // The 0xEE fill makes the gap at +13 visible: it has to keep this value because the function
    // writes no field there.
    PlantBytes(kInfo, std::vector<uint8_t>(16, 0xEE));
    kSoundWaveBufferConstruct(kBuffer, 0, 0x100, kDesc, 0);
    kSoundWaveBufferGetFormatInfo(kInfo, kBuffer);
    EXPECT_EQ(ReadU32(kInfo + 0), c.codec) << c.tag;
    EXPECT_EQ(ReadU32(kInfo + 4), 2u);
    EXPECT_EQ(ReadU32(kInfo + 8), 44100u);
    EXPECT_EQ(ReadU8(kInfo + 12), 16u);
    EXPECT_EQ(ReadU8(kInfo + 13), 0xEEu);  // no field
    EXPECT_EQ(ReadU16(kInfo + 14), 4u);
  }
  // The info keeps the bits in one byte, so 0x0108 comes out as 8. The buffer is not built again,
  // which shows that the format record is read on each call.
  PlantU16(kFormat + 14, 0x0108);  // only the low byte of the bits
  kSoundWaveBufferGetFormatInfo(kInfo, kBuffer);
  EXPECT_EQ(ReadU8(kInfo + 12), 8u);
}

TEST_F(SoundBackendWaveBufferTest, ABufferWithoutAFormatHasEmptyFormatInfo) {
  // Replaces the lookup with one that finds no format, so the buffer is built with 0 at +24.
  RegisterDouble(kSoundFormatLookup, [](uint32_t, vdk::GuestPtr<SoundFormatDesc>) { return 0u; });
  PlantBytes(kInfo, std::vector<uint8_t>(16, 0xEE));
  kSoundWaveBufferConstruct(kBuffer, 0, 0x100, kDesc, 0);
  EXPECT_EQ(ReadU32(kBuffer + 24), 0u);
  kSoundWaveBufferGetFormatInfo(kInfo, kBuffer);  // nothing read at address 0
  EXPECT_EQ(ReadU32(kInfo + 0), 0u);
  EXPECT_EQ(ReadU32(kInfo + 4), 0u);
  EXPECT_EQ(ReadU32(kInfo + 8), 0u);
  EXPECT_EQ(ReadU8(kInfo + 12), 0u);
  EXPECT_EQ(ReadU16(kInfo + 14), 0u);
  kSoundWaveBufferTeardown(kBuffer);
  // The release is still called, with format 0, so the release function has to accept that value.
  EXPECT_EQ(releases_, (std::vector<Pair>{{kBuffer, 0}}));
}

// The search asks each node in list order and stops at the first that answers non-zero. That node
// is unlinked, its own links are cleared and it is returned. If none answers, the result is 0 and
// the list stays as it was.
TEST_F(SoundBackendWaveBufferTest, TheFirstReusableVoiceThatAnswersPlayingIsTaken) {
  // Four nodes (table, next +4, previous +8); slot 1 of each answers from `playing`.
  constexpr uint32_t kNodes = 0x82660000;
  constexpr uint32_t kTable = 0x82660100;
  constexpr uint32_t kIsPlaying = 0x82660200;
  PlantU32(kTable + 4, kIsPlaying);
  std::vector<uint32_t> asked;
  std::vector<bool> playing;
  RegisterDouble<uint32_t(uint32_t)>(kIsPlaying, [&](uint32_t node) -> uint32_t {
    asked.push_back(node);
    return playing[(node - kNodes) / 16] ? 1 : 0;
  });
  // An index outside 0 to 3 gives 0. That supplies the end links of the first and last nodes, and
  // also the expected result when nothing is taken (-1).
  auto node = [](int i) { return i < 0 || i > 3 ? 0u : kNodes + 16 * static_cast<uint32_t>(i); };
  struct Case {
    std::vector<bool> playing;
    int taken;                    // -1: none
    std::vector<int> list_after;  // node order from +28
  };
  // In the second case nodes 1 and 2 both answer, and only node 1 leaves the list. The third takes
  // the head, so +28 has to move on to node 1. The fourth takes the tail.
  const Case cases[] = {
      {{false, false, false, false}, -1, {0, 1, 2, 3}},
      {{false, true, true, false}, 1, {0, 2, 3}},
      {{true, false, false, false}, 0, {1, 2, 3}},
      {{false, false, false, true}, 3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    playing = c.playing;
    asked.clear();
    // Taking a node changes the links around it, so the whole list is rebuilt for each case.
    for (int i = 0; i < 4; ++i) {
      PlantU32(node(i), kTable);
      PlantU32(node(i) + 4, node(i + 1));
      PlantU32(node(i) + 8, node(i - 1));
    }
    kSoundWaveBufferConstruct(kBuffer, 0, 0x100, kDesc, 0);
    PlantU32(kBuffer + 28, node(0));
    const uint32_t taken = SoundWaveTakeReusableVoice(vdk::GuestPtr<SoundWaveBuffer>(kBuffer));
    EXPECT_EQ(taken, node(c.taken));
    if (c.taken >= 0) {
      EXPECT_EQ(ReadU32(taken + 4), 0u);
      EXPECT_EQ(ReadU32(taken + 8), 0u);
      // Taking node 1 means that exactly two nodes were asked, so nothing after the match is
      // queried.
      EXPECT_EQ(asked.size(), static_cast<size_t>(c.taken + 1));
    } else {
      EXPECT_EQ(asked.size(), 4u);
    }
    std::vector<int> order;
    uint32_t previous = 0;
    // Follows the next links and checks each previous link on the way, so a half-done unlink shows
    // up. The limit of 8 ends the loop if bad links form a cycle.
    for (uint32_t at = ReadU32(kBuffer + 28); at != 0 && order.size() < 8; at = ReadU32(at + 4)) {
      EXPECT_EQ(ReadU32(at + 8), previous);
      order.push_back(static_cast<int>((at - kNodes) / 16));
      previous = at;
    }
    EXPECT_EQ(order, c.list_after);
  }
  PlantU32(kBuffer + 28, 0);
  EXPECT_EQ(SoundWaveTakeReusableVoice(vdk::GuestPtr<SoundWaveBuffer>(kBuffer)), 0u);  // empty
}

}  // namespace
}  // namespace tavo::sound::backend
