// The buffer back end: construction, the sample data fill, the voice list, destruction with
// voices still playing, and every slot of the player back end interface through the planted
// method table.
#include <cmath>
#include <thread>
#include <vector>

#include <vdkruntime/guest_thread_scope.h>

#include "game/sound_backend_buffers_fixture.h"
#include "support/log_capture.h"

namespace tavo::sound::backend {
namespace {

using SoundBackendBufferBackEndTest = tavo::test::SoundBackendBuffersTest;

constexpr uint32_t kSource = 0x82670000;

// Declared early because the cases use it; the definition at the end also checks the back links.
std::vector<uint32_t> ListOf(uint32_t back_end);

TEST_F(SoundBackendBufferBackEndTest, ANewBackEndIsUnattachedWithAnEmptyListAndABlocklessBuffer) {
  const uint32_t back_end = NewBackEnd(0x400, 1);
  ASSERT_NE(back_end, 0u);
  // The 20 bytes of a back end: method table at +0, the attached number at +4 (all ones while
  // unattached), the player at +8, the buffer at +12 and the newest voice at +16.
  EXPECT_EQ(ReadU32(back_end + 0), kBackEndTable);
  EXPECT_EQ(ReadU32(back_end + 4), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(back_end + 8), 0u);
  EXPECT_EQ(ReadU32(back_end + 16), 0u);
  const uint32_t buffer = ReadU32(back_end + 12);
  ASSERT_NE(buffer, 0u);
  EXPECT_TRUE(IsLive(buffer));
  EXPECT_EQ(ReadU32(buffer + 12), 0u);      // no data block yet
  EXPECT_EQ(ReadU32(buffer + 16), 0x801u);  // 0x400 << 1 | loop
  // The word at +8 counts holders minus one, so 0 means a single holder and the next release frees
  // the buffer.
  EXPECT_EQ(ReadU32(buffer + 8), 0u);       // the back end is its one holder
  // The format is looked up exactly once, with the buffer, not the back end, as its owner.
  EXPECT_EQ(lookups_, (std::vector<Pair>{{buffer, kDesc}}));

  kPlayerBackEndAttach(back_end, 0x82680000, 7);
  EXPECT_EQ(ReadU32(back_end + 8), 0x82680000u);
  EXPECT_EQ(ReadU32(back_end + 4), 7u);
  kPlayerBackEndDelete(back_end, 1);
  EXPECT_FALSE(IsLive(back_end));
  EXPECT_FALSE(IsLive(buffer));
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendBufferBackEndTest, WithoutSoundMemoryTheBackEndHasNoBufferNoDataAndNoVoice) {
  // The back end's own 20 bytes are taken before allocations are refused, so that only the
  // buffer's allocation inside the constructor fails.
  const uint32_t memory = framework::kSoundAlloc(20);
  RefuseAllocationsAfter(0);
  // Construction has no failure result: it returns the object either way, and the zero at +12 is
  // the only sign that there is no buffer.
  EXPECT_EQ(kSoundBufferBackEndConstruct(memory, 0x400, kDesc, 0), memory);
  EXPECT_EQ(ReadU32(memory + 12), 0u);
  EXPECT_EQ(kPlayerBackEndFillData(memory, kSource, 0x400), 0u);
  EXPECT_EQ(kPlayerBackEndCreateVoice(memory), 0u);
  kSoundBufferBackEndSetLoop(memory, 1);  // settings of a missing buffer do nothing
  kSoundBufferBackEndSetStartMode(memory, 2);
  kSoundBufferBackEndSetBufferFlag(memory, 1);
  // The voice's constructor double records each call, so an empty list shows that no voice was
  // even begun.
  EXPECT_TRUE(calls_.empty());
  kPlayerBackEndDelete(memory, 1);
  EXPECT_EQ(live_blocks_, 0);
}

// The data block is made on the first fill, with the size given at construction, and is reused by
// later fills.
TEST_F(SoundBackendBufferBackEndTest, FillingAllocatesAndZeroesTheBlockOnceAndStaysInsideIt) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t buffer = ReadU32(back_end + 12);
  // Twice the block's size, so that the oversized fill further down has real source bytes to read.
  // Byte i holds i + 1 in 8 bits, which tells from a copied byte where it came from.
  std::vector<uint8_t> bytes(0x200);
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<uint8_t>(i + 1);
  PlantBytes(kSource, bytes);

  EXPECT_EQ(kPlayerBackEndFillData(back_end, kSource, 0x80), 1u);
  const uint32_t block = ReadU32(buffer + 12);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(ReadU8(block + 0x7F), 0x80u);
  EXPECT_EQ(ReadU8(block + 0x80), 0u);  // zeroed past the copy
  // A marker beyond the reach of the next fill. It would be lost if that fill cleared the block
  // again.
  PlantU8(block + 0xF0, 0x55);
  // Each fill writes from the block's start: the source byte at 0x10 holds 0x11 and lands at
  // offset 0.
  EXPECT_EQ(kPlayerBackEndFillData(back_end, kSource + 0x10, 0x40), 1u);
  EXPECT_EQ(ReadU32(buffer + 12), block);  // the same block, not cleared again
  EXPECT_EQ(ReadU8(block + 0), 0x11u);
  EXPECT_EQ(ReadU8(block + 0xF0), 0x55u);

  // A count beyond the constructed size copies only what the block holds.
  const uint32_t guard = block + 0x100;
  // The byte right after the 0x100-byte block. It belongs to someone else, so it is compared with
  // its earlier value rather than with a fixed one.
  const uint8_t guard_before = ReadU8(guard);
  const tavo::test::LogCapture log;
  EXPECT_EQ(kPlayerBackEndFillData(back_end, kSource, 0x200), 1u);
  EXPECT_EQ(ReadU8(block + 0xFF), 0x00u);  // source byte 0xFF holds 0x100 & 0xFF
  EXPECT_EQ(ReadU8(guard), guard_before);
  EXPECT_LE(CountLines(log, "longer than its block"), 1u);
  kPlayerBackEndDelete(back_end, 1);
}

TEST_F(SoundBackendBufferBackEndTest, RefusedPhysicalMemoryMakesTheFillFail) {
  // Construction accepts a size no allocation can meet, because it only notes the size; the
  // refusal shows at the first fill.
  const uint32_t back_end = NewBackEnd(0x7FFFF000);
  EXPECT_EQ(kPlayerBackEndFillData(back_end, kSource, 0x10), 0u);
  // The block address stays 0 after the refusal, so the buffer has nothing to free later.
  EXPECT_EQ(ReadU32(ReadU32(back_end + 12) + 12), 0u);
  kPlayerBackEndDelete(back_end, 1);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendBufferBackEndTest, VoicesAreListedNewestFirstAndReleasingRelinks) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t buffer = ReadU32(back_end + 12);
  const uint32_t first = kPlayerBackEndCreateVoice(back_end);
  const uint32_t second = kPlayerBackEndCreateVoice(back_end);
  const uint32_t third = kPlayerBackEndCreateVoice(back_end);
  ASSERT_NE(first, 0u);
  // A new voice goes in at the head. Voices are linked through the next address at +48 and the
  // previous one at +52.
  EXPECT_EQ(ListOf(back_end), (std::vector<uint32_t>{third, second, first}));
  EXPECT_EQ(ReadU32(buffer + 8), 3u);  // the back end and three voices
  for (const uint32_t voice : {first, second, third}) {
    EXPECT_EQ(kPlayerBackEndOwnsVoice(back_end, voice), 1u);
  }
  EXPECT_EQ(kPlayerBackEndOwnsVoice(back_end, 0x82690000), 0u);

  // Drops the three recorded constructions, so that only the stop remains to compare.
  calls_.clear();
  kPlayerBackEndReleaseVoice(back_end, second);
  EXPECT_EQ(ListOf(back_end), (std::vector<uint32_t>{third, first}));
  // Taking out the middle voice joins its neighbours both ways: the list walk covers third to
  // first, this line first back to third.
  EXPECT_EQ(ReadU32(first + 52), third);
  EXPECT_EQ(kPlayerBackEndOwnsVoice(back_end, second), 0u);
  EXPECT_EQ(ReadU8(second + 13), 1u);  // released: the mixer's now
  EXPECT_EQ(calls_, (std::vector<VoiceCall>{{"stop", second}}));

  // A second release of the same voice stops it again but leaves the list as it is.
  kPlayerBackEndReleaseVoice(back_end, second);
  EXPECT_EQ(ListOf(back_end), (std::vector<uint32_t>{third, first}));
  // Removing the head has to move the back end's head word to the next voice and clear that
  // voice's back link.
  kPlayerBackEndReleaseVoice(back_end, third);  // the head
  EXPECT_EQ(ListOf(back_end), (std::vector<uint32_t>{first}));
  EXPECT_EQ(ReadU32(first + 52), 0u);
  kPlayerBackEndReleaseVoice(back_end, third);
  kPlayerBackEndReleaseVoice(back_end, first);
  EXPECT_TRUE(ListOf(back_end).empty());
  kPlayerBackEndReleaseVoice(back_end, first);
  EXPECT_TRUE(ListOf(back_end).empty());

  // Releasing a voice only unlinks and stops it. Its memory and its reference on the buffer
  // remain, and as no mixer runs here the case gives both back by hand.
  for (const uint32_t voice : {first, second, third}) {
    kSoundWaveBufferRelease(buffer);  // what the mixer's deletion of each voice gives back
    vdk::crt::OperatorDelete(voice);
  }
  // The back end is now the buffer's last holder, so its deletion frees the buffer as well.
  kPlayerBackEndDelete(back_end, 1);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendBufferBackEndTest, DestroyingStopsAndReleasesEveryVoiceAndTheBufferOutlivesIt) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t buffer = ReadU32(back_end + 12);
  const uint32_t first = kPlayerBackEndCreateVoice(back_end);
  const uint32_t second = kPlayerBackEndCreateVoice(back_end);
  calls_.clear();
  kPlayerBackEndDelete(back_end, 1);
  // The list is walked from its head, so the voice made last is stopped first.
  EXPECT_EQ(calls_, (std::vector<VoiceCall>{{"stop", second}, {"stop", first}}));
  EXPECT_EQ(ReadU8(first + 13), 1u);
  EXPECT_EQ(ReadU8(second + 13), 1u);
  EXPECT_FALSE(IsLive(back_end));
  ASSERT_TRUE(IsLive(buffer));
  // Three holders gave a count of 2; the back end's release brings it to 1. The next release
  // leaves 0 and a live buffer, and only the one after that frees it.
  EXPECT_EQ(ReadU32(buffer + 8), 1u);  // the two voices
  kSoundWaveBufferRelease(buffer);
  EXPECT_TRUE(IsLive(buffer));
  kSoundWaveBufferRelease(buffer);  // the last voice's deletion
  EXPECT_FALSE(IsLive(buffer));
  // The back end's deletion does not free its voices' memory, so it is still here to be returned.
  vdk::crt::OperatorDelete(first);
  vdk::crt::OperatorDelete(second);
}

TEST_F(SoundBackendBufferBackEndTest,
       DestroyingWithoutFreeingKeepsTheMemoryAndGivesTheBufferBackOnce) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t buffer = ReadU32(back_end + 12);
  const uint32_t voice = kPlayerBackEndCreateVoice(back_end);
  // The flag's 0 runs the destructor but leaves the memory to the caller, who frees it at the end
  // of the case.
  EXPECT_EQ(kSoundBufferBackEndDelete(back_end, 0), back_end);
  EXPECT_TRUE(IsLive(back_end));
  EXPECT_EQ(ReadU32(back_end + 0), 0x8200C340u);  // the interface's table
  // This zero is what lets the destructor run twice. A kept address would take away the reference
  // that belongs to the voice.
  EXPECT_EQ(ReadU32(back_end + 12), 0u);
  kSoundBufferBackEndDestruct(back_end);  // again: no second release of the buffer
  EXPECT_EQ(ReadU32(buffer + 8), 0u);     // the voice still holds it
  kSoundWaveBufferRelease(buffer);
  EXPECT_FALSE(IsLive(buffer));
  vdk::crt::OperatorDelete(voice);
  framework::kSoundFree(back_end);
}

TEST_F(SoundBackendBufferBackEndTest, VoicesMadeAndGivenUpOnSeveralThreadsKeepTheListAndCount) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t buffer = ReadU32(back_end + 12);
  constexpr int kThreads = 4;
  constexpr int kVoices = 300;
  // Sized before the threads start; each thread touches only its own inner vector, so no lock is
  // needed.
  std::vector<std::vector<uint32_t>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Calls into guest code need a guest context on the host thread. A thread that gets none
      // makes no voices, and the checks still hold because they count the voices actually kept.
      vdk::runtime::GuestThreadScope guest;
      if (!guest.ok()) return;
      for (int i = 0; i < kVoices; ++i) {
        const uint32_t voice = kPlayerBackEndCreateVoice(back_end);
        // i = 0, 3, ... 297 gives up 100 of the 300 voices at once, so insertions and removals
        // overlap between threads. If all four threads run, 4 * 200 = 800 voices stay.
        if (i % 3 == 0) {
          kPlayerBackEndReleaseVoice(back_end, voice);
          kSoundWaveBufferRelease(buffer);  // the mixer's deletion
        } else {
          made[t].push_back(voice);
        }
      }
    });
  }
  for (std::thread& thread : threads)
    thread.join();
  size_t kept = 0;
  for (const auto& voices : made)
    kept += voices.size();
  // The walk stops at 4096 entries, well above the 1200 voices that could ever be made here.
  EXPECT_EQ(ListOf(back_end).size(), kept);
  EXPECT_EQ(ReadU32(buffer + 8), kept);  // holders minus one: the back end and each kept voice
  kPlayerBackEndDelete(back_end, 1);
  // With the back end gone the kept voices are the only holders: for 800 voices the count is 799,
  // and the 800th release frees the buffer.
  for (size_t i = 0; i < kept; ++i)
    kSoundWaveBufferRelease(buffer);
  EXPECT_FALSE(IsLive(buffer));
  for (const auto& voices : made) {
    for (const uint32_t voice : voices)
      vdk::crt::OperatorDelete(voice);
  }
}

TEST_F(SoundBackendBufferBackEndTest, EverySlotReachesTheVoiceOperationItStandsFor) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t voice = kPlayerBackEndCreateVoice(back_end);
  calls_.clear();
  // Each call goes through the method table planted by the fixture, so an entry in the wrong slot
  // shows up as a wrong operation in the list below.
  EXPECT_EQ(kPlayerBackEndStartVoice(back_end, voice), 1u);
  kPlayerBackEndStopVoice(back_end, voice);
  kPlayerBackEndPauseVoice(back_end, voice);
  kPlayerBackEndResumeVoice(back_end, voice);
  EXPECT_EQ(kPlayerBackEndIsVoiceStopped(back_end, voice), 1u);
  EXPECT_EQ(kPlayerBackEndGetPosition(back_end, voice), 0x1234u);
  // The callback doubles return nothing, so the 1 is the back end's own answer.
  EXPECT_EQ(kPlayerBackEndSetFinishedCallback(back_end, voice, 0x82100000, 5), 1u);
  EXPECT_EQ(kPlayerBackEndSetPeriodicCallback(back_end, voice, 0x82100010, 6), 1u);
  // The float comes before the voice in the setters' argument order. The getter then answers the
  // double's -6, not the -12.5 set here, which shows that the back end asks the voice and stores
  // no level itself.
  kPlayerBackEndSetLevel(back_end, -12.5f, voice);
  EXPECT_EQ(kPlayerBackEndGetLevel(back_end, voice), -6.0f);
  kPlayerBackEndSetRatio(back_end, 2.0f, voice);
  EXPECT_EQ(kPlayerBackEndGetRatio(back_end, voice), 1.5f);
  kPlayerBackEndSetAuxA(back_end, 0.125f, voice);
  EXPECT_EQ(kPlayerBackEndGetAuxA(back_end, voice), 0.25f);
  kPlayerBackEndSetAuxB(back_end, -0.5f, voice);
  EXPECT_EQ(kPlayerBackEndGetAuxB(back_end, voice), 0.75f);
  kSoundBufferBackEndSetVoiceFrozen(back_end, voice, 1);
  kSoundBufferBackEndSetVoiceFrozen(back_end, 0, 1);  // no voice: nothing
  // Float arguments are recorded as their bits, so they compare exactly: -12.5 is 0xC1480000 and
  // 0.125 is 0x3E000000.
  const std::vector<VoiceCall> expected = {
      {"start", voice},
      {"stop", voice},
      {"pause", voice},
      {"resume", voice},
      {"stopped?", voice},
      {"query", voice},
      {"finished callback", voice, 0x82100000, 5},
      {"second callback", voice, 0x82100010, 6},
      {"set level", voice, 0xC1480000},
      {"get level", voice},
      {"set ratio", voice, 0x40000000},
      {"get ratio", voice},
      {"set aux A", voice, 0x3E000000},
      {"get aux A", voice},
      {"set aux B", voice, 0xBF000000},
      {"get aux B", voice},
      {"frozen", voice, 1},
  };
  EXPECT_EQ(calls_, expected);
  kPlayerBackEndReleaseVoice(back_end, voice);
  kPlayerBackEndDelete(back_end, 1);
  // The voice's block outlives the back end, so the buffer's address can still be read from +24.
  // This release is the last one and frees the buffer.
  kSoundWaveBufferRelease(ReadU32(voice + 24));
  vdk::crt::OperatorDelete(voice);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendBufferBackEndTest, TheWaveLoadingSettingsReachTheBuffer) {
  const uint32_t back_end = NewBackEnd(0x100, 0);
  const uint32_t buffer = ReadU32(back_end + 12);
  // Any nonzero value counts as loop and sets just the low bit. The size above it stays: 0x100 <<
  // 1 | 1 = 0x201, not 0x203.
  kSoundBufferBackEndSetLoop(back_end, 3);
  EXPECT_EQ(ReadU32(buffer + 16), 0x201u);
  kSoundBufferBackEndSetLoop(back_end, 0);
  EXPECT_EQ(ReadU32(buffer + 16), 0x200u);
  kSoundBufferBackEndSetStartMode(back_end, 2);
  EXPECT_EQ(ReadU32(buffer + 0), 2u);
  kSoundBufferBackEndSetBufferFlag(back_end, 1);
  EXPECT_EQ(ReadU8(buffer + 20), 1u);
  kPlayerBackEndDelete(back_end, 1);
}

TEST_F(SoundBackendBufferBackEndTest, TheInterfaceMembersRestoreItsTableAndForwardMemory) {
  constexpr uint32_t kObject = 0x82690000;
  for (const uint32_t entry : {0x82161750u, 0x82162528u, 0x821629FCu}) {
    // Cleared before each call, so that the table address found afterwards was written by that
    // entry and not by the one before.
    PlantU32(kObject, 0);
    vdk::guest::Call<void(uint32_t)>(entry, kObject);
    EXPECT_EQ(ReadU32(kObject), 0x8200C340u) << std::hex << entry;
  }
  for (const uint32_t entry : {0x82161700u, 0x82162910u}) {
    const uint32_t object = kSoundBackEndAlloc(20);
    ASSERT_TRUE(IsLive(object));
    // With flag 0 the entry restores the table and returns the object, still allocated; the second
    // call with flag 1 frees it.
    EXPECT_EQ(vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(entry, object, 0), object);
    EXPECT_EQ(ReadU32(object), 0x8200C340u);
    EXPECT_TRUE(IsLive(object));
    vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(entry, object, 1);
    EXPECT_FALSE(IsLive(object));
  }
  for (const uint32_t entry : {0x821616F8u, 0x82161788u}) {
    const uint32_t block = kSoundBackEndAlloc(8);
    vdk::guest::Call<void(uint32_t)>(entry, block);
    EXPECT_FALSE(IsLive(block));
  }
  kSoundBackEndNoOp();
  EXPECT_EQ(live_blocks_, 0);
}

using SoundBackendBufferBackEndVoicesTest = tavo::test::SoundBackendRealVoicesTest;

TEST_F(SoundBackendBufferBackEndVoicesTest, ALevelIsClampedToTheImageBounds) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t voice = kPlayerBackEndCreateVoice(back_end);
  ASSERT_NE(voice, 0u);
  struct Case {
    float level;
    float stored;
  };
  // Below -100 the lower bound is stored and above 0 the upper one. NaN compares false with both
  // bounds, yet it has to end at the lower one, the quietest level.
  const Case cases[] = {{-150.0f, kLevelLow},   {std::nanf(""), kLevelLow},
                        {kLevelLow, kLevelLow}, {-20.5f, -20.5f},
                        {0.0f, 0.0f},           {3.0f, 0.0f}};
  for (const Case& c : cases) {
    kPlayerBackEndSetLevel(back_end, c.level, voice);
    // Compared as bits, which also tells 0.0 from -0.0; the getter is then checked as a float.
    EXPECT_EQ(ReadU32(voice + 16), Bits(c.stored)) << c.level;
    EXPECT_EQ(kPlayerBackEndGetLevel(back_end, voice), c.stored) << c.level;
  }
  kPlayerBackEndReleaseVoice(back_end, voice);
  kPlayerBackEndDelete(back_end, 1);
  // Here the voice's own deletion runs, which also gives back its reference on the buffer. No
  // release by hand is needed as in the cases with recorded voices.
  kSoundSourceVoiceDelete(voice, 1);
  EXPECT_EQ(live_blocks_, 0);
}

TEST_F(SoundBackendBufferBackEndVoicesTest, VoicesMadeAfterTheFlagIsSetAreNotPausable) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t before = kPlayerBackEndCreateVoice(back_end);
  kSoundBufferBackEndSetBufferFlag(back_end, 1);
  const uint32_t after = kPlayerBackEndCreateVoice(back_end);
  // The voice takes the buffer's flag over when it is made, into its byte at +68. A later change
  // of the flag does not reach voices that already exist.
  EXPECT_EQ(ReadU8(before + 68), 0u);
  EXPECT_EQ(ReadU8(after + 68), 1u);
  EXPECT_EQ(ReadU32(after + 24), ReadU32(back_end + 12));  // on the back end's buffer
  EXPECT_EQ(ReadU32(ReadU32(back_end + 12) + 8), 2u);      // the back end and two voices
  kPlayerBackEndDelete(back_end, 1);
  kSoundSourceVoiceDelete(before, 1);
  kSoundSourceVoiceDelete(after, 1);
  EXPECT_EQ(live_blocks_, 0);
}

// Slot 11 hands the voice itself to the wave playback's samples-played count: a voice that has
// no sound voice yet answers 0 (reported once).
TEST_F(SoundBackendBufferBackEndVoicesTest, ThePositionOfAVoiceWithoutASoundVoiceIsZero) {
  const uint32_t back_end = NewBackEnd(0x100);
  const uint32_t voice = kPlayerBackEndCreateVoice(back_end);
  ASSERT_NE(voice, 0u);
  // Captures from before the first query, as the report may be written only once in the process.
  const tavo::test::LogCapture log;
  EXPECT_EQ(kPlayerBackEndGetPosition(back_end, voice), 0u);
  EXPECT_EQ(kPlayerBackEndGetPosition(back_end, voice), 0u);
  EXPECT_LE(CountLines(log, "has no voice"), 1u);
  kPlayerBackEndReleaseVoice(back_end, voice);
  kPlayerBackEndDelete(back_end, 1);
  kSoundSourceVoiceDelete(voice, 1);
  EXPECT_EQ(live_blocks_, 0);
}

// Returns the voices from newest to oldest and checks each back link on the way. For third,
// second, first the words at +52 must read 0, third, second.
std::vector<uint32_t> ListOf(uint32_t back_end) {
  std::vector<uint32_t> list;
  uint32_t previous = 0;
  // The limit ends the walk if a damaged list runs in a circle, so the case fails instead of
  // hanging.
  for (uint32_t voice = vdk::guest::At<vdk::be_u32>(back_end + 16);
       voice != 0 && list.size() < 4096; voice = vdk::guest::At<vdk::be_u32>(voice + 48)) {
    EXPECT_EQ(static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(voice + 52)), previous);
    list.push_back(voice);
    previous = voice;
  }
  return list;
}

}  // namespace
}  // namespace tavo::sound::backend
