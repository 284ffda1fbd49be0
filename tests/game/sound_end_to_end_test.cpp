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
#include "sound/framework/class_records_api.h"
#include "sound/framework/class_registry_records.h"
#include "sound/framework/id_registry_api.h"
#include "sound/framework/identified_objects_api.h"
#include "sound/framework/sound_locks_api.h"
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
  // The passes of the tone are queued to the device by now; the driver writes them in real
  // time: wait until the file holds the silence after them too.
  const uint64_t at_end = FileBytes();
  const uint64_t wanted = at_end + (kTailFrames + 8 * kPassFrames) * kFrameBytes;
  ASSERT_TRUE(WaitFor([&] { return FileBytes() >= wanted; })) << "the driver stopped writing";
  ReleaseAll();
  ShutDownOutput();

  const std::vector<float> out = ReadOutput();
  const size_t start = FindToneStart(out, tone);
  ASSERT_LT(start + kToneFrames, out.size() / 2) << "no whole tone in the file";
  const SideGains want = MonoPanGains(0.5f, 1.0f, DbToAmplitude(kPlayerLevelDb));
  EXPECT_NEAR(SideGain(out, start, tone, 0), want[0][0], 1e-3) << "left";
  EXPECT_NEAR(SideGain(out, start, tone, 1), want[0][1], 1e-3) << "right";
  // Silence before the start and after the wave's length.
  EXPECT_LT(Energy(out, 0, start), 1e-6);
  EXPECT_LT(Energy(out, start + kToneFrames + 1, start + kToneFrames + kTailFrames), 1e-6)
      << "sound after the one-shot wave's end";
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
  const uint64_t wanted = FileBytes() + (kTailFrames + 8 * kPassFrames) * kFrameBytes;
  ASSERT_TRUE(WaitFor([&] { return FileBytes() >= wanted; })) << "the driver stopped writing";
  ReleaseAll();
  ShutDownOutput();

  const std::vector<float> out = ReadOutput();
  const size_t first = FindToneStart(out, tone);
  ASSERT_LT(first + kToneFrames, out.size() / 2);
  const std::vector<float> rest(out.begin() + 2 * (first + kToneFrames), out.end());
  const size_t second = first + kToneFrames + FindToneStart(rest, tone);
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
    const uint64_t wanted = FileBytes() + uint64_t{frames} * kFrameBytes;
    return WaitFor([&] { return FileBytes() >= wanted; });
  };
  ASSERT_TRUE(wait_frames(kLoops * kToneFrames + 8 * kPassFrames)) << "the driver stopped writing";
  const size_t paused_from = FileBytes() / kFrameBytes;
  Send(player, pb::kPlayerPause);
  ASSERT_TRUE(wait_frames(kRate / 2 + 8 * kPassFrames)) << "the driver stopped writing";
  Send(player, pb::kPlayerResume);
  ASSERT_TRUE(wait_frames(kToneFrames + 8 * kPassFrames)) << "the driver stopped writing";
  EXPECT_EQ(ended_.load(), 0u) << "the looping tone ended by itself";
  Send(player, pb::kPlayerStop);
  ASSERT_TRUE(wait_frames(kTailFrames + 8 * kPassFrames)) << "the driver stopped writing";
  ReleaseAll();
  ShutDownOutput();

  const std::vector<float> out = ReadOutput();
  const size_t frames = out.size() / 2;
  const size_t start = FindToneStart(out, tone);
  ASSERT_LT(start + kLoops * kToneFrames, paused_from) << "the loop is not in the file";
  const SideGains want = MonoPanGains(0.5f, 1.0f, DbToAmplitude(kPlayerLevelDb));
  for (uint32_t loop = 0; loop < kLoops; ++loop) {
    SCOPED_TRACE(loop);
    const size_t at = start + loop * kToneFrames;
    EXPECT_NEAR(SideGain(out, at, tone, 0), want[0][0], 1e-3) << "left";
    EXPECT_NEAR(SideGain(out, at, tone, 1), want[0][1], 1e-3) << "right";
  }
  // The pause: a silent stretch after the frames written before it, then the tone again.
  const size_t silent = FirstBlock(out, paused_from, true);
  ASSERT_LT(silent, frames) << "no silence after the pause";
  const size_t back = FirstBlock(out, silent, false);
  ASSERT_LT(back, frames) << "the tone did not come back after the resume";
  EXPECT_GE(back - silent, kRate / 8) << "the pause was not silent";
  // The tone resumes where it was paused: find its phase from a block before it comes back.
  const size_t before_back = back > 480 ? back - 480 : 0;
  const std::vector<float> rest(out.begin() + 2 * before_back, out.end());
  const size_t resumed = before_back + FindToneStart(rest, tone);
  ASSERT_LT(resumed + kToneFrames / 2, frames);
  const std::vector<int16_t> half(tone.begin(), tone.begin() + kToneFrames / 2);
  EXPECT_NEAR(SideGain(out, resumed, half, 0), want[0][0], 1e-3) << "left after the resume";
  EXPECT_NEAR(SideGain(out, resumed, half, 1), want[0][1], 1e-3) << "right after the resume";
  // Silence after the stop.
  EXPECT_LT(Energy(out, frames - kTailFrames, frames), 1e-6) << "sound after the stop";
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
  const uint64_t wanted = FileBytes() + (kTailFrames + 8 * kPassFrames) * kFrameBytes;
  ASSERT_TRUE(WaitFor([&] { return FileBytes() >= wanted; })) << "the driver stopped writing";
  // The wave leaves the registry before the players and it go; the template then names nothing.
  framework::kSoundIdRegistryDetach(framework::kGetSoundIdRegistry(), wave);
  ReleaseAll();
  EXPECT_EQ(data::UnloadSoundBank(kBankName), 1u);
  ShutDownOutput();
  ReleaseBankWorld();

  const std::vector<float> out = ReadOutput();
  const size_t start = FindToneStart(out, tone);
  ASSERT_LT(start + kToneFrames, out.size() / 2) << "no whole tone in the file";
  const SideGains want = MonoPanGains(0.5f, 1.0f, DbToAmplitude(kPlayerLevelDb));
  EXPECT_GT(want[0][0], 0.0);
  EXPECT_GT(want[0][1], 0.0);
  EXPECT_NEAR(SideGain(out, start, tone, 0), want[0][0], 1e-3) << "left";
  EXPECT_NEAR(SideGain(out, start, tone, 1), want[0][1], 1e-3) << "right";
  EXPECT_LT(Energy(out, 0, start), 1e-6);
  EXPECT_LT(Energy(out, start + kToneFrames + 1, start + kToneFrames + kTailFrames), 1e-6)
      << "sound after the one-shot wave's end";
}

// The game's own path: the engine starts and loads its start-up objects from the data folder, the
// game's category set-up makes the category instance, a bank list holding the tone's wave and an
// asset template over it is loaded and committed, and the game plays the template's event under
// the category: the frames of the engine's update start it, and the tone is heard in the file.
TEST_F(SoundEndToEnd, AnEventTheGamePlaysInItsCategoryIsHeardThroughTheEnginesFrames) {
  namespace so = tavo::sound::objects;
  namespace dt = tavo::sound::data::test;
  constexpr uint64_t kToneWaveId = 0x0000000300000077;
  constexpr uint64_t kTemplateId = 0x0000000300000042;
  constexpr uint32_t kCategoryWord = 0x828373E8;
  constexpr uint32_t kStartBudgetWord = 0x828377BC;
  constexpr uint32_t kEvent = kBlock + 0x200;
  constexpr uint32_t kEventName = kBlock + 0x280;
  constexpr uint32_t kTargetRef = kBlock + 0x2C0;
  const std::vector<int16_t> tone = ToneSamples();

  TrackBlocksAndVoices();
  tavo::test::TempTree tree;
  PlantBankWorld(tree);
  so::test::PlantTemplateClassWorld();
  PlantPlayPathTables();
  PlantString(framework::kLoadedWaveClassName, dt::kLoadedWaveClassText);
  // The loaded wave as a bank's object: 2 its read, 4 the id set and filed in the registry.
  PlantU32(pb::kSoundLoadedWaveTable + 4 * 2, pb::kSoundWaveLoadSamples.kAddress);
  PlantU32(pb::kSoundLoadedWaveTable + 4 * 4, framework::kRegisteredSoundObjectSetId.kAddress);
  PlantU32(pb::kSoundLoadedWaveTable + 4 * 6, 0x82410800);
  framework::kRegisterSoundClass(
      framework::kSoundLoadedWaveClass.address(), framework::kLoadedWaveClassName, 104, 1,
      pb::kSoundWaveClass.address(), pb::kSoundLoadedWaveCreate.kAddress, 0);
  BindRegisteredSlots();
  WrapVoiceSlots();
  const dt::BankListPlanter planter(tree);
  planter.PlantDataPath();
  planter.WriteDataFile(dt::kStartupFileName, dt::StartupObjectsFile());

  // The engine's start: the output, then the start-up objects from the data folder.
  ASSERT_EQ(api::kInitSoundEngine(0), 3u);
  engine_ = *be::kAudioEngine;
  ASSERT_NE(engine_, 0u) << "the engine start did not start the output";
  output_started_ = true;
  const auto registry = api::GetSoundInstanceRegistry();
  ASSERT_NE(uint32_t{registry->startup_object_a}, 0u) << "the start-up objects were not loaded";

  // The game's category set-up: a parameter key, the category's instance under it.
  const uint32_t key = api::kNewSoundInstanceId();
  const int32_t category = static_cast<int32_t>(api::kRegisterSoundCallbacks(0, key));
  ASSERT_NE(category, -1) << "the category set-up made no instance";
  api::kSetSoundParameterByName(key, 127);  // the category at full volume, as the game sets it
  PlantU32(kCategoryWord, static_cast<uint32_t>(category));
  PlantU32(kStartBudgetWord, 4);  // voice starts per frame

  // The bank: the wave and a one-shot template over it, listed.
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
  writer.Version(3).Add(dt::LoadedWaveEntry(kToneWaveId, "tone_wave", kRate, tone)).Add(entry);
  planter.WriteDataFile("tone", writer.Build());
  planter.WriteListing("tone",
                       data::test::BankListingWriter().Id(kToneWaveId).Id(kTemplateId).Text());
  constexpr uint32_t kBankName = kBlock + 0x80;
  PlantString(kBankName, "tone");
  ASSERT_EQ(data::LoadSoundBankList(kBankName), 1u) << "the bank list did not load";
  data::CommitSoundBankList(kBankName);

  // The event record the game plays: a one-shot start of the template (kind 0), no spread, no
  // limit group.
  PlantString(kEventName, "tone_event");
  PlantU32(kEvent + 0, kEventName);
  PlantFloat(kEvent + 4, -1.0f);
  PlantFloat(kEvent + 8, -1.0f);
  PlantFloat(kEvent + 12, -1.0f);
  PlantFloat(kEvent + 16, -1.0f);
  PlantU32(kEvent + 44, 0);
  PlantU32(kTargetRef, 0x8288AE68);  // the null record
  PlantU64(kBlock + 0xC0, kTemplateId);
  framework::kSoundRefAssignId(kTargetRef, kBlock + 0xC0);
  PlantU32(kEvent + 48, ReadU32(kTargetRef));
  ASSERT_NE(framework::kSoundRefGetObject(kTargetRef), 0u) << "the template is not loaded";

  const int32_t play = api::kPlaySoundEvent(0xFFFFFFFFu, -1, category, kEvent, 0, 0);
  ASSERT_GE(play, 0) << "the game's play was refused";
  ASSERT_TRUE(RunFramesUntil([&] { return Calls(kStart) > 0; }))
      << "the engine's frames never started a voice";
  const uint64_t wanted = FileBytes() + (kToneFrames + kTailFrames + 8 * kPassFrames) * kFrameBytes;
  ASSERT_TRUE(RunFramesUntil([&] { return FileBytes() >= wanted; }))
      << "the driver stopped writing";
  RemoveEveryInstancesSlots();
  EXPECT_EQ(data::UnloadSoundBank(kBankName), 1u);
  ShutDownOutput();
  ReleaseEngineRun();
  framework::kSoundRefAssignObject(kTargetRef, 0);
  ReleaseBankWorld();

  const std::vector<float> out = ReadOutput();
  const size_t start = FindToneStart(out, tone);
  ASSERT_LT(start + kToneFrames, out.size() / 2) << "no whole tone in the file";
  EXPECT_GT(SideGain(out, start, tone, 0), 0.01) << "left";
  EXPECT_GT(SideGain(out, start, tone, 1), 0.01) << "right";
}

}  // namespace
}  // namespace tavo::sound::end_to_end_test
