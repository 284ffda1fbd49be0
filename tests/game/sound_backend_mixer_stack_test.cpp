// The mixer thread is created with a 4,000-byte stack. This measures the guest stack its passes
// use: the first time the thread reaches the audio layer, the unused part of its stack is filled
// with a pattern; then voices go through every slot the mixer calls (start, update with 3D,
// level and ratio, the periodic callback of a cued player, pause by release and by stopping,
// resume, end with its notification, stop, dispose) and the deepest word the pattern lost is
// the high-water mark.
#include <atomic>
#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "game/sound_backend_end_to_end_fixture.h"

namespace tavo::sound::end_to_end_test {
namespace {

constexpr uint32_t kPattern = 0xA5A5A5A5u;

class MixerStackTest : public SoundBackendEndToEndTest {
 protected:
  // Arms the fill: on the first call into the layer from another thread than the test's, the
  // stack below that call's r1 is filled.
  void ArmStackFill() {
    before_call_ = [this](uint32_t, vdk::PPCContext& c) {
      if (std::this_thread::get_id() == test_thread_ || filled_.load()) return;
      const vdk::runtime::GuestThread* thread = vdk::runtime::GuestThread::Current();
      if (thread == nullptr) return;
      const uint32_t sp = static_cast<uint32_t>(c.r1.u64);
      low_ = thread->stack_low();
      high_ = thread->stack_high();
      fill_top_ = sp & ~3u;
      for (uint32_t at = low_; at < fill_top_; at += 4)
        vdk::guest::At<vdk::be_u32>(at) = kPattern;
      filled_.store(true);
    };
  }
  // The deepest word below the fill's top that no longer holds the pattern (the fill's top
  // when none was touched): the bytes from there to the top of the stack.
  uint32_t StackUsed() const {
    uint32_t lowest = fill_top_;
    for (uint32_t at = low_; at < fill_top_; at += 4) {
      if (vdk::guest::At<vdk::be_u32>(at) != kPattern) {
        lowest = at;
        break;
      }
    }
    return high_ - lowest;
  }

  std::atomic<bool> filled_{false};
  uint32_t low_ = 0, high_ = 0, fill_top_ = 0;
};

TEST_F(MixerStackTest, TheSlotsOfAPassFitTheThreadsStack) {
  ArmStackFill();
  StartOutput();
  ASSERT_NE(engine_, 0u);
  // A first voice brings the thread to the layer: the fill happens under its start.
  const Tone mono = MakeTone(1, 1200);
  const uint32_t first = MakePlayer(LoadWave(mono), kTemplatePausable | kTemplateForwardsAuxA);
  ASSERT_TRUE(StartAndWait(first));
  ASSERT_TRUE(filled_.load());
  EXPECT_EQ(high_ - low_, 0x10000u) << "the runtime rounds the 4,000 bytes up to 64 KB";

  // A mono voice positioned in 3D with its level and ratio, paused (released) and resumed.
  // A new placement sets the matrix once (an unchanged one keeps it).
  uint32_t count = Calls(kSetOutputMatrix);
  SendFloat(first, pb::kPlayerSetLevel, -3.0f);
  SendFloat(first, pb::kPlayerSetRatio, 1.25f);
  SendFloat(first, pb::kPlayerSetAuxA, 0.2f);
  SendFloat(first, pb::kPlayerSetAuxB, 0.1f);
  RunPasses(2);
  ASSERT_TRUE(WaitForCalls(kSetOutputMatrix, count));
  count = Calls(kDestroyVoice);
  Send(first, pb::kPlayerPause);
  ASSERT_TRUE(WaitForCalls(kDestroyVoice, count));
  count = Calls(kStart);
  Send(first, pb::kPlayerResume);
  ASSERT_TRUE(WaitForCalls(kStart, count));

  // A cued stereo voice with a label: the periodic callback reads the position on the mixer
  // thread and hands the cue on; paused by stopping, resumed, then played to its end.
  const Tone stereo = MakeTone(2, 1200);
  const uint32_t cued = MakePlayer(LoadWave(stereo, 0.0f, {{0, "cue"}}), kTemplatePausable,
                                   /*cued=*/true);
  PlantU32(kBlock + 0x80, kReceiver);
  Send(cued, pb::kSourceMessageQueueCues, kBlock + 0x80);
  ASSERT_TRUE(StartAndWait(cued));
  RunPasses(1);
  EXPECT_TRUE(WaitFor([&] { return cues_.load() >= 1; })) << "the cue was not handed on";
  count = Calls(kStop);
  Send(cued, pb::kPlayerPause);
  ASSERT_TRUE(WaitForCalls(kStop, count));
  count = Calls(kStart);
  Send(cued, pb::kPlayerResume);
  ASSERT_TRUE(WaitForCalls(kStart, count));
  RunPasses(8);
  EXPECT_TRUE(WaitFor([&] { return ended_.load() >= 2; })) << "the waves did not both end";

  // Stop requests and disposal of every voice.
  ReleaseAll();
  const uint32_t used = StackUsed();
  std::printf("mixer thread guest stack used: %u bytes of 4000 (%u at the fill)\n", used,
              high_ - fill_top_);
  RecordProperty("mixer_stack_bytes", static_cast<int>(used));
  EXPECT_LE(used, 4000u) << "the mixer's slots need more guest stack than its thread is given";
}

}  // namespace
}  // namespace tavo::sound::end_to_end_test
