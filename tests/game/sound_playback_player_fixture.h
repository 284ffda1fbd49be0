// SoundPlayerTest: a player part built on a template and its asset, with a recording back end in
// place of the buffer back end: every slot the players call is a double that appends what it was
// asked ("stop", "level 0.875", ...) and checks the voice it was given.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "game/sound_memory_fixture.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/parameters/value_refs_api.h"
#include "sound/playback/player/sound_player_api.h"

// A case usually calls MakePlayer, runs a player function and compares calls_ with the expected
// list. The answers of the back end come from members that the doubles read at the time of the
// call, so a case can change them between two steps.
class SoundPlayerTest : public SoundMemoryTest {
 public:
  static constexpr uint32_t kBackEnd = 0x82620000;
  static constexpr uint32_t kBackEndTable = 0x82620100;
  static constexpr uint32_t kBackEndCode = 0x82100100;  // slot n's double at + 4 n
  static constexpr uint32_t kVoice = 0x82630000;
  static constexpr uint32_t kTemplate = 0x82640000;
  static constexpr uint32_t kAsset = 0x82650000;
  static constexpr uint32_t kObject = 0x82660000;  // a derived object: the player part at +4
  static constexpr uint32_t kPlayer = kObject + 4;
  static constexpr uint32_t kBlock = 0x82670000;
  static constexpr uint32_t kDescriptor1009 = 0x82887C70;
  static constexpr uint32_t kPlayerTable = 0x8200C234;

  // The template's level offset and the asset's level: every level sent is 0.75 + the level.
  static constexpr float kLevelOffset = 0.25f;
  static constexpr float kAssetLevel = 0.5f;
  static constexpr float kAuxBDefault = 0.75f;  // planted at 0x82005DD0

  // Turns a float into its 32-bit word, for comparing with words read from guest memory without
  // any rounding.
  static uint32_t Bits(float value) { return std::bit_cast<uint32_t>(value); }

 protected:
  void SetUp() override {
    SoundMemoryTest::SetUp();
    namespace fw = tavo::sound::framework;
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DD0, kAuxBDefault);
    // The player's own table: its message handler, start and finished query.
    PlantU32(kPlayerTable + 4, 0x82160FA0);
    PlantU32(kPlayerTable + 8, 0x82160858);
    PlantU32(kPlayerTable + 12, 0x82160880);
    RegisterDouble(fw::kGetClassInfoWithMessages1009, []() -> uint32_t { return kDescriptor1009; });
    // Only the reference at +64 of the template leads to the asset; any other gives 0. Setting
    // asset_ to 0 makes the template one whose asset is not available.
    RegisterDouble(fw::kSoundRefGetObject,
                   [this](uint32_t ref) -> uint32_t { return ref == kTemplate + 64 ? asset_ : 0; });
    // The flag write is only recorded, with the reference's address and the value. The memory
    // behind the reference stays as it was.
    RegisterDouble(fw::kSetValueRefBool, [this](fw::ValueRefPtr ref, uint32_t value) {
      calls_.push_back(fmt::format("bool {:X} {}", ref.address(), value));
    });
    PlantFloat(kTemplate + 24, kLevelOffset);
    PlantFloat(kTemplate + 28, 1.5f);
    PlantFloat(kAsset + 16, kAssetLevel);
    PlantBackEnd();
  }

  void PlantBackEnd() {
    PlantU32(kBackEnd, kBackEndTable);
    // All 22 slots get a code address, but slots 0, 1, 13, 15, 17 and 19 to 21 have no double
    // here. A case whose player calls one of them has to register it.
    for (uint32_t slot = 0; slot < 22; ++slot) {
      PlantU32(kBackEndTable + 4 * slot, kBackEndCode + 4 * slot);
    }
    // There is no voice to compare yet, so only the back end is checked. The double hands out
    // next_voice_ without changing held_voice_: a case that starts without a voice must set
    // held_voice_ itself before the player's next call, or Record will report a mismatch.
    RegisterDouble<uint32_t(uint32_t)>(Slot(2), [this](uint32_t back_end) -> uint32_t {
      CheckBackEnd(back_end);
      calls_.push_back("create");
      return next_voice_;
    });
    for (auto [slot, name] : {std::pair<uint32_t, const char*>{3, "release"},
                              {6, "start"},
                              {7, "stop"},
                              {8, "pause"},
                              {9, "resume"}}) {
      RegisterDouble<uint32_t(uint32_t, uint32_t)>(
          Slot(slot), [this, name](uint32_t back_end, uint32_t voice) -> uint32_t {
            Record(back_end, voice, name);
            return 1;
          });
    }
    // Answers 0 until the case sets stopped_answer_. The question is recorded too, so an expected
    // list must contain each "stopped?" the player asks.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        Slot(10), [this](uint32_t back_end, uint32_t voice) -> uint32_t {
          Record(back_end, voice, "stopped?");
          return stopped_answer_;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        Slot(11), [this](uint32_t back_end, uint32_t voice) -> uint32_t {
          Record(back_end, voice, "position");
          return position_;
        });
    for (auto [slot, name] :
         {std::pair<uint32_t, const char*>{4, "finished-callback"}, {5, "periodic-callback"}}) {
      // Both addresses are written in hexadecimal after the name. The callback is only noted and
      // not called, so a case that needs it must call it itself.
      RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
          Slot(slot),
          [this, name](uint32_t back_end, uint32_t voice, uint32_t function,
                       uint32_t context) -> uint32_t {
            Record(back_end, voice, fmt::format("{} {:X} {:X}", name, function, context));
            return 1;
          });
    }
    for (auto [slot, name] : {std::pair<uint32_t, const char*>{12, "level"},
                              {14, "ratio"},
                              {16, "auxA"},
                              {18, "auxB"}}) {
      // The float stands between the back end and the voice in these four, so the order of
      // arguments differs from the slots above.
      RegisterDouble<void(uint32_t, float, uint32_t)>(
          Slot(slot), [this, name](uint32_t back_end, float value, uint32_t voice) {
            Record(back_end, voice, fmt::format("{} {}", name, value));
          });
    }
  }

  static uint32_t Slot(uint32_t slot) { return kBackEndCode + 4 * slot; }

  // A mismatch is reported but does not end the case, and the call is still appended, so the list
  // in calls_ stays complete.
  void Record(uint32_t back_end, uint32_t voice, const std::string& what) {
    CheckBackEnd(back_end);
    EXPECT_EQ(voice, held_voice_) << what << ": the voice the player holds";
    calls_.push_back(what);
  }
  void CheckBackEnd(uint32_t back_end) { EXPECT_EQ(back_end, kBackEnd); }

  // A new player part on the template, holding kVoice (or none) of the recording back end.
  void MakePlayer(uint8_t flags, bool with_voice) {
    // The flags go into the template before the constructor is given it. Voice and back end are
    // planted at +28 and +32 afterwards, over whatever the constructor left there, so the player
    // holds a voice without a "create" in calls_.
    PlantU8(kTemplate + 60, flags);
    tavo::sound::playback::kSoundPlayerConstruct(tavo::sound::playback::PlayerPtr(kPlayer),
                                                 kTemplate);
    // Set together with the player's own word, since Record compares each call's voice with this
    // member. Without a voice both are 0.
    held_voice_ = with_voice ? kVoice : 0;
    PlantU32(kPlayer + 28, held_voice_);
    PlantU32(kPlayer + 32, kBackEnd);
  }

  std::vector<std::string> calls_;
  uint32_t asset_ = kAsset;
  uint32_t held_voice_ = kVoice;
  uint32_t next_voice_ = kVoice;
  uint32_t stopped_answer_ = 0;
  uint32_t position_ = 0;
};
