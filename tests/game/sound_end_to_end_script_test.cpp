// The game's scripts play sound through the interpreter: a script instance whose sequence calls
// the sound event procedures (0x822642F0) is run by the interpreter for its owner, an object
// handle whose game object has a sound emitter component; the procedure plays the event record
// for that object through the game's play calls (the limit key's group, then the play itself),
// and frames of the sound engine's update follow.
#include "game/sound_end_to_end_script.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_backend_end_to_end_fixture.h"
#include "sound/api/sound_api.h"
#include "sound/framework/sound_locks_api.h"

namespace tavo::sound::end_to_end_test {
namespace {

namespace api = tavo::sound::api;

// The image's sound category table: word k the category instance id of category k.
constexpr uint32_t kCategoryTable = 0x828373E8;
constexpr uint32_t kCategoryIds[] = {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48};
// The owner's game object: +36 its sound emitter component (8 bytes).
constexpr uint32_t kEmitterComponent = 0x82950900;
constexpr uint32_t kEventRecord = 0x82960000;  // 52 bytes
constexpr int32_t kNoSubKey = -1;
constexpr int32_t kNoLimitKey = -3;

int32_t Category(uint32_t k) {
  return static_cast<int32_t>(kCategoryIds[k]);
}

struct PlayCall {
  int32_t limit_key;
  uint32_t emitter;
  int32_t sub_key;
  int32_t category;
  uint32_t event;
  uint32_t ignored;
  uint32_t start;
  bool operator==(const PlayCall&) const = default;
};

class SoundScriptEndToEnd : public WithScriptInterpreter<SoundBackendEndToEndTest> {
 protected:
  void SetUp() override {
    WithScriptInterpreter::SetUp();
    for (uint32_t k = 0; k < std::size(kCategoryIds); ++k)
      PlantU32(kCategoryTable + 4 * k, kCategoryIds[k]);
    PlantU32(script_test::kObject + 36, kEmitterComponent);
    PlantU8(kEmitterComponent + 4, 1);
    PlantEvent();
    PlantProcedureHandler(755, kSoundEventHandler);
    PlantProcedureHandler(763, kSoundEventHandler);
  }

  void TearDown() override {
    // The engine lock is made on the first play and kept for the whole run.
    if (const uint32_t lock = *api::kSoundEngineLockWord; lock != 0) {
      framework::kFreeSoundLock(lock);
      *api::kSoundEngineLockWord = 0;
    }
    WithScriptInterpreter::TearDown();
  }

  // A one-shot event (kind 0) in no limit group of its own.
  void PlantEvent() {
    PlantBytes(kEventRecord, std::vector<uint8_t>(52, 0));
    PlantFloat(kEventRecord + 4, 0.0f);  // no spread
    PlantFloat(kEventRecord + 8, 0.0f);  // no limit group
    PlantU32(kEventRecord + 44, 0);      // kind: start
  }

  // The game's play call with a limit key (0x82144618) recorded: each call's arguments; the
  // play id answered.
  void RecordPlays(int32_t play_id) {
    RegisterDouble(
        api::kPlayRegisteredSoundEvent,
        [this, play_id](int32_t limit_key, uint32_t emitter, int32_t sub_key, int32_t category,
                        uint32_t event, uint32_t ignored, uint32_t start) {
          plays_.push_back({limit_key, emitter, sub_key, category, event, ignored, start});
          return play_id;
        });
  }

  std::vector<PlayCall> plays_;
};

// Procedure 755 plays on the owner in category 0 with no sub key; 763 gives the limit key first.
TEST_F(SoundScriptEndToEnd, TheSoundProcedurePlaysTheEventForTheScriptsObject) {
  RecordPlays(7);
  PlantSequence({{755, {kEventRecord}}});
  RunScriptFrame();
  EXPECT_TRUE(script_errors().empty());
  const PlayCall want{kNoLimitKey, script_test::kOwner, kNoSubKey, Category(0), kEventRecord, 0, 0};
  ASSERT_EQ(plays_, std::vector<PlayCall>{want});
  // The sequence reached its end: the next frame plays the event again.
  RunScriptFrame();
  EXPECT_EQ(plays_.size(), 2u);
  EXPECT_EQ(plays_.back(), want);
  EXPECT_EQ(ReadU8(0x82B3CB24), 0u) << "the play mode byte is 0 again after the procedure";
  // Frames of the engine's update run beside the script.
  for (int frame = 0; frame < 5; ++frame)
    api::kUpdateSoundEngine();
  EXPECT_EQ(plays_.size(), 2u);
  // 763: the limit key comes first, then the event; the same object and category.
  plays_.clear();
  PlantSequence({{763, {kEventRecord, 4}}});
  RunScriptFrame();
  const PlayCall keyed{4, script_test::kOwner, kNoSubKey, Category(0), kEventRecord, 0, 0};
  EXPECT_EQ(plays_, std::vector<PlayCall>{keyed});
  EXPECT_TRUE(script_errors().empty());
}

}  // namespace
}  // namespace tavo::sound::end_to_end_test
