// The level load end to end: the level file and the snapshot read from the data tree into their
// block slots at their places, the engine's memory set up as at start-up so that channels 2 to 7
// are created at theirs, and every step's destination checked for a level file found or not (P)
// and the previous level's file kept or not (Q), with both alternate-channel modes.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "engine/objects/objects_services_api.h"
#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "resource/level/level_load_api.h"
#include "resource/level/level_records.h"
#include "resource_level_fixture.h"
#include "resource_level_loader_fixture.h"
#include "script/errors/errors_api.h"
#include "sound/api/sound_api.h"
#include "sound/data/bank_api.h"
#include "support/log_capture.h"

namespace tavo::resource::level::test {
namespace {

constexpr uint32_t kGlobals = 0x82B76100;
constexpr uint32_t kTableBlock = 0x82B76000;
constexpr uint32_t kSceneRoot = 0x82C060A4;
// The level transition's save area: the staged +0x1B54, the player record list header (+0x600 to
// +0x608) and the staged +0x5D8, and the staged global, level object, level scene and dormant
// roots.
constexpr uint32_t kStagedStateWord = 0x82BFE06C;
constexpr uint32_t kSpareInfo = 0x82BFE070;
constexpr uint32_t kStagedRoots[] = {0x82C05F48, 0x82C06068, 0x82C0606C, 0x82C06074};
constexpr uint32_t kLoaderWordsAt = 0x82B76A10;
constexpr uint32_t kAllocChannels = 0x82C3C400;
constexpr uint32_t kPersistentTable = 0x82BFF7C0;
constexpr uint32_t kPersistentStates = 0x82C9BFB4;
constexpr uint32_t kSectorArray0 = 0x82BD04E0;  // element kind 0's array, a word per sector
// A persistent object, its records and its saved values, in the image's memory.
constexpr uint32_t kObject = 0x82650000;
constexpr uint32_t kObjectRecord = 0x82650100;
constexpr uint32_t kTarget = 0x82650200;
constexpr uint32_t kSavedStates = 0x82650400;
// The level loop's loading control bytes: +0 the carry-over flag, +3 the frames-active flag, +4
// the level-transition flag, +7 the level file present, +8 the previous level's file present.
constexpr uint32_t kControlBytes = 0x82875E08;
// The render context, its pointer and its level word (+0x5A6DC).
constexpr uint32_t kRenderContextCell = 0x82C42194;
constexpr uint32_t kRenderContext = 0x82700000;
constexpr uint32_t kRenderLevelWord = kRenderContext + 0x5A6DC;

class LoadSequenceTest : public LevelDataTest {
 protected:
  void SetUp() override {
    LevelDataTest::SetUp();
    tavo::resource::level::test::PlantStreamTypeSizes();
    StartEngineMemory(0x1000);

    PlantU32(kRenderContextCell, kRenderContext);
    RegisterDouble(render::core::kStartBackgroundRenderThread, [this] { ++threads_; });
    RegisterDouble(render::core::kSendBackgroundRenderCommand, [](uint32_t, uint32_t) {});
    RegisterDouble(render::core::kSetRenderMemoryChannel,
                   [this](uint8_t c) { render_channels_.push_back(c); });
    RegisterDouble(render::core::kRendererStubB, [](uint32_t) {});
    RegisterDouble(sound::api::kSetSoundDataPathAndLanguage, [this](uint32_t folder) {
      events_.push_back("folder " + std::to_string(folder));
    });
    RegisterDouble(sound::api::kLoadSoundBankList, [this](uint32_t name) {
      bank_lists_.push_back(ReadString(name));
      events_.push_back("list " + ReadString(name));
    });
    // Step 13 starts by clearing the set of the objects' sector numbers.
    RegisterDouble(engine::objects::kClearModelKindSet, [this] { events_.push_back("sectors"); });
    // The numbered bank name: its eighth character takes the alternate-channel mode's digit.
    PlantString(0x820165A4, "sndbankX");
    RegisterDouble(render::context::kConfigureScreenEffect, [this](uint32_t settings) {
      screen_effects_.push_back({ReadU32(settings), ReadU32(settings + 4)});
      events_.push_back("effect");
      sound_resets_before_effect_.push_back(global_sound_);
    });
    RegisterDouble(sound::api::kResetGlobalSoundDatabase, [this] {
      ++global_sound_;
      events_.push_back("global");
      return 0u;
    });
    // One persistent object with saved values to give back.
    PlantU32(kPersistentTable, 1);
    PlantU32(kPersistentTable + 4, kObject);
    PlantU32(kObject + 4, kObjectRecord);
    PlantU32(kObjectRecord + 12, kTarget);
    PlantU32(kPersistentStates, kSavedStates);
    for (uint32_t k = 0; k < 6; ++k)
      PlantU32(kSavedStates + 4 * k, 0x5A000 + k);
  }
  void TearDown() override {
    engine::memory::ReleaseChannelPair1();
    engine::memory::ReleaseChannelPair2();
    engine::memory::ReleaseChannelPair3();
    LevelDataTest::TearDown();
  }
  void WriteFile(const std::string& path, const Bytes& bytes) {
    tree_.Write(path, std::string(bytes.data().begin(), bytes.data().end()));
  }
  // Plants the nine loading control bytes (the level-load step's copy of +7 in +8 done).
  void PlantControlBytes(uint8_t carry_over, uint8_t frames_active, uint8_t transition,
                         uint8_t previous_file) {
    for (uint32_t k = 0; k < 9; ++k) PlantU8(kControlBytes + k, 0);
    PlantU8(kControlBytes + 0, carry_over);
    PlantU8(kControlBytes + 3, frames_active);
    PlantU8(kControlBytes + 4, transition);
    PlantU8(kControlBytes + 8, previous_file);
  }
  std::vector<std::string> bank_lists_;
  std::vector<std::string> events_;
  int threads_ = 0;
  int global_sound_ = 0;
  std::vector<uint8_t> render_channels_;
  std::vector<std::pair<uint32_t, uint32_t>> screen_effects_;  // kind and enable words
  std::vector<int> sound_resets_before_effect_;  // global sound resets seen at each effect set
};

// The level file: its header word, a 12-byte type-212 record and ten words.
Bytes LevelFile() {
  Bytes b;
  b.U32(0x11D8).Fill(12, 0x2C);
  for (uint32_t k = 0; k < 10; ++k)
    b.U32(0xA0 + k);
  return b;
}

// A snapshot for slot 1's place with m, the object channels' word, and sector 1's first element
// in use (its one array word after the four sectors' elements).
Bytes SnapshotFile(bool p, uint32_t m, bool object_channels) {
  Snapshot s = BuildSnapshot(0x41400000, p, m, 0);
  s.bytes.Patch(20 + 48, object_channels ? 1 : 0);
  s.bytes.Patch(s.sectors + 8, 0x77);
  s.bytes.U32(0xABCD1234);
  return s.bytes;
}

struct LoadCase {
  bool p;
  bool q;
  uint32_t mode;
  uint32_t m;
  bool object_channels;
  uint8_t carry_over;  // the loading control byte +0
};

TEST_F(LoadSequenceTest, EachStepReachesItsDestinationForEveryCombination) {
  constexpr uint32_t kKept = 0xEEEEEEEE;
  const LoadCase cases[] = {
      {false, false, 1, 0, true, 0},
      {false, true, 2, 1023, false, 1},
      {true, false, 2, 1024, true, 1},
      {true, true, 1, 0, false, 0},
  };
  for (const LoadCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + std::to_string(c.q) + " mode " + std::to_string(c.mode));
    PlantControlBytes(c.carry_over, 0, 0, c.q ? 1 : 0);
    PlantU32(kRenderLevelWord, kKept);
    bank_lists_.clear();
    events_.clear();
    PlantU32(kState + 0x1B54, kKept);
    mode_ = c.mode;
    render_channels_.clear();
    std::filesystem::remove(tree_ / "game/data/lv/lv.lvl");
    if (c.p) WriteFile("game/data/lv/lv.lvl", LevelFile());
    WriteFile("game/data/lv.snp", SnapshotFile(c.p, c.m, c.object_channels));
    for (uint32_t w = 0; w < 24; ++w)
      PlantU32(kGlobals + 4 * w, kKept);
    for (uint32_t w = 0; w < 8; ++w)
      PlantU32(kTableBlock + 4 * w, 0x7B00 + w);
    for (uint32_t w = 0; w < 4; ++w)
      PlantU32(kSpareInfo + 4 * w, kKept);
    for (uint32_t k = 0; k < 6; ++k)
      PlantU32(kTarget + 8 + 4 * k, kKept);
    for (uint32_t i = 0; i < 1024; ++i)
      PlantU32(kAllocChannels + 4 * i, kKept);
    PlantU32(kSceneRoot, kKept);
    PlantU32(kState + 0x5D8, kKept);
    PlantU32(kState + 0x600, kKept);
    PlantU32(kSectorArray0 + 4, 0);
    PlantU32(kLoaderWordsAt, 5);
    PlantU32(kLoaderWordsAt + 12, 0);  // the loading screen shows
    const int threads = threads_;

    LoadLevelDataFile(Name("lv"));

    // Steps 1 to 5: the animation, the count, the persistent states (only without Q), the
    // previous table words.
    EXPECT_EQ(threads_, threads + 1);
    EXPECT_EQ(ReadU32(kLoaderWordsAt), 6u);
    EXPECT_EQ(ReadU32(kTarget + 8), c.q ? kKept : 0x5A000u);
    EXPECT_EQ(ReadU32(kTarget + 8 + 20), c.q ? kKept : 0x5A005u);
    EXPECT_EQ(ReadU32(0x82B76A00), 0x7B06u);  // +0x18 kept
    // Step 6: the level file's header, by Q.
    EXPECT_EQ(ReadU8(kControlBytes + 7), c.p ? 1u : 0u);
    // The render context's level word: the level file's word at 8 + S, else the snapshot's
    // seventh field.
    EXPECT_EQ(ReadU32(kRenderLevelWord), c.p ? 0xA1u : 0x70707070u);
    const bool spare = c.p && c.q;
    EXPECT_EQ(ReadU32(kState + 0x5D8), c.p ? (c.q ? kKept : 0x11D8u) : 0x5D8u);
    // A load keeping the previous level's file first clears the save area.
    EXPECT_EQ(ReadU32(kSpareInfo + 12), spare ? 0x11D8u : c.q ? 0u : kKept);
    EXPECT_EQ(ReadU32(kSpareInfo), spare ? 0x2C2C2C2Cu : c.q ? 0u : kKept);
    EXPECT_EQ(ReadU32(kGlobals + 12), c.p ? 0xA4u : 0u);           // incoming root
    EXPECT_EQ(ReadU32(kGlobals + 16), spare ? 0xA3u : 0u);         // pending root A
    EXPECT_EQ(ReadU32(kGlobals + 20), spare ? 0xA5u : 0u);         // pending root C
    EXPECT_EQ(ReadU32(kTableBlock + 0x18), c.p ? 0xA7u : 0x418u);  // level file, or snapshot
    // With a level file and no previous one the root moves to the incoming root (step 17.103).
    const uint32_t root = c.p ? (c.q ? kKept : 0xA4u) : (c.q ? kKept : 0xB1u);
    EXPECT_EQ(ReadU32(kSceneRoot), root);
    // Steps 8 and 9: the level's channels and, when asked for, the mode's object pair.
    EXPECT_EQ(render_channels_, (std::vector<uint8_t>{2, 2}));
    const bool pair3 = c.object_channels && c.mode == 1;
    const bool pair2 = c.object_channels && c.mode != 1;
    const struct {
      uint32_t channel;
      uint32_t place;
      bool created;
    } channels[] = {{2, 0x40C00000, true},  {3, 0x40D10000, true},  {4, 0x411A0000, pair2},
                    {5, 0x411B0000, pair2}, {6, 0x411D0000, pair3}, {7, 0x411E0000, pair3}};
    for (const auto& ch : channels) {
      EXPECT_EQ(engine::memory::kChannels->created[ch.channel], ch.created ? 1 : 0) << ch.channel;
      EXPECT_EQ(engine::memory::LocateBlockPool(ch.place + 0x1000).found(), ch.created)
          << ch.channel;
    }
    // Step 10: the allocation list from m on, channel words 4 and 6 remapped to the mode's.
    const uint32_t level_channel = c.mode == 1 ? 6 : 4;
    for (uint32_t i : {0u, 4u, 5u, 6u, 7u, 1023u}) {
      const uint32_t word = i % 8;
      const uint32_t expected = i < c.m ? kKept : (word == 4 || word == 6 ? level_channel : word);
      EXPECT_EQ(ReadU32(kAllocChannels + 4 * i), expected) << i;
    }
    // Step 11: sectors 1 to 4 from the stream's last address.
    EXPECT_EQ(ReadU32(kSectorArray0 + 4), 0xABCD1234u);
    // Step 12: the sound folder (the start-up section's text), the level's bank list and the
    // level name's; step 13 (no object comes with a sector), 14 (no object under the root), then
    // 20 and 22 (21 finds no settings file).
    EXPECT_EQ(events_, (std::vector<std::string>{"folder " + std::to_string(0x820052F4),
                                                 "list level\\lv", "list lv", "sectors",
                                                 "effect", "global"}));
    // Steps 12 and 15: the numbered bank of the mode's digit and the level's bank were made.
    EXPECT_EQ(sound::data::UnloadSoundBank(Name(c.mode == 1 ? "sndbank1" : "sndbank2", 64)), 1u);
    EXPECT_EQ(sound::data::UnloadSoundBank(Name("levelbank", 64)), 1u);
    EXPECT_EQ(sound::data::UnloadSoundBank(Name("levelbank", 64)), 0u);
    // Step 19: the pending state word, with the carry-over byte (+0) clear.
    EXPECT_EQ(ReadU32(kState + 0x1B54), c.carry_over == 0 ? 0x1B54u : kKept);
    EXPECT_EQ(global_sound_, 1);
    // Step 20: the full-screen effect set to kind 0.
    EXPECT_EQ(screen_effects_, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));
    // ... before the global sound data (step 22).
    EXPECT_EQ(sound_resets_before_effect_, std::vector<int>{0});
    EXPECT_EQ(error_reports_, 0);
    global_sound_ = 0;
    screen_effects_.clear();
    sound_resets_before_effect_.clear();
    engine::memory::ReleaseChannelPair1();
    engine::memory::ReleaseChannelPair2();
    engine::memory::ReleaseChannelPair3();
  }
}

// A load while the previous level's file stays (Q) first clears the words the level transition's
// commit installs, then fills its save area: the snapshot's pending state word, and with a level
// file its type-212 record and header word; a load without Q leaves the staged roots alone.
TEST_F(LoadSequenceTest, ALoadKeepingThePreviousLevelStagesItsWordsWhereTheCommitTakesThem) {
  constexpr uint32_t kKept = 0xEEEEEEEE;
  for (const bool q : {true, false}) {
    SCOPED_TRACE(q ? "previous level kept" : "no previous level");
    PlantControlBytes(0, 0, 0, q ? 1 : 0);
    mode_ = 2;
    WriteFile("game/data/lv/lv.lvl", LevelFile());
    WriteFile("game/data/lv.snp", SnapshotFile(true, 1024, false));
    for (const uint32_t root : kStagedRoots) PlantU32(root, kKept);
    for (uint32_t w = 0; w < 5; ++w) PlantU32(kStagedStateWord + 4 * w, kKept);

    LoadLevelDataFile(Name("lv"));

    for (const uint32_t root : kStagedRoots) EXPECT_EQ(ReadU32(root), q ? 0u : kKept) << root;
    EXPECT_EQ(ReadU32(kStagedStateWord), 0x1B54u);
    for (uint32_t w = 0; w < 3; ++w)
      EXPECT_EQ(ReadU32(kSpareInfo + 4 * w), q ? 0x2C2C2C2Cu : kKept) << w;
    EXPECT_EQ(ReadU32(kSpareInfo + 12), q ? 0x11D8u : kKept);
    EXPECT_EQ(error_reports_, 0);
    sound::data::UnloadSoundBank(Name("sndbank2", 64));
    sound::data::UnloadSoundBank(Name("levelbank", 64));
    engine::memory::ReleaseChannelPair1();
    engine::memory::ReleaseChannelPair2();
    engine::memory::ReleaseChannelPair3();
  }
}

// Step 1: the loading animation, unless the loading control byte +4 (the level-transition flag)
// is set: then nothing of the step happens, the skip word included. The frames-active flag (+3)
// does not decide it; a skip word of 1 only skips this load's animation.
TEST_F(LoadSequenceTest, TheLoadingAnimationFollowsTheControlByteFour) {
  const struct {
    uint8_t frames_active, transition;
    uint32_t skip_once;
    bool started;
    uint32_t skip_after;
  } cases[] = {
      {0, 0, 0, true, 0}, {1, 0, 0, true, 0}, {0, 1, 0, false, 0},
      {0, 1, 1, false, 1}, {0, 0, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.frames_active) + std::to_string(c.transition) +
                 std::to_string(c.skip_once));
    WriteFile("game/data/lv.snp", SnapshotFile(false, 1024, false));
    PlantControlBytes(0, c.frames_active, c.transition, 0);
    PlantU32(kLoaderWordsAt + 12, c.skip_once);
    const int threads = threads_;
    LoadLevelDataFile(Name("lv"));
    EXPECT_EQ(threads_, threads + (c.started ? 1 : 0));
    EXPECT_EQ(ReadU32(kLoaderWordsAt + 12), c.skip_after);
    engine::memory::ReleaseChannelPair1();
    engine::helpers::ReleaseBlockSlot(1);
  }
}

// The player record chain the level file gives (+0x600) is followed by every pass over the
// players without a check: the load ends it at a link naming no record in memory (the head or a
// record's next), and a node word naming no scene node in memory names none.
TEST_F(LoadSequenceTest, APlayerChainLinkToMemoryThatHoldsNothingEndsTheChain) {
  constexpr uint32_t kNowhere = 0x00100000;
  constexpr uint32_t kFirst = 0x82650600;
  constexpr uint32_t kSecond = 0x82650700;
  constexpr uint32_t kNode = 0x82650800;
  struct Case {
    const char* name;
    uint32_t head, first_pending, first_node, first_next, second_node;
    uint32_t head_after, first_pending_after, first_node_after, first_next_after,
        second_node_after;
  };
  const Case cases[] = {
      {"head nowhere", kNowhere, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"next nowhere", kFirst, kNowhere, kNode, kNowhere, 0, kFirst, 0, kNode, 0, 0},
      {"second's node nowhere", kFirst, 0, kNode, kSecond, kNowhere, kFirst, 0, kNode, kSecond, 0},
      {"whole", kFirst, kNode, kNode, kSecond, kNode, kFirst, kNode, kNode, kSecond, kNode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantControlBytes(0, 0, 0, 0);
    for (uint32_t k = 0; k < 5; ++k) {
      PlantU32(kFirst + 4 * k, 0);
      PlantU32(kSecond + 4 * k, 0);
    }
    PlantU32(kFirst, c.first_pending);
    PlantU32(kFirst + 4, c.first_node);
    PlantU32(kFirst + 8, c.first_next);
    PlantU32(kSecond + 4, c.second_node);
    Bytes level;
    level.U32(0x11D8).U32(c.head).U32(c.head).U32(2);
    for (uint32_t k = 0; k < 10; ++k) level.U32(0);
    WriteFile("game/data/lv/lv.lvl", level);
    WriteFile("game/data/lv.snp", SnapshotFile(true, 1024, false));
    LoadLevelDataFile(Name("lv"));
    EXPECT_EQ(ReadU32(kState + 0x600), c.head_after);
    EXPECT_EQ(ReadU32(kFirst), c.first_pending_after);
    EXPECT_EQ(ReadU32(kFirst + 4), c.first_node_after);
    EXPECT_EQ(ReadU32(kFirst + 8), c.first_next_after);
    EXPECT_EQ(ReadU32(kSecond + 4), c.second_node_after);
    engine::memory::ReleaseChannelPair1();
    engine::helpers::ReleaseBlockSlot(1);
    engine::helpers::ReleaseBlockSlot(2);
    engine::helpers::ReleaseBlockSlot(3);
  }
}

// Step 7: a snapshot of another version is reported with the debug break and loaded all the
// same; one of the expected version (7) is not reported.
TEST_F(LoadSequenceTest, ASnapshotOfAnotherVersionIsReportedAndUsed) {
  for (const uint32_t version : {7u, 8u}) {
    SCOPED_TRACE(version);
    Bytes snapshot = SnapshotFile(false, 1024, false);
    snapshot.Patch(16, version);
    WriteFile("game/data/lv.snp", snapshot);
    PlantU32(kState + 0x5D8, 0xEEEEEEEE);
    tavo::test::LogCapture log;
    LoadLevelDataFile(Name("lv"));
    const bool reported = log.Contains("level snapshot of version 8 where 7 is expected");
    EXPECT_EQ(reported, version != 7);
    EXPECT_EQ(log.Contains("tw/td trap hit (type 22)"), version != 7);
    EXPECT_EQ(ReadU32(kState + 0x5D8), 0x5D8u);  // step 13 of the stream, used
    engine::memory::ReleaseChannelPair1();
    engine::helpers::ReleaseBlockSlot(1);
  }
}

// The offset of the second of two consecutive stream words of the marked snapshot.
size_t WordPairOffset(const Bytes& b, uint32_t first, uint32_t second) {
  const auto& d = b.data();
  const auto word = [&](size_t at) {
    return uint32_t{d[at]} << 24 | uint32_t{d[at + 1]} << 16 | uint32_t{d[at + 2]} << 8 | d[at + 3];
  };
  for (size_t i = 0; i + 8 <= d.size(); i += 4) {
    if (word(i) == first && word(i + 4) == second) return i + 4;
  }
  ADD_FAILURE() << "no words " << first << ", " << second;
  return 0;
}

// The offset of the snapshot's sound id (its record of type 22: four level words, one repeated,
// then the sound id, count A, count B and the offsets' address).
size_t SoundIdOffset(const Bytes& b) {
  return WordPairOffset(b, 0x4F, 0x50);
}

// Steps 16 and 17: the snapshot's sound object and found byte, then the references: count B
// offsets in the level file, then count A in the snapshot; one outside its file is skipped with an
// error, and offsets that cannot be read resolve nothing.
TEST_F(LoadSequenceTest, SoundReferencesResolveInTheLevelFileThenTheSnapshot) {
  constexpr uint32_t kSnapshotBase = 0x41400000;
  struct Case {
    const char* what;
    bool level_file;
    uint32_t count_a;
    bool readable;
  };
  const Case cases[] = {
      {"with a level file", true, 2, true},
      {"without a level file", false, 2, true},
      {"a count past the offsets' block", true, 0x40000000, true},
      {"offsets that cannot be read", true, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mode_ = 1;
    Bytes level = LevelFile();
    level.U32(0x1111).U32(0x2222);  // +56, +60
    std::filesystem::remove(tree_ / "game/data/lv/lv.lvl");
    if (c.level_file) WriteFile("game/data/lv/lv.lvl", level);
    Bytes snapshot = SnapshotFile(c.level_file, 1024, false);
    const size_t id = SoundIdOffset(snapshot);
    const uint32_t own = static_cast<uint32_t>(snapshot.size());
    snapshot.U32(0x3333).U32(0x4444);  // the snapshot's own references
    const uint32_t list = static_cast<uint32_t>(snapshot.size());
    snapshot.U32(56).U32(own).U32(0x100000);  // group B (level file), group A (snapshot)
    snapshot.Patch(id + 4, c.count_a);
    snapshot.Patch(id + 8, 1);
    snapshot.Patch(id + 12, c.readable ? kSnapshotBase + list : 0x00000100);
    WriteFile("game/data/lv.snp", snapshot);
    PlantU32(kGlobals + 0x44, 0xEEEEEEEE);  // the sound object
    PlantU8(kGlobals + 0x5E, 0xEE);         // found
    tavo::test::LogCapture log;

    LoadLevelDataFile(Name("lv"));

    EXPECT_EQ(ReadU32(kGlobals + 0x4C), 0x50u);  // the sound id, registered to no object
    EXPECT_EQ(ReadU32(kGlobals + 0x44), 0u);
    EXPECT_EQ(ReadU8(kGlobals + 0x5E), 0u);
    const bool resolved = c.readable && c.count_a == 2;
    const uint32_t file = ReadU32(kBases + 4 * 3);
    if (c.level_file) {
      ASSERT_NE(file, 0u);
      EXPECT_EQ(ReadU32(file + 56), resolved ? 0u : 0x1111u);
      EXPECT_EQ(ReadU32(file + 60), 0x2222u);
    }
    EXPECT_EQ(ReadU32(kSnapshotBase + own), resolved ? 0u : 0x3333u);
    EXPECT_EQ(ReadU32(kSnapshotBase + own + 4), 0x4444u);
    EXPECT_EQ(log.Contains("sound reference 1 at offset 00100000 lies outside its file"), resolved);
    EXPECT_EQ(log.Contains("sound reference offsets at"), !resolved);
    engine::memory::ReleaseChannelPair1();
    engine::helpers::ReleaseBlockSlot(1);
    engine::helpers::ReleaseBlockSlot(3);
  }
}

// Step 21: without a settings file the default range pair (0, 1); one of version 2 gives the
// screen pair and flags bit 0x8000 of the first stage of each level table material whose first
// texture it lists (letter case aside) and that the material test does not take; a file of
// another version changes nothing.
TEST_F(LoadSequenceTest, TheLevelSettingsFileGivesThePairAndFlagsListedMaterials) {
  constexpr uint32_t kScreen = 0x82650800;
  constexpr uint32_t kMaterials = 0x82651000;  // material i at + 0x100 (i + 1)
  constexpr uint32_t kTextures = 0x82658000;   // texture i at + 0x100 i
  PlantU32(resource::level::kLevelScreenObjectCell.address(), kScreen);
  // The data path as the start-up leaves it.
  const uint32_t data_path = Name("game:\\data\\", 128);
  RegisterDouble<uint32_t()>(0x82226B10, [data_path] { return data_path; });
  const char* names[] = {"tex_a", "TEX_B", "TEX_A", "", "TEX_A"};
  for (uint32_t i = 0; i < 5; ++i) {
    const uint32_t material = kMaterials + 0x100 * (i + 1);
    PlantU32(material + 100, 1);                                     // one stage
    PlantU32(material + 104, i == 4 ? 0 : kTextures + 0x100 * i);    // its texture
    PlantU8(material + 108, i == 2 ? 0 : 1);                         // its blend mode
    PlantString(kTextures + 0x100 * i + 74, names[i]);
  }
  const auto flags = [&] {
    std::vector<uint32_t> f;
    for (uint32_t i = 0; i < 5; ++i) f.push_back(ReadU32(kMaterials + 0x100 * (i + 1) + 112));
    return f;
  };
  const std::string body = "[renderer]\n1.0 2.0 3.0\n[screen]\n4.0 5.0\n1\nTEX_A\n";
  struct Case {
    const char* what;
    const char* file;  // nullptr: none
    float pair[2];
    std::vector<uint32_t> flags;
  };
  const std::vector<uint32_t> none(5, 0x11);
  const Case cases[] = {
      {"no file", nullptr, {0.0f, 1.0f}, none},
      {"version 2", "2\n", {4.0f, 5.0f}, {0x8011, 0x11, 0x11, 0x11, 0x11}},
      {"version 3", "3\n", {9.0f, 9.0f}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(tree_ / "game/data/levels/lv/lv.cfg");
    if (c.file) tree_.Write("game/data/levels/lv/lv.cfg", std::string(c.file) + body);
    // The snapshot's level table object words (after the four table words) name its array of
    // the five materials, one that cannot be read and none.
    Bytes snapshot = SnapshotFile(false, 1024, false);
    const size_t objects = WordPairOffset(snapshot, 0x408, 0x418) + 4;
    snapshot.Patch(objects, 7);
    snapshot.Patch(objects + 4, 0x41400000 + static_cast<uint32_t>(snapshot.size()));
    for (uint32_t i = 0; i < 5; ++i) snapshot.U32(kMaterials + 0x100 * (i + 1));
    snapshot.U32(0x00000100).U32(0);
    WriteFile("game/data/lv.snp", snapshot);
    for (uint32_t i = 0; i < 5; ++i) PlantU32(kMaterials + 0x100 * (i + 1) + 112, 0x11);
    PlantFloat(kScreen, 9.0f);
    PlantFloat(kScreen + 4, 9.0f);

    LoadLevelDataFile(Name("lv"));

    EXPECT_EQ(ReadFloat(kScreen), c.pair[0]);
    EXPECT_EQ(ReadFloat(kScreen + 4), c.pair[1]);
    EXPECT_EQ(flags(), c.flags);
    engine::memory::ReleaseChannelPair1();
    engine::helpers::ReleaseBlockSlot(1);
  }
}

}  // namespace
}  // namespace tavo::resource::level::test
