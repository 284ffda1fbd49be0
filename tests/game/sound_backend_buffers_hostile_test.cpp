// The back end's voice list and the wave buffer's owned objects made to loop back: every walk
// visits each node once and ends, nothing is stopped or deleted twice. The doubles break a walk
// that runs on past a dozen steps, so a walk without its bound fails here instead of hanging.
#include <vector>

#include "game/sound_backend_buffers_fixture.h"
#include "support/log_capture.h"

namespace tavo::sound::backend {
namespace {

using SoundBackendBuffersHostileTest = tavo::test::SoundBackendBuffersTest;

constexpr uint32_t kBuffer = 0x82630000;
constexpr uint32_t kNodes = 0x82660000;  // nodes 16 bytes apart: table, next +4, previous +8
constexpr uint32_t kTable = 0x82660100;  // slot 0 deletes, slot 1 answers playing
constexpr uint32_t kDelete = 0x82660200;
constexpr uint32_t kIsPlaying = 0x82660300;
constexpr uint32_t kRunaway = 12;  // steps after which a double stops a walk that never ends

uint32_t Node(uint32_t i) {
  return kNodes + 16 * i;
}

TEST_F(SoundBackendBuffersHostileTest, AVoiceListThatLoopsIsWalkedOnceAndLetGoOnce) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t buffer = ReadU32(back_end + 12);
  const uint32_t oldest = kPlayerBackEndCreateVoice(back_end);
  const uint32_t middle = kPlayerBackEndCreateVoice(back_end);
  const uint32_t newest = kPlayerBackEndCreateVoice(back_end);
  ASSERT_NE(oldest, 0u);
  PlantU32(oldest + 48, newest);  // the last voice's next leads back to the head

  EXPECT_EQ(kPlayerBackEndOwnsVoice(back_end, oldest), 1u);
  EXPECT_EQ(kPlayerBackEndOwnsVoice(back_end, 0x82690000), 0u);  // ends although it loops

  uint32_t stops = 0;
  RegisterDouble(kSoundMixerVoiceStop, [&](uint32_t voice) {
    if (++stops == kRunaway) PlantU32(voice + 48, 0);
  });
  const tavo::test::LogCapture log;
  kSoundBufferBackEndDestruct(back_end);
  EXPECT_EQ(stops, 3u);  // each voice once
  EXPECT_EQ(ReadU32(back_end + 16), 0u);
  for (const uint32_t voice : {oldest, middle, newest})
    EXPECT_EQ(ReadU8(voice + 13), 1u);
  EXPECT_LE(CountLines(log, "loops"), 1u);

  EXPECT_EQ(ReadU32(buffer + 8), 2u);  // the three voices still hold it
  for (const uint32_t voice : {oldest, middle, newest}) {
    kSoundWaveBufferRelease(buffer);
    vdk::crt::OperatorDelete(voice);
  }
  tavo::sound::framework::kSoundFree(back_end);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendBuffersHostileTest, AVoiceThatLinksToItselfIsOwnedAndLetGoOnce) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t buffer = ReadU32(back_end + 12);
  const uint32_t voice = kPlayerBackEndCreateVoice(back_end);
  ASSERT_NE(voice, 0u);
  PlantU32(voice + 48, voice);
  EXPECT_EQ(kPlayerBackEndOwnsVoice(back_end, voice), 1u);
  EXPECT_EQ(kPlayerBackEndOwnsVoice(back_end, 0x82690000), 0u);
  uint32_t stops = 0;
  RegisterDouble(kSoundMixerVoiceStop, [&](uint32_t stopped) {
    if (++stops == kRunaway) PlantU32(stopped + 48, 0);
  });
  kSoundBufferBackEndDestruct(back_end);
  EXPECT_EQ(stops, 1u);
  EXPECT_EQ(ReadU32(back_end + 16), 0u);
  kSoundWaveBufferRelease(buffer);
  vdk::crt::OperatorDelete(voice);
  tavo::sound::framework::kSoundFree(back_end);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendBuffersHostileTest, OwnedObjectsThatLoopAreAskedAndDeletedOnceEach) {
  PlantU32(kTable, kDelete);
  PlantU32(kTable + 4, kIsPlaying);
  std::vector<uint32_t> asked;
  std::vector<uint32_t> deleted;
  RegisterDouble<uint32_t(uint32_t)>(kIsPlaying, [&](uint32_t node) -> uint32_t {
    asked.push_back(node);
    return asked.size() >= kRunaway ? 1 : 0;  // nothing plays; a runaway walk is let out
  });
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kDelete, [&](uint32_t node, uint32_t) {
    deleted.push_back(node);
    if (deleted.size() == kRunaway) PlantU32(node + 4, 0);
    return node;
  });
  for (const bool tail_to_self : {false, true}) {
    asked.clear();
    deleted.clear();
    releases_.clear();
    // Three nodes in a ring, or a chain whose last node points at itself.
    for (uint32_t i = 0; i < 3; ++i) {
      PlantU32(Node(i), kTable);
      PlantU32(Node(i) + 4, i < 2 ? Node(i + 1) : (tail_to_self ? Node(2) : Node(0)));
      PlantU32(Node(i) + 8, i > 0 ? Node(i - 1) : 0);
    }
    kSoundWaveBufferConstruct(kBuffer, 0, 0x100, kDesc, 0);
    PlantU32(kBuffer + 28, Node(0));

    EXPECT_EQ(SoundWaveTakeReusableVoice(vdk::GuestPtr<SoundWaveBuffer>(kBuffer)), 0u);
    EXPECT_EQ(asked, (std::vector<uint32_t>{Node(0), Node(1), Node(2)})) << tail_to_self;
    EXPECT_EQ(ReadU32(kBuffer + 28), Node(0));  // unchanged
    EXPECT_EQ(ReadU32(Node(2) + 4), tail_to_self ? Node(2) : Node(0));

    kSoundWaveBufferTeardown(kBuffer);
    EXPECT_EQ(deleted, (std::vector<uint32_t>{Node(0), Node(1), Node(2)})) << tail_to_self;
    EXPECT_EQ(ReadU32(kBuffer + 28), 0u);
    EXPECT_EQ(releases_, (std::vector<Pair>{{kBuffer, kFormat}}));
  }
}

// The count of a list's distinct nodes, the bound of every walk above.
TEST_F(SoundBackendBuffersHostileTest, TheNodesOfAListAreCountedOnceWhereverItLoopsBack) {
  struct Case {
    uint32_t length;
    int back_to;  // the last node's next: -1 none, else that node
    uint32_t limit;
    uint32_t nodes;
  };
  const Case cases[] = {
      {0, -1, 100, 0}, {1, -1, 100, 1}, {5, -1, 100, 5}, {5, -1, 3, 3},
      {1, 0, 100, 1},  {2, 0, 100, 2},  {5, 0, 100, 5},  {5, 2, 100, 5},
      {5, 4, 100, 5},  {9, 3, 100, 9},  {9, 3, 4, 4},    {64, 7, 1000, 64},
  };
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < c.length; ++i) {
      const bool last = i + 1 == c.length;
      const uint32_t next = !last ? Node(i + 1) : c.back_to < 0 ? 0 : Node(c.back_to);
      PlantU32(Node(i) + 4, next);
    }
    const uint32_t first = c.length == 0 ? 0 : Node(0);
    EXPECT_EQ(GuestListNodes(first, 4, c.limit), c.nodes)
        << c.length << " back to " << c.back_to << " limit " << c.limit;
  }
}

}  // namespace
}  // namespace tavo::sound::backend
