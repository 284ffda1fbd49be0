// Review checks of the engine state block: the record's layout against literal offsets, the
// by-address constants of other subsystems still at their old addresses, and hostile data through
// the level-name setters and the persistent-object walk.
//   Block at 0x82C06220 (0x1B64 bytes). Current level name 0x82C06221, next 0x82C0623F, start
//   0x82C0625D, front-end hold 0x82C0627B; mirror 0x82BF7480 (30 bytes). Persistent-object table
//   0x82BFF7C0: count, twenty object words; object +4 record; record byte +41 bit 0x08.
//   NotifyObjectComponents 0x821268C8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/level_flow/level_names_records.h"
#include "engine_game_level_names_fixture.h"
#include "motion/animation/animation_records.h"
#include "motion/animation/node_groups/node_groups_records.h"
#include "motion/animation/view_slots/view_slots_records.h"
#include "resource/level/level_records.h"
#include "script/builtins/view/screen_records.h"
#include "script/typed_values/node_graph_records.h"
#include "script/typed_values/node_transform_records.h"
#include "script/vectors/follow_records.h"
#include "support/guest_test.h"

namespace {

namespace game = tavo::engine::game;

using namespace tavo::engine::game::test;

constexpr uint32_t kTable = 0x82BFF7C0;
// The tests commit 64 KiB at kIsland; nothing is committed behind it or at kNowhere.
constexpr uint32_t kIsland = 0x50000000;
constexpr uint32_t kIslandEnd = kIsland + 0x10000;
constexpr uint32_t kNowhere = 0x40000000;

TEST(EngineStateReviewRecord, FieldsAtTheirOffsets) {
  using B = game::EngineStateBlock;
  const struct {
    const char* name;
    size_t offset;
    size_t expected;
  } fields[] = {
      {"engine_mode", offsetof(B, engine_mode), 0x000},
      {"current_level_name", offsetof(B, current_level_name), 0x001},
      {"next_level_name", offsetof(B, next_level_name), 0x01F},
      {"start_level_name", offsetof(B, start_level_name), 0x03D},
      {"front_end_hold", offsetof(B, front_end_hold), 0x05B},
      {"boot_marker", offsetof(B, boot_marker), 0x05C},
      {"engine_flags", offsetof(B, engine_flags), 0x060},
      {"frame_counter", offsetof(B, frame_counter), 0x064},
      {"clock_stopwatch", offsetof(B, clock_stopwatch), 0x068},
      {"game_time_ms", offsetof(B, game_time_ms), 0x06C},
      {"last_frame_ms", offsetof(B, last_frame_ms), 0x070},
      {"frame_phase_counters", offsetof(B, frame_phase_counters), 0x074},
      {"smoothed_frame_ms", offsetof(B, smoothed_frame_ms), 0x0B4},
      {"paused_game_time_ms", offsetof(B, paused_game_time_ms), 0x0B8},
      {"frame_time_scale", offsetof(B, frame_time_scale), 0x0BC},
      {"last_elapsed_count", offsetof(B, last_elapsed_count), 0x0C0},
      {"paused_elapsed_count", offsetof(B, paused_elapsed_count), 0x0C8},
      {"ticks_per_ms", offsetof(B, ticks_per_ms), 0x0D0},
      {"player_view_count", offsetof(B, player_view_count), 0x0D4},
      {"view_columns", offsetof(B, view_columns), 0x0D5},
      {"view_stretch", offsetof(B, view_stretch), 0x0D6},
      {"player_objects", offsetof(B, player_objects), 0x0D8},
      {"view_group", offsetof(B, view_group), 0x0E8},
      {"primary_view_ids", offsetof(B, primary_view_ids), 0x0EA},
      {"primary_views[4]", offsetof(B, primary_views[4]), 0x2B4},
      {"applied_primary_cameras", offsetof(B, applied_primary_cameras), 0x324},
      {"secondary_view_ids", offsetof(B, secondary_view_ids), 0x338},
      {"secondary_views", offsetof(B, secondary_views), 0x344},
      {"secondary_camera_cells", offsetof(B, secondary_camera_cells), 0x574},
      {"slot_cameras", offsetof(B, slot_cameras), 0x59C},
      {"primary_camera_cells", offsetof(B, primary_camera_cells), 0x5B0},
      {"view_parameter_records", offsetof(B, view_parameter_records), 0x5D8},
      {"drawn_objects", offsetof(B, drawn_objects), 0x5DC},
      {"level_objects", offsetof(B, level_objects), 0x5E8},
      {"fixed_objects", offsetof(B, fixed_objects), 0x5F4},
      {"player_records", offsetof(B, player_records), 0x600},
      {"reference_node", offsetof(B, reference_node), 0x60C},
      {"inset_node", offsetof(B, inset_node), 0x610},
      {"world_table_word", offsetof(B, world_table_word), 0x614},
      {"level_folder_list", offsetof(B, level_folder_list), 0x618},
      {"saved_focus_transform", offsetof(B, saved_focus_transform), 0x61C},
      {"saved_reference_transform", offsetof(B, saved_reference_transform), 0x670},
      {"entry_word", offsetof(B, entry_word), 0x6C4},
      {"pause_byte", offsetof(B, pause_byte), 0x6C8},
      {"second_pause_state", offsetof(B, second_pause_state), 0x6CA},
      {"text_option", offsetof(B, text_option), 0x6CC},
      {"level_names", offsetof(B, level_names), 0x6CD},
      {"level_names[149]", offsetof(B, level_names[149]), 0x6CD + 30 * 149},
      {"pair_first_names", offsetof(B, pair_first_names), 0x1861},
      {"pair_second_names", offsetof(B, pair_second_names), 0x19C9},
      {"name_pair_count", offsetof(B, name_pair_count), 0x1B31},
      {"level_name_count", offsetof(B, level_name_count), 0x1B32},
      {"current_level_index", offsetof(B, current_level_index), 0x1B33},
      {"level_value_a", offsetof(B, level_value_a), 0x1B34},
      {"level_value_b", offsetof(B, level_value_b), 0x1B35},
      {"level_value_c", offsetof(B, level_value_c), 0x1B36},
      {"level_value_d", offsetof(B, level_value_d), 0x1B37},
      {"game_language", offsetof(B, game_language), 0x1B38},
      {"world_table_byte_b", offsetof(B, world_table_byte_b), 0x1B39},
      {"start_paused", offsetof(B, start_paused), 0x1B3A},
      {"focus_transforms_saved", offsetof(B, focus_transforms_saved), 0x1B3B},
      {"follow_check", offsetof(B, follow_check), 0x1B3C},
      {"wake_threshold", offsetof(B, wake_threshold), 0x1B3D},
      {"level_value_e", offsetof(B, level_value_e), 0x1B40},
      {"level_value_f", offsetof(B, level_value_f), 0x1B44},
      {"level_value_g", offsetof(B, level_value_g), 0x1B48},
      {"level_value_h", offsetof(B, level_value_h), 0x1B4C},
      {"transition_list_head", offsetof(B, transition_list_head), 0x1B50},
      {"named_record_list", offsetof(B, named_record_list), 0x1B54},
      {"dormant_root", offsetof(B, dormant_root), 0x1B58},
      {"level_object_root", offsetof(B, level_object_root), 0x1B5C},
      {"global_root", offsetof(B, global_root), 0x1B60},
  };
  for (const auto& f : fields)
    EXPECT_EQ(f.offset, f.expected) << f.name;
  EXPECT_EQ(sizeof(B), 0x1B64u);
  EXPECT_EQ(game::kEngineStateBlock.address(), 0x82C06220u);
}

// Constants other subsystems kept by address now come from the record: each is where it was.
TEST(EngineStateReviewRecord, MovedConstantsKeepTheirAddresses) {
  namespace level = tavo::resource::level;
  namespace anim = tavo::motion::animation;
  namespace typed = tavo::script::typed_values;
  const struct {
    const char* name;
    uint32_t address;
    uint32_t expected;
  } cases[] = {
      {"kCurrentLevelName", game::kCurrentLevelName, 0x82C06221},
      {"kPlayerViewCount", game::kPlayerViewCount.address(), 0x82C062F4},
      {"kFrameTimeCount", game::kFrameTimeCount.address(), 0x82C062D4},
      {"kFrameTickLength", game::kFrameTickLength.address(), 0x82C062DC},
      {"kMorphSceneRoot", game::kMorphSceneRoot.address(), 0x82C07D7C},
      {"kEntryWord", game::kEntryWord.address(), 0x82C068E4},
      {"kFocusRecord", game::kFocusRecord.address(), 0x82C0682C},
      {"kPauseByte", game::kPauseByte.address(), 0x82C068E8},
      {"kScriptStateGuard", game::kScriptStateGuard.address(), 0x82C07D57},
      {"kEngineFrameCounter", game::kEngineFrameCounter.address(), 0x82C06284},
      {"kLevelNameList", level::kLevelNameList, 0x82C068ED},
      {"kShortNameListB", level::kShortNameListB, 0x82C07BE9},
      {"kLevelNameCount", level::kLevelNameCount.address(), 0x82C07D52},
      {"kGameDataByte1B39", level::kGameDataByte1B39.address(), 0x82C07D59},
      {"kSlotCameras", anim::kSlotCameras.address(), 0x82C06544},
      {"kNodeGroupArray", anim::kNodeGroupArray.address(), 0x82C07D6C},
      {"kFollowRenderViews", tavo::script::vectors::kFollowRenderViews, 0x82C06314},
      {"kViewRecords", typed::kViewRecords, 0x82C06564},
      {"kDisplayOffsetY", typed::kDisplayOffsetY.address(), 0x82C0673C},
      {"kScreenScaleWord", typed::kScreenScaleWord.address(), 0x82C06570},
      {"kGraphRegistryHead", typed::kGraphRegistryHead.address(), 0x82C07D70},
      {"kEngineFlagWord", tavo::script::builtins::kEngineFlagWord.address(), 0x82C06280},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.address, c.expected) << c.name;
}

class EngineStateReviewHostileTest : public EngineLevelNamesFixture {
 protected:
  void SetUp() override {
    EngineLevelNamesFixture::SetUp();
    Commit(kIsland, kIslandEnd - kIsland);
  }
};

// Names that run without a terminator up to the end of committed memory, or that start where
// memory holds nothing: the copy ends where the memory does; no neighbour changes, nothing faults.
TEST_F(EngineStateReviewHostileTest, NamesRunningOutOfMemory) {
  const struct {
    uint32_t address;
    uint32_t planted;  // bytes of 'Q' planted up to the end of the committed island
    std::string kept;
  } cases[] = {
      {kIslandEnd - 5, 5, "QQQQQ"},
      {kIslandEnd - 1, 1, "Q"},
      {kIslandEnd - 40, 40, std::string(29, 'Q')},
      {kNowhere, 0, ""},
      {0, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.address));
    if (c.planted != 0) PlantBytes(c.address, std::vector<uint8_t>(c.planted, 'Q'));
    PlantU32(kEntryWord, 5);
    game::kSetCurrentLevelName(c.address);
    EXPECT_EQ(ReadString(kCurrent, 30), c.kept);
    EXPECT_EQ(ReadString(kMirror, 30), c.kept);
    EXPECT_EQ(ReadU32(kEntryWord), 0u);
    ExpectNeighboursKept(false);
    game::kSetNextLevelName(c.address);
    EXPECT_EQ(ReadString(kNext, 30), c.kept);
    EXPECT_EQ(game::kHasNextLevelName(), c.kept.empty() ? 0u : 1u);
    ExpectNeighboursKept(true);
    PlantString(kNext, "NEXT");
  }
}

// Entry parts far over the field, many separators, digits in the thousands: the entry word is
// worked from the 29 characters kept.
TEST_F(EngineStateReviewHostileTest, EntryPartsOverTheField) {
  const struct {
    std::string name;
    uint32_t word_before;
    std::string bare;
    bool check_word;  // an N of 27 digits: its value is the number parser's, not checked here
    uint32_t word_after;
  } cases[] = {
      {"A$" + std::string(60, '9'), 1, "A", false, 0},
      {std::string(40, '$'), 1, "", true, 0x00000000},
      {"$1$2$3$4$5$6$7$8$9$0$1$2$3$4$5$6", 1, "", true, 0x00010002},
      {"X$70000$70001", 1, "X", true, 0x11701171},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlantString(kName, c.name);
    PlantU32(kEntryWord, c.word_before);
    game::kSetCurrentLevelName(kName);
    EXPECT_EQ(ReadString(kCurrent, 30), c.bare);
    EXPECT_EQ(ReadString(kMirror, 30), c.bare);
    if (c.check_word) {
      EXPECT_EQ(ReadU32(kEntryWord), c.word_after);
    }
    ExpectNeighboursKept(false);
  }
}

class EngineStateReviewPersistentTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    for (uint32_t i = 0; i < 22; ++i)
      PlantU32(kTable + 4 * i, 0);
    Commit(kIsland, kIslandEnd - kIsland);
    RegisterDouble<void(uint32_t, uint32_t)>(0x821268C8, [this](uint32_t object, uint32_t) {
      notified_.push_back(object);
    });
  }
  std::vector<uint32_t> notified_;
};

// Object words and record links that point where memory holds nothing (or wrap past the top of
// the address space) are notified but nothing is read or marked through them; the good entries
// around them are marked.
TEST_F(EngineStateReviewPersistentTest, ForgedLinksAreNotFollowed) {
  constexpr uint32_t kObjects = 0x82A10000;
  constexpr uint32_t kRecord = 0x82A20000;
  const uint32_t objects[] = {kObjects, kNowhere, 0xFFFFFFFE, kObjects + 0x40, kObjects + 0x80,
                              kIslandEnd - 2};
  PlantU32(kObjects + 4, kRecord);           // a good link
  PlantU32(kObjects + 0x40 + 4, kNowhere);   // a link to nothing
  PlantU32(kObjects + 0x80 + 4, kIslandEnd - 20);  // a record whose +41 lies past the memory
  PlantU8(kRecord + 41, 0x01);
  PlantU32(kTable, 6);
  for (uint32_t i = 0; i < 6; ++i)
    PlantU32(kTable + 4 + 4 * i, objects[i]);
  game::kRefreshPersistentObjects();
  const std::vector<uint32_t> expected(std::begin(objects), std::end(objects));
  EXPECT_EQ(notified_, expected);
  EXPECT_EQ(ReadU8(kRecord + 41), 0x09u);
}

}  // namespace
