// The whole output chain: a 16-bit PCM tone read from a bank stream into a loaded wave, played by
// a source player through the mixer thread into the audio library layer, its captured output
// checked sample by sample against the layer's mix rule (level, 3D pan of mono waves, frequency
// ratio, loop and end, pause with and without the not-pausable byte); a start without an engine
// ends in the finished notification; shutting down with voices playing leaves the layer alone
// once the engine is released.
#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_backend_end_to_end_fixture.h"

namespace tavo::sound::end_to_end_test {
namespace {

constexpr double kStep = double{kToneRate} / kOutputRate;  // source frames per output frame

// The state words of a voice as the mixer leaves them.
constexpr uint32_t kStatePlaying = 2;
constexpr uint32_t kStatePaused = 8;
constexpr uint32_t kStateFinished = 32;

using EndToEnd = SoundBackendEndToEndTest;

TEST_F(EndToEnd, LevelPanAndRatioReachTheOutputSampleBySample) {
  struct Case {
    const char* what;
    uint32_t channels;
    float level_offset;  // the template's
    float stored_level;  // the wave's, stored negated
    float level;         // player level term 0
    float ratio;         // player ratio factor 0
    std::optional<float> pan, fader;
    SideGains gains;
  };
  StartOutput();
  ASSERT_NE(engine_, 0u);
  const Case cases[] = {
      {"stereo at 0 dB", 2, 0.0f, 0.0f, 0.0f, 1.0f, {}, {}, StereoGains(1.0)},
      {"stereo at template -3, wave -2, player -1 dB",
       2,
       -3.0f,
       2.0f,
       -1.0f,
       1.0f,
       {},
       {},
       StereoGains(DbToAmplitude(-6.0))},
      {"stereo at half speed", 2, 0.0f, 0.0f, 0.0f, 0.5f, {}, {}, StereoGains(1.0)},
      {"stereo at 1.5 times", 2, 0.0f, 0.0f, -4.0f, 1.5f, {}, {}, StereoGains(DbToAmplitude(-4.0))},
      {"mono at the new voice's place (front)",
       1,
       0.0f,
       0.0f,
       0.0f,
       1.0f,
       {},
       {},
       MonoPanGains(0.5f, 1.0f, 1.0)},
      {"mono left", 1, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, MonoPanGains(1.0f, 1.0f, 1.0)},
      {"mono right at -6 dB", 1, 0.0f, 0.0f, -6.0f, 1.0f, 0.0f, 1.0f,
       MonoPanGains(0.0f, 1.0f, DbToAmplitude(-6.0))},
      {"mono centre (on the listener)", 1, 0.0f, 0.0f, 0.0f, 1.0f, 0.25f, 0.5f,
       MonoPanGains(0.25f, 0.5f, 1.0)},
      {"mono behind", 1, 0.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f, MonoPanGains(0.5f, 0.0f, 1.0)},
      {"mono front right at 0.75 times", 1, 0.0f, 0.0f, 0.0f, 0.75f, 0.25f, 0.9f,
       MonoPanGains(0.25f, 0.9f, 1.0)},
  };
  constexpr uint32_t kPasses = 8;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Tone tone = MakeTone(c.channels, 4000);
    const uint32_t wave = LoadWave(tone, c.stored_level);
    const uint32_t player =
        MakePlayer(wave, kTemplatePausable | kTemplateForwardsAuxA, false, c.level_offset);
    ASSERT_NE(player, 0u);
    SendFloat(player, pb::kPlayerSetLevel, c.level);
    SendFloat(player, pb::kPlayerSetRatio, c.ratio);
    if (c.pan) SendFloat(player, pb::kPlayerSetAuxA, *c.pan);
    if (c.fader) SendFloat(player, pb::kPlayerSetAuxB, *c.fader);
    ASSERT_TRUE(StartAndWait(player));
    const ReferenceVoice want{&tone, kStep * c.ratio, false, c.gains};
    ExpectFrames(RunPasses(kPasses), ReferenceMix(want, 0, kPasses * kPassFrames), c.what);
    EXPECT_EQ(ended_.load(), 0u);
    ReleaseAll();
  }
}

TEST_F(EndToEnd, ALoopingWaveWrapsAndAPlainOneEndsWithTheNotification) {
  StartOutput();
  // 1000 frames loop about every 4.2 passes.
  const Tone looped = MakeTone(2, 1000);
  const uint32_t loop_player = MakePlayer(LoadWave(looped), kTemplatePausable | kTemplateLoops);
  ASSERT_TRUE(StartAndWait(loop_player));
  const ReferenceVoice looping{&looped, kStep, true, StereoGains(1.0)};
  ExpectFrames(RunPasses(10), ReferenceMix(looping, 0, 10 * kPassFrames), "looping");
  EXPECT_EQ(ended_.load(), 0u) << "a looping wave does not end";
  ReleaseAll();
  ended_ = 0;

  // A plain wave of 1000 frames ends in the fifth pass; the next update finds nothing queued.
  const Tone plain = MakeTone(1, 1000);
  const uint32_t player = MakePlayer(LoadWave(plain), kTemplatePausable);
  const uint32_t voice = VoiceOf(player);
  ASSERT_TRUE(StartAndWait(player));
  const uint32_t destroyed = Calls(kDestroyVoice);
  const ReferenceVoice once{&plain, kStep, false, MonoPanGains(0.5f, 1.0f, 1.0)};
  ExpectFrames(RunPasses(6), ReferenceMix(once, 0, 6 * kPassFrames), "to its end");
  ASSERT_TRUE(WaitFor([&] { return ended_.load() == 1; })) << "no end notification";
  EXPECT_EQ(ended_player_.load(), player - 4) << "the notification names the source player";
  EXPECT_FALSE(ended_on_test_thread_.load()) << "the end is found on the mixer thread";
  EXPECT_EQ(StateOf(voice), kStateFinished);
  EXPECT_TRUE(WaitForCalls(kDestroyVoice, destroyed)) << "the ended voice's source voice stays";
  ExpectFrames(RunPasses(2), Silence(2 * kPassFrames), "after the end");
  EXPECT_EQ(ended_.load(), 1u) << "the end is told once";
  ReleaseAll();
}

TEST_F(EndToEnd, PauseWithoutTheNotPausableByteStartsAgainFromTheBeginning) {
  StartOutput();
  const Tone tone = MakeTone(2, 4000);
  const uint32_t player = MakePlayer(LoadWave(tone), kTemplatePausable);
  const uint32_t voice = VoiceOf(player);
  ASSERT_TRUE(StartAndWait(player));
  const ReferenceVoice want{&tone, kStep, false, StereoGains(1.0)};
  ExpectFrames(RunPasses(3), ReferenceMix(want, 0, 3 * kPassFrames), "before the pause");

  // The pause releases the source voice.
  const uint32_t destroyed = Calls(kDestroyVoice);
  Send(player, pb::kPlayerPause);
  ASSERT_TRUE(WaitForCalls(kDestroyVoice, destroyed)) << "the paused voice was not released";
  EXPECT_EQ(StateOf(voice), kStatePaused);
  ExpectFrames(RunPasses(2), Silence(2 * kPassFrames), "paused");

  // The resume starts a new source voice on the whole wave.
  const uint32_t starts = Calls(kStart);
  Send(player, pb::kPlayerResume);
  ASSERT_TRUE(WaitForCalls(kStart, starts)) << "the resumed voice did not start";
  ExpectFrames(RunPasses(3), ReferenceMix(want, 0, 3 * kPassFrames), "after the resume");
  ReleaseAll();
}

TEST_F(EndToEnd, PauseWithTheNotPausableByteKeepsThePosition) {
  StartOutput();
  const Tone tone = MakeTone(2, 4000);
  // The cued player marks its wave's buffer not pausable: its voice keeps its place.
  const uint32_t player = MakePlayer(LoadWave(tone), kTemplatePausable, /*cued=*/true);
  const uint32_t voice = VoiceOf(player);
  ASSERT_EQ(ReadU8(voice + 68), 1u);
  ASSERT_TRUE(StartAndWait(player));
  const ReferenceVoice want{&tone, kStep, false, StereoGains(1.0)};
  ExpectFrames(RunPasses(3), ReferenceMix(want, 0, 3 * kPassFrames), "before the pause");

  const uint32_t stops = Calls(kStop);
  const uint32_t destroyed = Calls(kDestroyVoice);
  Send(player, pb::kPlayerPause);
  ASSERT_TRUE(WaitForCalls(kStop, stops)) << "the update did not stop the paused voice";
  EXPECT_EQ(StateOf(voice), kStatePlaying) << "the state does not change";
  EXPECT_EQ(ReadU8(voice + 12), 1u);
  ExpectFrames(RunPasses(2), Silence(2 * kPassFrames), "paused");

  const uint32_t starts = Calls(kStart);
  Send(player, pb::kPlayerResume);
  ASSERT_TRUE(WaitForCalls(kStart, starts)) << "the update did not play the voice again";
  EXPECT_EQ(Calls(kDestroyVoice), destroyed) << "the source voice was kept";
  ExpectFrames(RunPasses(3), ReferenceMix(want, 3 * kPassFrames, 3 * kPassFrames),
               "after the resume");
  ReleaseAll();
}

TEST_F(EndToEnd, AStartWithoutAnEngineEndsInTheFinishedNotification) {
  RegisterDouble(be::kXAudio2Create,
                 [](uint32_t, uint32_t, uint32_t) { return static_cast<int32_t>(0x80004005); });
  StartOutput();
  ASSERT_EQ(engine_, 0u);
  ASSERT_EQ(*be::kMasteringVoice, 0u);
  const uint32_t player = MakePlayer(LoadWave(MakeTone(1, 500)), kTemplatePausable);
  ASSERT_NE(player, 0u);
  const uint32_t voice = VoiceOf(player);
  Send(player, pb::kPlayerStart);
  ASSERT_TRUE(WaitFor([&] { return ended_.load() == 1; })) << "no finished notification";
  EXPECT_EQ(StateOf(voice), kStateFinished);
  EXPECT_EQ(ReadU32(voice + 64), 0u) << "no sound voice is kept";
  EXPECT_EQ(Calls(kCreateSourceVoice), 0u);
  ReleaseAll();
}

TEST_F(EndToEnd, ShuttingDownWithVoicesPlayingLeavesTheLayerAloneOnceTheEngineIsGone) {
  StartOutput();
  const Tone stereo = MakeTone(2, 1000);
  const Tone mono = MakeTone(1, 1000);
  const uint32_t a = MakePlayer(LoadWave(stereo), kTemplatePausable | kTemplateLoops);
  const uint32_t b = MakePlayer(LoadWave(mono), kTemplatePausable | kTemplateLoops);
  ASSERT_TRUE(StartAndWait(a));
  ASSERT_TRUE(StartAndWait(b));
  RunPasses(2);
  // Updates go on while the voices play.
  const uint32_t volumes = Calls(kSetVolume);
  ASSERT_TRUE(WaitForCalls(kSetVolume, volumes, 4));

  ShutDownOutput();
  EXPECT_TRUE(engine_released_.load());
  EXPECT_EQ(slots_after_release_.load(), 0u) << "the mixer called a voice after the release";
  EXPECT_EQ(calls_after_release_.load(), 0u) << "a voice reached the layer after the release";
  EXPECT_EQ(xa::EngineCount(), 0u);
  EXPECT_EQ(*be::kAudioEngine, 0u);
  EXPECT_EQ(*be::kMasteringVoice, 0u);
  EXPECT_EQ(StateOf(VoiceOf(a)), kStatePlaying);
  EXPECT_EQ(StateOf(VoiceOf(b)), kStatePlaying);

  // Releasing the players now only posts requests: nothing reaches the layer.
  const uint32_t voices[] = {VoiceOf(a), VoiceOf(b)};
  for (uint32_t part : players_)
    vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, part, 1u);
  players_.clear();
  EXPECT_EQ(calls_after_release_.load(), 0u);
  // The process would end here. Give back what the list still holds: each sound voice without
  // its source voice (the engine freed those), then the voice itself.
  for (uint32_t voice : voices) {
    const uint32_t sound_voice = ReadU32(voice + 64);
    if (sound_voice != 0) PlantU32(sound_voice + 12, 0);
    be::kVoiceReleaseSlot(voice);
    be::kVoiceDeleteSlot(voice, 1u);
  }
  *be::kSoundMixerVoiceList = 0;
  EXPECT_EQ(calls_after_release_.load(), 0u);
  EXPECT_EQ(slots_after_release_.load(), 2u) << "only the test's own release of each voice";
  ReleaseAll();
}

}  // namespace
}  // namespace tavo::sound::end_to_end_test
