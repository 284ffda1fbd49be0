// The sound engine started by the game's own start call (0x82140CB0: the output once, the default
// emitter range) plays through the mixer thread and the audio library layer into SDL's disk
// driver: SDL_AUDIODRIVER=disk, SDL_DISKAUDIOFILE in the test's own folder, 32-bit float stereo
// at 48 kHz as the layer opens its device. A 1 kHz mono tone (16-bit PCM at 48,000 Hz) is found
// in the file by correlation, since the start latency depends on the passes; its level on each
// side, its length and the silence around it are checked against the mix rule (the player's level
// through the decibel conversion, the 3D pan of a mono voice, the fold-down to stereo).
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/file_system.h>

#include "game/sound_bank_listing_writer.h"
#include "game/sound_data_file_writer.h"
#include "game/sound_end_to_end_fixture.h"
#include "game/sound_objects_asset_bytes.h"
#include "game/sound_objects_template_bytes.h"
#include "game/sound_startup_objects_writer.h"
#include "platform/files_temp_tree.h"
#include "sound/api/sound_api.h"
#include "sound/data/bank_api.h"
#include "sound/data/bank_list_api.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/classes/class_registry_records.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/streams/serial_config_api.h"

namespace tavo::sound::end_to_end_test {
namespace {

TEST_F(SoundEndToEnd, TheEngineStartsTheOutputOnceAndAToneReachesTheDiskDriverAtItsLevel) {
  EXPECT_EQ(api::kInitSoundEngine(0), 3u);
  ASSERT_NE(*be::kAudioEngine, 0u) << "the engine start did not start the output";
  engine_ = *be::kAudioEngine;
  output_started_ = true;
  EXPECT_EQ(api::kInitSoundEngine(0), 3u);
  EXPECT_EQ(*be::kAudioEngine, engine_) << "a second start started the output again";

  const std::vector<int16_t> tone = ToneSamples();
  const uint32_t wave = LoadToneWave(tone);
  ASSERT_NE(wave, 0u);
  const uint32_t player = MakePlayer(wave, kTemplatePausable);
  ASSERT_NE(player, 0u);
  SendFloat(player, pb::kPlayerSetLevel, kPlayerLevelDb);
  ASSERT_TRUE(StartAndWait(player));
  ASSERT_TRUE(WaitFor([&] { return ended_.load() == 1; })) << "the tone never ended";
  // The passes of the tone are handed to the output by now: wait until the silence after them
  // is handed too (the frames handed are read: the driver's file may hold silence between them).
  const size_t wanted = HandedFrames() + kTailFrames + 8 * kPassFrames;
  ASSERT_TRUE(WaitFor([&] { return HandedFrames() >= wanted; })) << "the driver stopped writing";
  ReleaseAll();
  ShutDownOutput();

  const std::vector<float> out = ReadHanded();
  ExpectOneShot(out, tone, MonoPanGains(0.5f, 1.0f, DbToAmplitude(kPlayerLevelDb)));
}

// The same tone placed at the left of the listener, then at its right: each is found in the
// file, the first louder on the left side and the second on the right, at the pan law's gains.
TEST_F(SoundEndToEnd, AToneMovedFromLeftToRightIsHeardOnThatSide) {
  ASSERT_EQ(api::kInitSoundEngine(0), 3u);
  engine_ = *be::kAudioEngine;
  ASSERT_NE(engine_, 0u);
  output_started_ = true;
  const std::vector<int16_t> tone = ToneSamples();
  struct Place {
    float pan;
    const char* what;
  };
  const Place places[] = {{0.0f, "left"}, {1.0f, "right"}};
  for (const Place& place : places) {
    const uint32_t player =
        MakePlayer(LoadToneWave(tone), kTemplatePausable | kTemplateForwardsAuxA);
    ASSERT_NE(player, 0u);
    SendFloat(player, pb::kPlayerSetAuxA, place.pan);
    SendFloat(player, pb::kPlayerSetAuxB, 1.0f);
    const uint32_t ends = ended_.load();
    ASSERT_TRUE(StartAndWait(player)) << place.what;
    ASSERT_TRUE(WaitFor([&] { return ended_.load() == ends + 1; })) << place.what;
  }
  const size_t wanted = HandedFrames() + kTailFrames + 8 * kPassFrames;
  ASSERT_TRUE(WaitFor([&] { return HandedFrames() >= wanted; })) << "the driver stopped writing";
  ReleaseAll();
  ShutDownOutput();

  const std::vector<float> out = ReadHanded();
  const auto [first, second] = FindTwoToneStarts(out, tone);
  ASSERT_LT(first + kToneFrames, out.size() / 2);
  ASSERT_LT(second + kToneFrames, out.size() / 2) << "the second tone is not in the file";
  const SideGains left = MonoPanGains(0.0f, 1.0f, 1.0);
  const SideGains right = MonoPanGains(1.0f, 1.0f, 1.0);
  EXPECT_NEAR(SideGain(out, first, tone, 0), left[0][0], 1e-3);
  EXPECT_NEAR(SideGain(out, first, tone, 1), left[0][1], 1e-3);
  EXPECT_GT(SideGain(out, first, tone, 0), SideGain(out, first, tone, 1)) << "left";
  EXPECT_NEAR(SideGain(out, second, tone, 0), right[0][0], 1e-3);
  EXPECT_NEAR(SideGain(out, second, tone, 1), right[0][1], 1e-3);
  EXPECT_GT(SideGain(out, second, tone, 1), SideGain(out, second, tone, 0)) << "right";
}

// A looping tone goes on past its wave's length until it is stopped; a pause silences it and a
// resume brings it back at the same level.
TEST_F(SoundEndToEnd, ALoopingTonePlaysOnIsSilentWhilePausedAndEndsWhenStopped) {
  ASSERT_EQ(api::kInitSoundEngine(0), 3u);
  engine_ = *be::kAudioEngine;
  ASSERT_NE(engine_, 0u);
  output_started_ = true;
  const std::vector<int16_t> tone = ToneSamples();
  const uint32_t player = MakePlayer(LoadToneWave(tone), kTemplatePausable | kTemplateLoops);
  ASSERT_NE(player, 0u);
  SendFloat(player, pb::kPlayerSetLevel, kPlayerLevelDb);
  ASSERT_TRUE(StartAndWait(player));
  // Three wave lengths of the loop in the file (after the frames written before the start).
  constexpr uint32_t kLoops = 3;
  const auto wait_frames = [&](uint32_t frames) {
    const size_t wanted = HandedFrames() + frames;
    return WaitFor([&] { return HandedFrames() >= wanted; });
  };
  ASSERT_TRUE(wait_frames(kLoops * kToneFrames + 8 * kPassFrames)) << "the driver stopped writing";
  const size_t paused_from = HandedFrames();
  Send(player, pb::kPlayerPause);
  ASSERT_TRUE(wait_frames(kRate / 2 + 8 * kPassFrames)) << "the driver stopped writing";
  Send(player, pb::kPlayerResume);
  ASSERT_TRUE(wait_frames(kToneFrames + 8 * kPassFrames)) << "the driver stopped writing";
  EXPECT_EQ(ended_.load(), 0u) << "the looping tone ended by itself";
  Send(player, pb::kPlayerStop);
  ASSERT_TRUE(wait_frames(kTailFrames + 8 * kPassFrames)) << "the driver stopped writing";
  ReleaseAll();
  ShutDownOutput();

  const std::vector<float> file = ReadOutput();
  EXPECT_LT(FindToneStart(file, tone), file.size() / 2) << "the tone never reached the driver";
  const std::vector<float> out = ReadHanded();
  const size_t frames = out.size() / 2;
  const SideGains want = MonoPanGains(0.5f, 1.0f, DbToAmplitude(kPlayerLevelDb));
  const size_t back = ExpectLoopsPauseAndStop(out, tone, want, kLoops, paused_from);
  ASSERT_LT(back, frames);
  // The tone resumes where it was paused: find its phase from a block before it comes back.
  const size_t before_back = back > 480 ? back - 480 : 0;
  const std::vector<float> rest(out.begin() + 2 * before_back, out.end());
  const size_t resumed = before_back + FindToneStart(rest, tone);
  ASSERT_LT(resumed + kToneFrames / 2, frames);
  const std::vector<int16_t> half(tone.begin(), tone.begin() + kToneFrames / 2);
  EXPECT_NEAR(SideGain(out, resumed, half, 0), want[0][0], 1e-3) << "left after the resume";
  EXPECT_NEAR(SideGain(out, resumed, half, 1), want[0][1], 1e-3) << "right after the resume";
}

// A bank list (a data file written with one asset template and its listing) is loaded and
// committed after the engine's start; the template found under its id names the tone's wave by
// its id, and the instance it makes is a source player over that wave, which plays the one-shot
// tone through the engine's output into the driver's file at its level on both sides, then ends.
TEST_F(SoundEndToEnd, AnAssetTemplateOverTheToneMakesAPlayerThatIsHeardAndEnds) {
  namespace so = tavo::sound::objects;
  constexpr uint64_t kToneWaveId = 0x0000000100000077;
  constexpr uint64_t kTemplateId = 0x0000000200000042;
  // The image's word in the loaded wave's "make an instance for a template" slot; the slot
  // binding serves it.
  constexpr uint32_t kWaveMakeInstanceCode = 0x82410800;
  EXPECT_EQ(api::kInitSoundEngine(0), 3u);
  ASSERT_NE(*be::kAudioEngine, 0u) << "the engine start did not start the output";
  engine_ = *be::kAudioEngine;
  output_started_ = true;

  const std::vector<int16_t> tone = ToneSamples();
  const uint32_t wave = LoadToneWave(tone);
  ASSERT_NE(wave, 0u);
  // The wave filed under its id, as a loaded bank files its objects.
  framework::kSoundIdRegistryAttach(framework::kGetSoundIdRegistry(), wave);
  PlantU32(pb::kSoundLoadedWaveTable + 4 * 6, kWaveMakeInstanceCode);
  tavo::test::TempTree tree;
  PlantBankWorld(tree);
  // The slots of the tables planted here; the voice slots, bound again, are watched again.
  BindRegisteredSlots();
  WrapVoiceSlots();

  so::test::AssetTemplateFields fields;
  fields.id = kTemplateId;
  fields.name = "tone";
  fields.flags = kTemplatePausable;
  fields.asset_id = kToneWaveId;
  data::test::DataFileEntry entry;
  entry.type_name = "AssetTemplate";
  entry.id = kTemplateId;
  entry.leading = "tone";
  entry.body = so::test::AssetTemplateBytes(fields);
  data::test::SoundDataFileWriter writer;
  writer.Version(3).Add(entry);
  const data::test::BankListPlanter planter(tree);
  planter.PlantDataPath();
  planter.WriteDataFile("tone", writer.Build());
  planter.WriteListing("tone", data::test::BankListingWriter().Id(kTemplateId).Text());
  constexpr uint32_t kBankName = kBlock + 0x80;
  PlantString(kBankName, "tone");
  ASSERT_EQ(data::LoadSoundBankList(kBankName), 1u) << "the bank list did not load";
  data::CommitSoundBankList(kBankName);
  PlantU64(kBlock + 0xC0, kTemplateId);
  const uint32_t asset_template = framework::SoundIdRegistryLookupObject(
      framework::kGetSoundIdRegistry(), vdk::GuestPtr<framework::SoundId>(kBlock + 0xC0));
  ASSERT_NE(asset_template, 0u) << "the committed bank holds no template under its id";
  EXPECT_EQ(ReadU32(asset_template), pb::kSoundAssetTemplateTable);

  const uint32_t player = so::kSoundAssetTemplateCreateInstance(asset_template);
  ASSERT_NE(player, 0u) << "the template made no instance over the loaded wave";
  players_.push_back(player);
  EXPECT_EQ(ReadU32(player - 4), 0x8200A4D8u) << "not a source player";
  EXPECT_EQ(ReadU32(player + 8), asset_template) << "the player's owner";
  PlantU32(kBlock, kReceiver);
  Send(player, pb::kSourceMessageSetEndReceiver, kBlock);
  SendFloat(player, pb::kPlayerSetLevel, kPlayerLevelDb);
  ASSERT_TRUE(StartAndWait(player));
  ASSERT_TRUE(WaitFor([&] { return ended_.load() == 1; })) << "the tone never ended";
  const size_t wanted = HandedFrames() + kTailFrames + 8 * kPassFrames;
  ASSERT_TRUE(WaitFor([&] { return HandedFrames() >= wanted; })) << "the driver stopped writing";
  // The wave leaves the registry before the players and it go; the template then names nothing.
  framework::kSoundIdRegistryDetach(framework::kGetSoundIdRegistry(), wave);
  ReleaseAll();
  EXPECT_EQ(data::UnloadSoundBank(kBankName), 1u);
  ShutDownOutput();
  ReleaseBankWorld();

  const std::vector<float> out = ReadHanded();
  ExpectOneShot(out, tone, MonoPanGains(0.5f, 1.0f, DbToAmplitude(kPlayerLevelDb)));
}

// A one-shot event: started by the engine's frames, heard at the template's level through the
// centre of the pan law, silent before it and after the wave's length.
TEST_F(SoundGameEndToEnd, AnEventTheGamePlaysInItsCategoryIsHeardAtItsLevelAndEnds) {
  constexpr uint64_t kTemplateId = 0x0000000300000042;
  constexpr float kTemplateLevelDb = -6.0f;
  ASSERT_NO_FATAL_FAILURE(PlayStarted({kTemplateId, kTemplatePausable, kTemplateLevelDb}));
  ASSERT_TRUE(WaitHandedFrames(kToneFrames + kTailFrames + 8 * kPassFrames))
      << "the driver stopped writing";
  EndGame();

  const std::vector<float> out = ReadHanded();
  ExpectOneShot(out, tone_, MonoPanGains(0.5f, 1.0f, DbToAmplitude(kTemplateLevelDb)));
}

// A looping event goes on past its wave's length; the game's pause silences it and the pop of the
// pause brings it back; stopping the category's instance ends it.
TEST_F(SoundGameEndToEnd, ALoopingEventPlaysOnIsSilentUnderTheGamesPauseAndStopsWithItsCategory) {
  constexpr uint64_t kLoopId = 0x0000000300000043;
  ASSERT_NO_FATAL_FAILURE(PlayStarted({kLoopId, kTemplatePausable | kTemplateLoops, 0.0f}));
  constexpr uint32_t kLoops = 3;
  ASSERT_TRUE(WaitHandedFrames(kLoops * kToneFrames + 8 * kPassFrames))
      << "the driver stopped writing";
  const size_t paused_from = HandedFrames();
  api::kPushSoundPause();
  ASSERT_TRUE(WaitHandedFrames(kRate / 2 + 8 * kPassFrames)) << "the driver stopped writing";
  api::kPopSoundPause();
  ASSERT_TRUE(WaitHandedFrames(kToneFrames + 8 * kPassFrames)) << "the driver stopped writing";
  api::kStopSoundInstance(category_);
  ASSERT_TRUE(WaitHandedFrames(kTailFrames + 8 * kPassFrames)) << "the driver stopped writing";
  EndGame();

  const std::vector<float> file = ReadOutput();
  EXPECT_LT(FindToneStart(file, tone_), file.size() / 2) << "the tone never reached the driver";
  const std::vector<float> out = ReadHanded();
  ExpectLoopsPauseAndStop(out, tone_, MonoPanGains(0.5f, 1.0f, 1.0), kLoops, paused_from);
}

// Unloading the bank while its looping event plays: the players are paused and stopped before
// the bank's objects go, so the tone ends and the engine's frames go on without a fault.
TEST_F(SoundGameEndToEnd, UnloadingTheBankWhileItsLoopPlaysEndsTheTone) {
  constexpr uint64_t kLoopId = 0x0000000300000044;
  ASSERT_NO_FATAL_FAILURE(PlayStarted({kLoopId, kTemplatePausable | kTemplateLoops, 0.0f}));
  ASSERT_TRUE(WaitHandedFrames(2 * kToneFrames + 8 * kPassFrames))
      << "the driver stopped writing";
  const size_t unloaded_from = HandedFrames();
  EXPECT_EQ(data::UnloadSoundBank(kBankName), 1u);
  ASSERT_TRUE(WaitHandedFrames(kTailFrames + 8 * kPassFrames)) << "the driver stopped writing";
  EndGame(false);

  // The frames handed to the output: the driver's file may hold silence between them.
  const std::vector<float> out = ReadHanded();
  const size_t frames = out.size() / 2;
  const size_t start = FindToneStart(out, tone_);
  ASSERT_LT(start + 2 * kToneFrames, unloaded_from) << "the loop is not in the file";
  EXPECT_NEAR(SideGain(out, start + kToneFrames, tone_, 0), MonoPanGains(0.5f, 1.0f, 1.0)[0][0],
              1e-3);
  EXPECT_LT(FirstBlock(out, unloaded_from, true), frames) << "the tone went on after the unload";
  EXPECT_LT(Energy(out, frames - kTailFrames, frames), 1e-6) << "sound at the end";
}

}  // namespace
}  // namespace tavo::sound::end_to_end_test
