// SoundEndToEnd: the sound engine, started by the game's own start call, playing through the
// mixer thread and the audio library layer into SDL's disk driver (SDL_AUDIODRIVER=disk,
// SDL_DISKAUDIOFILE in the test's own folder, 32-bit float stereo at 48 kHz as the layer opens
// its device). The fixture loads a 1 kHz mono tone (16-bit PCM at 48,000 Hz) as a wave, waits on
// the file's size (never a fixed sleep), finds the tone in the file by correlation and measures
// its gain on each side by least squares; the teardown gives back the locks the engine keeps for
// the whole run.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include <vdkruntime/audio/sdl_audio_system.h>
#include <vdkruntime/files/file_system.h>

#include "fuzz/fuzz_sound_float_tables.h"
#include "game/sound_backend_end_to_end_fixture.h"
#include "game/sound_bank_listing_writer.h"
#include "game/sound_data_file_writer.h"
#include "game/sound_objects_asset_bytes.h"
#include "game/sound_objects_template_bytes.h"
#include "game/sound_startup_objects_writer.h"
#include "platform/files_temp_tree.h"
#include "sound/api/sound_api.h"
#include "sound/data/bank_api.h"
#include "sound/data/bank_list_api.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/classes/class_registry_records.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/objects/asset_template_api.h"
#include "sound/playback/instances/instance_slots_api.h"
#include "sound/playback/instances/sound_instances_api.h"
#include "sound/streams/file_cache_records.h"
#include "sound/streams/serial_config_api.h"
#include "sound/values/float_type_api.h"
#include "sound/values/float_type_records.h"

namespace tavo::sound::end_to_end_test {

namespace fs = std::filesystem;
namespace api = tavo::sound::api;

constexpr uint32_t kRate = 48000;
constexpr uint32_t kToneHz = 1000;
constexpr uint32_t kToneFrames = kRate / 2;  // half a second
constexpr double kToneAmplitude = 0.5;
constexpr float kPlayerLevelDb = -6.0f;
// Output frames of silence wanted in the file after the tone.
constexpr uint32_t kTailFrames = kRate / 4;
constexpr size_t kFrameBytes = 2 * sizeof(float);

// The SDL output, keeping a copy of every frame the engine hands it. The driver's file holds the
// same frames in the same order, with silence wherever the device found its queue empty when it
// wrote (a processing thread late on a loaded machine): a check of where a sound lies against
// another, or against the moment something was asked, reads the frames handed.
class HandedOutput final : public vdk::audio::AudioSystem {
 public:
  HandedOutput(std::unique_ptr<vdk::audio::AudioSystem> device, std::shared_ptr<Capture> handed)
      : device_(std::move(device)), handed_(std::move(handed)) {}
  std::string_view name() const override { return device_->name(); }
  bool Submit(std::span<const float> interleaved) override {
    {
      std::lock_guard lock(handed_->mu);
      handed_->samples.insert(handed_->samples.end(), interleaved.begin(), interleaved.end());
    }
    return device_->Submit(interleaved);
  }
  size_t queued_bytes() const override { return device_->queued_bytes(); }
  void Pause() override { device_->Pause(); }
  void Resume() override { device_->Resume(); }

 private:
  std::unique_ptr<vdk::audio::AudioSystem> device_;
  std::shared_ptr<Capture> handed_;
};

// A folder of the test's own for the driver's file, removed afterwards.
class TestFolder {
 public:
  TestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            ("tavo_sound_e2e_" + std::to_string(::getpid()) + "_" + info->name());
    fs::create_directories(path_);
  }
  ~TestFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class SoundEndToEnd : public SoundBackendEndToEndTest {
 protected:
  void SetUp() override {
    // SDL reads the driver's settings when its audio starts (the first mastering voice).
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", output_file_.c_str(), 1);
    SoundBackendEndToEndTest::SetUp();
    // The layer's own output (SDL's device, the frames handed to it kept) and processing
    // thread, as the game runs it.
    xa::SetOutputFactory([handed = handed_]() -> std::unique_ptr<vdk::audio::AudioSystem> {
      auto device = vdk::audio::sdl::SDLAudioSystem::Create(nullptr);
      if (device == nullptr) return nullptr;
      return std::make_unique<HandedOutput>(std::move(device), handed);
    });
    xa::SetProcessingThreads(true);
  }

  void TearDown() override {
    // The sound file cache's lock is made once at start-up and kept for the whole run: give it
    // back so that the block count sees only the test's own blocks.
    if (output_started_) ShutDownOutput();
    if (const uint32_t lock = *streams::kSoundFileCacheLock; lock != 0) {
      framework::kFreeSoundLock(lock);
      *streams::kSoundFileCacheLock = 0;
    }
    SoundBackendEndToEndTest::TearDown();
  }

  uint64_t FileBytes() const {
    std::error_code error;
    const auto size = fs::file_size(output_file_, error);
    return error ? 0 : size;
  }
  std::vector<float> ReadOutput() const {
    std::ifstream in(output_file_, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
  }

  // The frames the engine has handed to the output so far, and a copy of them.
  size_t HandedFrames() const {
    std::lock_guard lock(handed_->mu);
    return handed_->samples.size() / 2;
  }
  std::vector<float> ReadHanded() const {
    std::lock_guard lock(handed_->mu);
    return handed_->samples;
  }

  // A mono 16-bit wave of the tone at 48,000 Hz, read from the bank stream.
  uint32_t LoadToneWave(const std::vector<int16_t>& samples) {
    pb::test::BankBytes format;
    format.U16(kPcmCodec).U16(1).U32(kRate).U32(kRate * 2).U16(2).U16(4);
    format.bytes.resize(52, 0);
    pb::test::StoredWave record;
    record.id = 0x0000000100000077;
    record.data_offset = 0;
    record.data_size = static_cast<uint32_t>(samples.size() * 2);
    record.sample_word = 0;
    record.level_bits = 0;  // 0 dB
    record.format = format.bytes;
    pb::test::BankBytes out = pb::test::WaveRecord(record);
    for (int16_t s : samples)
      out.U16(static_cast<uint16_t>(s));
    SetStreamBytes(out.bytes);
    const uint32_t wave = pb::kSoundLoadedWaveCreate();
    if (wave == 0) return 0;
    pb::kSoundWaveLoadSamples(wave, streams::test::kStream);
    waves_.push_back(wave);
    return wave;
  }

  // Runs the engine's frames until the condition holds: one UpdateSoundEngine per frame, a frame
  // being 1/60 s of output in the driver's file (the driver writes in real time), so the engine
  // is updated at the game's pace and never sleeps. False when the file stops growing or the
  // condition does not hold within 30 s.
  bool RunFramesUntil(const std::function<bool()>& condition) {
    constexpr uint64_t kFrameOutputBytes = uint64_t{kRate / 60} * kFrameBytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      api::kUpdateSoundEngine();
      if (condition()) return true;
      const uint64_t next = FileBytes() + kFrameOutputBytes;
      if (!WaitFor([&] { return FileBytes() >= next; })) return false;
      if (std::chrono::steady_clock::now() > deadline) return condition();
    }
  }

  // What loading a bank list needs of the image: the file, sub and memory stream tables, the
  // "rb" open mode, the serial configuration built in place; the asset template's class tables,
  // names and registration; the creation listener off. The files live below the tree, mounted as
  // the game's data root.
  void PlantBankWorld(const tavo::test::TempTree& tree) {
    vdk::files::FileSystem::Get().Configure(tree.Roots());
    PlantString(0x82005D78, "rb");
    const auto plant_words = [&](uint32_t at, std::initializer_list<uint32_t> words) {
      for (const uint32_t word : words) {
        PlantU32(at, word);
        at += 4;
      }
    };
    plant_words(0x8200C1D8, {0x82160298, 0x82160288, 0x82160678});
    plant_words(0x8200C1E4, {0, 0x821604E8});
    plant_words(0x8200C1EC, {0, 24});
    plant_words(0x8200CC58, {0x8216A918, 0x8216A8F8, 0x8216A908});
    plant_words(0x8200CC64, {0, 0x8216A5B0});
    plant_words(0x8200CC6C, {0, 24});
    plant_words(0x8200B418, {0x82154128, 0x82154108, 0x82154118});
    plant_words(0x8200B424, {0x82154138, 0x82153FD8});
    plant_words(0x8200B42C, {0, 20});
    plant_words(0x8200C618, {0x82164738, 0x82164928, 0x82164790});
    streams::kSerialConfigConstruct(streams::test::kConfig);
    serial_config_built_ = true;
    objects::test::PlantAssetTemplateClassTables();
    PlantU32(0x8288B0A8, 0);  // no creation listener
    PlantString(0x8200E068, "AssetBase");
    PlantString(0x8200C608, "AssetTemplate");
    objects::RegisterSoundAssetTemplateClasses();
  }

  // The image's method tables the game's play path calls through, as the image holds them: a
  // slot whose function has an entry holds that entry.
  void PlantPlayPathTables() {
    const auto plant_words = [&](uint32_t at, std::initializer_list<uint32_t> words) {
      for (const uint32_t word : words) {
        PlantU32(at, word);
        at += 4;
      }
    };
    // The parameter registry: 0 find, 1 create through a type.
    plant_words(pb::kSoundParameterRegistryTable, {pb::kSoundParameterRegistryFind.kAddress,
                                                   pb::kSoundParameterRegistryCreate.kAddress});
    // The float kind's tables in the image.
    tavo::fuzz::PlantSoundFloatTables();
    PlantU32(values::kSoundFloatNamedParameterTable,
             values::kSoundFloatNamedParameterDelete.kAddress);
    // The emitter (the player of a voice) and its parameters' and child set's tables.
    plant_words(pb::kSoundEmitterTable, {0x8215BA38, 0x8215BA88, 0x8215B790});
    for (const vdk::guest::ImageTable& table :
         {pb::kCombinerBaseMethods, pb::kSumCombinerMethods, pb::kProductCombinerMethods,
          pb::kSoundEmitterMethodTable, pb::kChildSetMethodTable, pb::kChildSetRegistryMethodTable,
          vdk::guest::ImageTable{pb::kSoundAssetTemplateTable, 4, 7},
          vdk::guest::ImageTable{objects::kSoundAssetTemplateBaseTable, 4, 7}}) {
      PlantSlotCodes(table);
    }
  }

  // Gives each empty slot of the table a code address of its own, which the slot binding then
  // gives the function bound to that table and slot.
  void PlantSlotCodes(const vdk::guest::ImageTable& table) {
    for (uint32_t slot = 0; slot < table.count; ++slot) {
      const uint32_t at = table.EntryAddress(slot);
      if (ReadU32(at) != 0) continue;
      PlantU32(at, next_slot_code_);
      next_slot_code_ += 4;
    }
  }

  uint32_t next_slot_code_ = 0x82411000;

  // Gives back what the engine and the bank world keep for the whole run: the bank and list
  // registries (their exit routines delete through the id registry, so they go before it), the
  // engine lock, the serial configuration and the data root. Runs after the output is shut down.
  void ReleaseBankWorld() {
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    if (const uint32_t lock = *api::kSoundEngineLockWord; lock != 0) {
      framework::kFreeSoundLock(lock);
      *api::kSoundEngineLockWord = 0;
    }
    if (serial_config_built_) streams::kSerialConfigDestruct(streams::test::kConfig);
    serial_config_built_ = false;
    vdk::files::FileSystem::Get().Configure({});
  }

  // Keeps the voices the engine obtains, so that the end of a case can give back the voices the
  // engine keeps.
  void TrackVoices() {
    const vdk::GuestFunction obtain =
        vdk::runtime::ReadFunctionTable(base(), api::kObtainSoundVoice.kAddress);
    ASSERT_NE(obtain, nullptr);
    RegisterRawDouble(api::kObtainSoundVoice.kAddress,
                      [this, obtain](vdk::PPCContext& c, uint8_t* b) {
                        obtain(c, b);
                        if (c.r3.u32 != 0) voices_.push_back(c.r3.u32);
                      });
  }

  // The instances of the run, in id order.
  std::vector<uint32_t> Instances() {
    const auto instances =
        api::GetSoundInstanceRegistry().Field(&api::SoundInstanceRegistry::instances);
    std::vector<uint32_t> found;
    const uint32_t end = framework::SoundTreeEnd(instances);
    uint32_t node = framework::SoundTreeBegin(instances);
    for (uint32_t left = instances->count; node != end && left != 0; --left) {
      found.push_back(ReadU32(framework::SoundTreeElement(node) + 4));
      node = framework::SoundTreeNext(node);
    }
    return found;
  }

  // Ends what the game played: every instance loses its slots, with their voices and players.
  void RemoveEveryInstancesSlots() {
    for (const uint32_t instance : Instances())
      pb::kSoundInstanceRemoveSlots(instance, -2);
  }

  // Gives back what the engine keeps for the whole run once the game has played through it: the
  // instances (their slots removed before), the start-up objects and the pooled callback
  // records. Runs after the output is shut down and the banks are unloaded.
  void ReleaseEngineRun() {
    for (const uint32_t instance : Instances())
      pb::kSoundInstanceDelete(instance, 1);
    // The removed slots wait in the free pool for the rest of the run.
    for (uint32_t slot = api::kSoundInstanceSlotPool->next; slot != 0;
         slot = api::kSoundInstanceSlotPool->next) {
      pb::kSoundInstanceSlotUnlink(slot);
      pb::kSoundInstanceSlotDelete(slot, 1);
    }
    // Voices without a game object are kept by nobody once released: the ones still there go.
    for (const uint32_t voice : voices_) {
      if (!Live(voice)) continue;
      if (api::VoicePtr(voice)->link_slot != 0) api::kUnlinkListNode(api::VoicePtr(voice));
      api::kSoundVoiceDestroy(api::VoicePtr(voice));
      framework::kSoundFree(voice);
    }
    voices_.clear();
    const auto registry = api::GetSoundInstanceRegistry();
    for (const uint32_t object :
         {uint32_t{registry->startup_entry}, uint32_t{registry->startup_object_a},
          uint32_t{registry->startup_object_b}}) {
      if (object != 0) framework::kDataObjectDelete(object, 1);
    }
    registry->startup_entry = 0;
    registry->startup_object_a = 0;
    registry->startup_object_b = 0;
    for (uint32_t record = api::kSoundCallbackRecordPool->previous; record != 0;) {
      const uint32_t next = ReadU32(record + 4);
      framework::kSoundFree(record);
      record = next;
    }
    api::kSoundCallbackRecordPool->previous = 0;
  }

  std::vector<uint32_t> voices_;
  bool serial_config_built_ = false;
  const std::shared_ptr<Capture> handed_ = std::make_shared<Capture>();
  TestFolder folder_;
  std::string output_file_ = (folder_.path() / "output.raw").string();
};

inline std::vector<int16_t> ToneSamples() {
  std::vector<int16_t> samples(kToneFrames);
  for (uint32_t i = 0; i < kToneFrames; ++i) {
    const double v = kToneAmplitude * std::sin(2 * std::numbers::pi * kToneHz * i / kRate);
    samples[i] = static_cast<int16_t>(std::lround(v * 32767.0));
  }
  return samples;
}

// The frame where the tone starts: the first frame above a threshold, refined by the best
// correlation with the tone's first 2,000 frames within a period around it.
inline size_t FindToneStart(const std::vector<float>& stereo, const std::vector<int16_t>& tone) {
  const size_t frames = stereo.size() / 2;
  size_t first = 0;
  while (first < frames && std::fabs(stereo[2 * first]) + std::fabs(stereo[2 * first + 1]) < 1e-3)
    ++first;
  if (first == frames) return frames;
  constexpr size_t kWindow = 2000;
  const size_t period = kRate / kToneHz;
  size_t best = first;
  double best_score = -1e300;
  for (size_t at = first > period ? first - period : 0; at <= first + period; ++at) {
    if (at + kWindow > frames) break;
    double score = 0;
    for (size_t i = 0; i < kWindow; ++i)
      score += (stereo[2 * (at + i)] + stereo[2 * (at + i) + 1]) * tone[i];
    if (score > best_score) {
      best_score = score;
      best = at;
    }
  }
  return best;
}

// The gain of one side over the tone, by least squares against the tone's samples.
inline double SideGain(const std::vector<float>& stereo, size_t start,
                       const std::vector<int16_t>& tone, int side) {
  double dot = 0, norm = 0;
  for (size_t i = 0; i < tone.size(); ++i) {
    const double r = tone[i] / 32768.0;
    dot += stereo[2 * (start + i) + side] * r;
    norm += r * r;
  }
  return dot / norm;
}

inline double Energy(const std::vector<float>& stereo, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = 2 * from; i < 2 * to && i < stereo.size(); ++i)
    sum += stereo[i] * stereo[i];
  return sum;
}

// Blocks of 480 frames (10 ms): the first block from `from` whose energy is below the silence
// bound (`silent` true) or above it (false); the frame count when there is none.
inline size_t FirstBlock(const std::vector<float>& stereo, size_t from, bool silent) {
  constexpr size_t kBlock = 480;
  const size_t frames = stereo.size() / 2;
  for (size_t at = from; at + kBlock <= frames; at += kBlock) {
    if ((Energy(stereo, at, at + kBlock) < 1e-6) == silent) return at;
  }
  return frames;
}

// The one-shot tone in the file at the side gains (the first row of `want`), silence before it and
// after the wave's length.
inline void ExpectOneShot(const std::vector<float>& out, const std::vector<int16_t>& tone,
                          const SideGains& want) {
  const size_t start = FindToneStart(out, tone);
  ASSERT_LT(start + kToneFrames, out.size() / 2) << "no whole tone in the file";
  EXPECT_NEAR(SideGain(out, start, tone, 0), want[0][0], 1e-3) << "left";
  EXPECT_NEAR(SideGain(out, start, tone, 1), want[0][1], 1e-3) << "right";
  EXPECT_LT(Energy(out, 0, start), 1e-6) << "sound before the tone";
  EXPECT_LT(Energy(out, start + kToneFrames + 1, start + kToneFrames + kTailFrames), 1e-6)
      << "sound after the one-shot wave's end";
}

// A looping tone in the frames handed to the output: `loops` wave lengths at the side gains before
// `paused_from` (the count of frames handed when the pause was asked: every one of them was mixed
// before it), then a silent stretch of at least 1/8 s, the tone back, and silence at the end (after
// the stop). The frame the tone came back at (the frame count when it did not). The frames are
// the ones handed, not the driver's file: a device that found its queue empty wrote silence
// between them, which moves every later loop.
inline size_t ExpectLoopsPauseAndStop(const std::vector<float>& out,
                                      const std::vector<int16_t>& tone, const SideGains& want,
                                      uint32_t loops, size_t paused_from) {
  const size_t frames = out.size() / 2;
  const size_t start = FindToneStart(out, tone);
  EXPECT_LT(start + loops * kToneFrames, paused_from) << "the loop is not in the file";
  if (start + loops * kToneFrames >= paused_from) return frames;
  for (uint32_t loop = 0; loop < loops; ++loop) {
    SCOPED_TRACE(loop);
    const size_t at = start + loop * kToneFrames;
    EXPECT_NEAR(SideGain(out, at, tone, 0), want[0][0], 1e-3) << "left";
    EXPECT_NEAR(SideGain(out, at, tone, 1), want[0][1], 1e-3) << "right";
  }
  EXPECT_LT(Energy(out, frames - kTailFrames, frames), 1e-6) << "sound after the stop";
  const size_t silent = FirstBlock(out, paused_from, true);
  EXPECT_LT(silent, frames) << "no silence after the pause";
  if (silent >= frames) return frames;
  const size_t back = FirstBlock(out, silent, false);
  EXPECT_LT(back, frames) << "the tone did not come back after the pause";
  if (back < frames) { EXPECT_GE(back - silent, kRate / 8) << "the pause was not silent"; }
  return back;
}

// The starts of two successive tones in the file: the first, then the first after its end.
inline std::pair<size_t, size_t> FindTwoToneStarts(const std::vector<float>& stereo,
                                                   const std::vector<int16_t>& tone) {
  const size_t frames = stereo.size() / 2;
  const size_t first = FindToneStart(stereo, tone);
  if (first + tone.size() >= frames) return {first, frames};
  const std::vector<float> rest(stereo.begin() + 2 * (first + tone.size()), stereo.end());
  return {first, first + tone.size() + FindToneStart(rest, tone)};
}

// The game's own path: the start-up file below the data path, the engine's start (the output and
// the start-up objects), the game's category set-up, a bank list holding the tone's wave and asset
// templates over it, events the game plays under the category and the engine's frames.
class SoundGameEndToEnd : public SoundEndToEnd {
 protected:
  static constexpr uint64_t kToneWaveId = 0x0000000300000077;
  static constexpr uint32_t kCategoryWord = 0x828373E8;
  static constexpr uint32_t kStartBudgetWord = 0x828377BC;
  static constexpr uint32_t kBankName = kBlock + 0x80;
  static constexpr uint32_t kEvents = kBlock + 0x200;  // 0x80 bytes each: record, name, reference

  struct Template {
    uint64_t id;
    uint8_t flags;
    float level_db;
  };

  // The image, the start-up file and the engine's start; then the category set-up with the
  // game's emitter callback table (0: the engine's default one). A failure names the step that
  // did not hold.
  ::testing::AssertionResult StartGame(uint32_t callbacks = 0) {
    namespace so = tavo::sound::objects;
    namespace dt = tavo::sound::data::test;
    TrackVoices();
    PlantBankWorld(tree_);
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
    // The engine starts before the game sets the sound data path (the game's start-up order):
    // the start-up file is found at its own fixed path.
    const dt::Bytes startup = dt::StartupObjectsFile();
    tree_.Write(std::string(dt::kStartupFilePath),
                std::string_view(reinterpret_cast<const char*>(startup.data()), startup.size()));

    if (api::kInitSoundEngine(0) != 3u) return ::testing::AssertionFailure() << "engine start";
    planter_.PlantDataPath();
    engine_ = *be::kAudioEngine;
    if (engine_ == 0) return ::testing::AssertionFailure() << "the start started no output";
    output_started_ = true;
    if (api::GetSoundInstanceRegistry()->startup_object_a == 0)
      return ::testing::AssertionFailure() << "the start-up objects were not loaded";

    // The game's category set-up: a parameter key, the category's instance under it, the
    // category at full volume.
    const uint32_t key = api::kNewSoundInstanceId();
    category_ = static_cast<int32_t>(api::kRegisterSoundCallbacks(callbacks, key));
    if (category_ == -1) return ::testing::AssertionFailure() << "no category instance";
    api::kSetSoundParameterByName(key, 127);
    PlantU32(kCategoryWord, static_cast<uint32_t>(category_));
    PlantU32(kStartBudgetWord, 4);  // voice starts per frame
    return ::testing::AssertionSuccess();
  }

  // The bank "tone": the wave and the templates over it, listed; loaded and committed.
  ::testing::AssertionResult LoadBank(std::initializer_list<Template> templates) {
    namespace so = tavo::sound::objects;
    namespace dt = tavo::sound::data::test;
    data::test::SoundDataFileWriter writer;
    writer.Version(3).Add(dt::LoadedWaveEntry(kToneWaveId, "tone_wave", kRate, tone_));
    data::test::BankListingWriter listing;
    listing.Id(kToneWaveId);
    for (const Template& t : templates) {
      so::test::AssetTemplateFields fields;
      fields.id = t.id;
      fields.name = "tone";
      fields.flags = t.flags;
      fields.level_offset = t.level_db;
      fields.asset_id = kToneWaveId;
      data::test::DataFileEntry entry;
      entry.type_name = "AssetTemplate";
      entry.id = t.id;
      entry.leading = "tone";
      entry.body = so::test::AssetTemplateBytes(fields);
      writer.Add(entry);
      listing.Id(t.id);
    }
    planter_.WriteDataFile("tone", writer.Build());
    planter_.WriteListing("tone", listing.Text());
    PlantString(kBankName, "tone");
    if (data::LoadSoundBankList(kBankName) != 1u)
      return ::testing::AssertionFailure() << "the bank list did not load";
    data::CommitSoundBankList(kBankName);
    return ::testing::AssertionSuccess();
  }

  // Event record n (n below 8), as the game's data holds it: a start of the template (kind 0), no
  // spread, no limit group, its target reference holding the template's id record.
  uint32_t PlantEvent(uint32_t n, uint64_t template_id) {
    const uint32_t event = kEvents + 0x80 * n;
    const uint32_t name = event + 0x40;
    const uint32_t reference = event + 0x60;
    const uint32_t id = event + 0x68;
    PlantString(name, "tone_event");
    PlantU32(event + 0, name);
    for (const uint32_t at : {4u, 8u, 12u, 16u})
      PlantFloat(event + at, -1.0f);
    PlantU32(event + 44, 0);
    PlantU32(reference, 0x8288AE68);  // the null record
    PlantU64(id, template_id);
    framework::kSoundRefAssignId(reference, id);
    PlantU32(event + 48, ReadU32(reference));
    references_.push_back(reference);
    return event;
  }

  // The game started with one bank holding the template, an event over it played and started
  // by the engine's frames (fatal failures otherwise).
  void PlayStarted(const Template& over) {
    ASSERT_TRUE(StartGame());
    ASSERT_TRUE(LoadBank({over}));
    ASSERT_GE(Play(PlantEvent(0, over.id)), 0) << "the game's play was refused";
    ASSERT_TRUE(RunFramesUntil([&] { return Calls(kStart) > 0; }))
        << "the engine's frames never started a voice";
  }

  int32_t Play(uint32_t event) {
    return api::kPlaySoundEvent(0xFFFFFFFFu, -1, category_, event, 0, 0);
  }
  bool WaitFrames(uint32_t frames) {
    const uint64_t wanted = FileBytes() + uint64_t{frames} * kFrameBytes;
    return RunFramesUntil([&] { return FileBytes() >= wanted; });
  }
  // The engine's frames until `frames` more frames were handed to the output.
  bool WaitHandedFrames(uint32_t frames) {
    const size_t wanted = HandedFrames() + frames;
    return RunFramesUntil([&] { return HandedFrames() >= wanted; });
  }

  // Everything the game path made, given back; the output shut down. `bank_loaded` false: the
  // case has unloaded the bank itself.
  void EndGame(bool bank_loaded = true) {
    RemoveEveryInstancesSlots();
    EXPECT_EQ(data::UnloadSoundBank(kBankName), bank_loaded ? 1u : 0u);
    ShutDownOutput();
    ReleaseEngineRun();
    for (const uint32_t reference : references_)
      framework::kSoundRefAssignObject(reference, 0);
    ReleaseBankWorld();
  }

  const std::vector<int16_t> tone_ = ToneSamples();
  tavo::test::TempTree tree_;
  const data::test::BankListPlanter planter_{tree_};
  std::vector<uint32_t> references_;
  int32_t category_ = -1;
};

}  // namespace tavo::sound::end_to_end_test
