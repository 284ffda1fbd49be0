// The level snapshot's stream: each field's destination under the four combinations of a level
// file found (P) and the previous level's file kept (Q), the render allocation list from m on, the
// level-name search, the saved transforms, and a snapshot made for another place refused whole.
#include <string>

#include "engine/objects/objects_kinds_api.h"
#include "render/core/core_api.h"
#include "render/scene_driver/volumes/volumes_api.h"
#include "resource/level/level_load_api.h"
#include "resource_level_loader_fixture.h"
#include "support/log_capture.h"

namespace tavo::resource::level::test {
namespace {

constexpr uint32_t kSnapshot = 0x41400000;
constexpr uint32_t kAllocResources = 0x82C3D420;
constexpr uint32_t kAllocChannels = 0x82C3C400;
constexpr uint32_t kGlobals = 0x82B76100;
// The pending state word: the first word of the level transition's save area.
constexpr uint32_t kPendingStateWord = 0x82BFE06C;
constexpr uint32_t kTableBlock = 0x82B76000;
constexpr uint32_t kSavedCount = 0x82B3CD94;
constexpr uint32_t kSavedTable = 0x82B70000;
constexpr uint32_t kSceneRoot = 0x82C060A4;
constexpr uint32_t kRecord192 = 0x82B76200;
constexpr uint32_t kLevelList = 0x82C061E0;
constexpr uint32_t kRegistry = 0x82C44A78;
// An object with its record and transform, in the level's memory.
constexpr uint32_t kObject = kSnapshotObject;
constexpr uint32_t kObjectRecord = 0x40C00200;
constexpr uint32_t kObjectTransform = 0x40C00300;

class SnapshotTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    PlantU32(kObject + 4, kObjectRecord);
    PlantU32(kObjectRecord, kObjectTransform);
    RegisterDouble(render::core::kRendererStubB, [this](uint32_t word) { level_words_.push_back(word); });
  }
  std::vector<uint32_t> level_words_;
  uint32_t Replay(const Snapshot& s, bool p, bool q, uint32_t mode = 2) {
    PlantBlock(1, kSnapshot, s.bytes);
    const uint32_t end = kSnapshot + static_cast<uint32_t>(s.bytes.size());
    return ReplaySnapshot({kSnapshot, end, p, q, mode});
  }
};

struct Combination {
  bool p;
  bool q;
  uint32_t root_b, root_node, root_c, active_d, pending_d, header, word_60c, table_04, render_word;
};

TEST_F(SnapshotTest, EachFieldGoesWhereTheFlagsSay) {
  // Planted before each replay: what a field left alone keeps.
  constexpr uint32_t kKept = 0xEEEEEEEE;
  const Combination cases[] = {
      {false, false, 0xB0, 0xB1, 0xB3, 0xB4, kKept, 0x5D8, 0x60C, 0x404, 0x60606060},
      {false, true, kKept, kKept, kKept, kKept, 0xB4, 0x5D8, kKept, 0x404, 0x60606060},
      {true, false, kKept, kKept, kKept, 0xB4, kKept, kKept, 0x60C, kKept, kKept},
      {true, true, kKept, kKept, kKept, kKept, 0xB4, kKept, kKept, kKept, kKept},
  };
  for (const Combination& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + std::to_string(c.q));
    for (uint32_t w = 0; w < 24; ++w) PlantU32(kGlobals + 4 * w, kKept);
    PlantU32(kSceneRoot, kKept);
    PlantU32(kState + 0x5D8, kKept);
    PlantU32(kState + 0x60C, kKept);
    PlantU32(kTableBlock + 4, kKept);
    const Snapshot s = BuildSnapshot(kSnapshot, c.p, 1024, 0);
    EXPECT_EQ(Replay(s, c.p, c.q), kSnapshot + s.sectors);
    EXPECT_EQ(ReadU32(kGlobals + 0), c.render_word);
    // The renderer's level setting gets the word, present in the stream or not.
    EXPECT_EQ(level_words_, std::vector<uint32_t>{c.render_word});
    level_words_.clear();
    EXPECT_EQ(ReadU32(kGlobals + 4), c.root_b);
    EXPECT_EQ(ReadU32(kSceneRoot), c.root_node);
    EXPECT_EQ(ReadU32(kGlobals + 8), c.root_c);
    EXPECT_EQ(ReadU32(kGlobals + 28), c.active_d);
    EXPECT_EQ(ReadU32(kGlobals + 24), c.pending_d);
    EXPECT_EQ(ReadU32(kState + 0x5D8), c.header);
    EXPECT_EQ(ReadU32(kState + 0x60C), c.word_60c);
    EXPECT_EQ(ReadU32(kTableBlock + 4), c.table_04);
    // Always in the stream, whatever the flags.
    EXPECT_EQ(ReadU8(kGlobals + 93), 0xAB);          // level byte N
    EXPECT_EQ(ReadU32(kGlobals + 32), 0xE0);         // word E
    EXPECT_EQ(ReadU32(kGlobals + 36), 0xF0);         // word F
    EXPECT_EQ(ReadU32(kGlobals + 44), 0x4E);         // word H, its second time
    EXPECT_EQ(ReadU32(kGlobals + 52), 0x4B);         // word K
    EXPECT_EQ(ReadU32(kGlobals + 60), 0x4D);         // word M
    EXPECT_EQ(ReadU32(kPendingStateWord), 0x1B54);   // pending state word
    EXPECT_EQ(ReadU8(kGlobals + 92), 0x4A);          // level byte J
    EXPECT_EQ(ReadU32(kGlobals + 76), 0x50);         // the level sound id
    EXPECT_EQ(ReadU32(kState + 0x1B4C), 0x1B4Cu);
    EXPECT_EQ(ReadU8(kState + 0x1B33), 9);
    EXPECT_EQ(ReadU8(kRecord192 + 15), 0xC0);
    EXPECT_EQ(ReadU8(kLevelList + 11), 0xC5);
    EXPECT_EQ(ReadU8(kState + 0x5E8), 0x80);
    EXPECT_EQ(ReadU8(kState + 0x5F4), 0x21);
    EXPECT_EQ(ReadU8(kRegistry + 7), 0x18);
  }
}

uint32_t Record(uint32_t entry) { return kSnapshot + 4 * (entry % 64); }

TEST_F(SnapshotTest, TheAllocationListIsRestoredFromEntryM) {
  struct Case {
    uint32_t m;
    uint32_t mode;
  };
  for (const Case c : {Case{0, 1}, Case{1023, 2}, Case{1024, 1}}) {
    SCOPED_TRACE(c.m);
    for (uint32_t i = 0; i < 1024; ++i) {
      PlantU32(kAllocResources + 4 * i, 0xAAAA);
      PlantU32(kAllocChannels + 4 * i, 0xBBBB);
    }
    // Each entry's record: one of 64 places in the snapshot block (records lie in the game's
    // memory; the next test has those that do not).
    Snapshot s = BuildSnapshot(kSnapshot, false, c.m, 0);
    for (uint32_t i = c.m; i < 1024; ++i) s.bytes.Patch(s.allocations + 4 * (i - c.m), Record(i));
    ASSERT_NE(Replay(s, false, false, c.mode), 0u);
    for (uint32_t i = 0; i < 1024; ++i) {
      if (i < c.m) {
        ASSERT_EQ(ReadU32(kAllocResources + 4 * i), 0xAAAAu) << i;
        ASSERT_EQ(ReadU32(kAllocChannels + 4 * i), 0xBBBBu) << i;
        continue;
      }
      ASSERT_EQ(ReadU32(kAllocResources + 4 * i), Record(i)) << i;
      // Channel words 4 and 6 become the level's channel (6 in mode 1, else 4); 5 and 7 stay.
      const uint32_t word = i % 8;
      const uint32_t level = c.mode == 1 ? 6 : 4;
      ASSERT_EQ(ReadU32(kAllocChannels + 4 * i), word == 4 || word == 6 ? level : word) << i;
    }
  }
}

TEST_F(SnapshotTest, TheCurrentLevelIsFoundInTheNameListWithoutCase) {
  PlantString(kState + 1, "Harbour");
  PlantU8(kState + 0x1B32, 3);
  PlantString(kState + 0x6CD, "docks");
  PlantString(kState + 0x6CD + 30, "HARBOUR");
  PlantString(kState + 0x6CD + 60, "harbour");
  ASSERT_NE(Replay(BuildSnapshot(kSnapshot, false, 1024, 0), false, false), 0u);
  EXPECT_EQ(ReadU8(kState + 0x1B33), 1);

  // No entry matches, or the count is 0: the index read from the stream stays.
  for (const uint8_t count : {uint8_t{1}, uint8_t{0}}) {
    PlantU8(kState + 0x1B32, count);
    ASSERT_NE(Replay(BuildSnapshot(kSnapshot, false, 1024, 0), false, false), 0u);
    EXPECT_EQ(ReadU8(kState + 0x1B33), 9);
  }
}

TEST_F(SnapshotTest, SavedTransformsAreAppliedToTheirObjects) {
  const Snapshot s = BuildSnapshot(kSnapshot, false, 1024, 2);
  ASSERT_NE(Replay(s, false, false), 0u);
  EXPECT_EQ(ReadU32(kSavedCount), 2u);
  EXPECT_EQ(ReadU32(kSavedTable + 96), kObject);
  EXPECT_EQ(ReadU8(kSavedTable + 96 + 4), 0x31);
  EXPECT_EQ(ReadU32(kSavedTable + 96 + 88), 0x49u);
  // The last entry wins: its transform at the record's +24, its word at +48, its byte at +72.
  EXPECT_EQ(ReadBytes(kObjectTransform + 24, 84), std::vector<uint8_t>(84, 0x31));
  EXPECT_EQ(ReadU32(kObject + 48), 0x49u);
  EXPECT_EQ(ReadFloat(kObject + 72), 200.0f);
}

TEST_F(SnapshotTest, WithTheLevelFileKeptOnlyUnheldTransformsComeBack) {
  // Each entry's object then has the transform it holds saved (its node record's +24, 84 bytes).
  std::vector<uint32_t> saved;
  RegisterDouble(engine::objects::kSaveAnimationPlacement,
                 [&](engine::objects::kinds::AnimationRef node) { saved.push_back(node.address()); });
  PlantU32(kObjectRecord + 12, 0x40C00400);  // a holder whose byte +9 is 0
  const Snapshot s = BuildSnapshot(kSnapshot, true, 1024, 1);
  ASSERT_NE(Replay(s, true, true), 0u);
  EXPECT_EQ(ReadBytes(kObjectTransform + 24, 84), std::vector<uint8_t>(84, 0x30));
  EXPECT_EQ(ReadU32(kObject + 48), 0u);  // the word is not applied
  EXPECT_EQ(saved, std::vector<uint32_t>{kObjectTransform});

  PlantBytes(kObjectTransform + 24, std::vector<uint8_t>(84, 0));
  PlantU8(0x40C00400 + 9, 1);
  ASSERT_NE(Replay(s, true, true), 0u);
  EXPECT_EQ(ReadBytes(kObjectTransform + 24, 84), std::vector<uint8_t>(84, 0));
  EXPECT_EQ(saved, (std::vector<uint32_t>{kObjectTransform, kObjectTransform}));
}

// Every pass over the allocation list reads each entry's record as a texture record (336
// bytes): an entry naming memory outside the game's (committed or not) or a record running past
// the block's end names no record.
TEST_F(SnapshotTest, AllocationEntriesNamingNoRecordInTheGamesMemoryNameNone) {
  constexpr uint32_t kStray = 0x41FF0000;
  PlantBytes(kStray, std::vector<uint8_t>(400, 0xEE));
  Snapshot s = BuildSnapshot(kSnapshot, false, 1020, 0);
  const uint32_t end = kSnapshot + static_cast<uint32_t>(s.bytes.size());
  const uint32_t words[] = {kSnapshot + 16, kStray, 0x00100000, end - 100};
  for (uint32_t k = 0; k < 4; ++k) s.bytes.Patch(s.allocations + 4 * k, words[k]);
  ASSERT_NE(Replay(s, false, false), 0u);
  EXPECT_EQ(ReadU32(kAllocResources + 4 * 1020), kSnapshot + 16);
  for (uint32_t entry = 1021; entry < 1024; ++entry)
    EXPECT_EQ(ReadU32(kAllocResources + 4 * entry), 0u) << entry;
  EXPECT_EQ(ReadBytes(kStray, 400), std::vector<uint8_t>(400, 0xEE));
}

// The level's nodes are walked by their links everywhere after the load: a link or transform word
// of a node reached from the level's root that names no record in the game's memory is cut.
TEST_F(SnapshotTest, NodeLinksOutsideTheGamesMemoryAreCutAfterTheReplay) {
  constexpr uint32_t kStray = 0x41FF0000;
  PlantBytes(kStray, std::vector<uint8_t>(200, 0xEE));
  tavo::test::game_data::SnapshotOptions o;
  o.base = kSnapshot;
  o.marked = false;
  o.root_node = true;
  Snapshot s = tavo::test::game_data::BuildSnapshot(o);
  // A child under the root, in the block, whose own links lead out of the game's memory.
  const size_t child = s.bytes.size();
  s.bytes.Fill(128, 0);
  const uint32_t root = kSnapshot + static_cast<uint32_t>(s.root_node);
  const uint32_t child_at = kSnapshot + static_cast<uint32_t>(child);
  const uint32_t global = kSnapshot + static_cast<uint32_t>(s.root_node) - 84;
  s.bytes.Patch(s.root_node + 8, child_at);
  s.bytes.Patch(s.root_node + 12, child_at);
  s.bytes.Patch(child + 8, 0x00100000);  // first child: uncommitted
  s.bytes.Patch(child + 20, kStray);     // next sibling: committed, no block or channel holds it
  s.bytes.Patch(child + 28, root);       // parent: kept
  s.bytes.Patch(child + 32, kStray);     // local transform
  s.bytes.Patch(child + 36, global);     // global transform: the root's, kept
  ASSERT_NE(Replay(s, false, false), 0u);
  ASSERT_EQ(ReadU32(kSceneRoot), root);
  EXPECT_EQ(ReadU32(root + 8), child_at);
  EXPECT_EQ(ReadU32(child_at + 8), 0u);
  EXPECT_EQ(ReadU32(child_at + 20), 0u);
  EXPECT_EQ(ReadU32(child_at + 28), root);
  EXPECT_EQ(ReadU32(child_at + 32), 0u);
  EXPECT_EQ(ReadU32(child_at + 36), global);
  EXPECT_EQ(ReadBytes(kStray, 200), std::vector<uint8_t>(200, 0xEE));
}

// A snapshot whose level root has one child node of the kind right after the stream (its owner
// word left to the caller, who appends the records it owns after it).
struct RootChild {
  Snapshot s;
  size_t node = 0;
};
RootChild SnapshotWithOneRootChild(uint32_t kind) {
  constexpr uint32_t kNodeBytes = 128;
  tavo::test::game_data::SnapshotOptions o;
  o.base = kSnapshot;
  o.marked = false;
  o.root_node = true;
  RootChild r{tavo::test::game_data::BuildSnapshot(o)};
  r.node = r.s.bytes.size();
  r.s.bytes.Fill(kNodeBytes, 0);
  const uint32_t node_at = kSnapshot + static_cast<uint32_t>(r.node);
  r.s.bytes.Patch(r.s.root_node + 8, node_at);
  r.s.bytes.Patch(r.s.root_node + 12, node_at);
  r.s.bytes.Patch(r.node, kind);
  r.s.bytes.Patch(r.node + 28, kSnapshot + static_cast<uint32_t>(r.s.root_node));
  return r;
}

// A snapshot whose one root child owns an object: the node, then the object's 436-byte animation
// component, the 44-byte object whose animation and descriptor words name that component (the
// descriptor's 100 bytes from its start), and extra_bytes of zeros for the caller.
struct RootObject {
  Snapshot s;
  size_t node = 0;
  size_t animation = 0;
  size_t object = 0;
  size_t extra = 0;
};
RootObject SnapshotWithOneRootObject(size_t extra_bytes) {
  constexpr uint32_t kObjectBytes = 44, kAnimationBytes = 436;
  auto [s, node] = SnapshotWithOneRootChild(2);
  RootObject r{std::move(s), node};
  r.animation = r.s.bytes.size();
  r.s.bytes.Fill(kAnimationBytes, 0);
  r.object = r.s.bytes.size();
  r.s.bytes.Fill(kObjectBytes, 0);
  r.extra = r.s.bytes.size();
  r.s.bytes.Fill(extra_bytes, 0);
  r.s.bytes.Patch(r.node + 4, kSnapshot + static_cast<uint32_t>(r.object));
  r.s.bytes.Patch(r.object, kSnapshot + static_cast<uint32_t>(r.animation));
  r.s.bytes.Patch(r.object + 4, kSnapshot + static_cast<uint32_t>(r.animation));
  return r;
}

// A node under the level's root that owns an object: after the replay it keeps its object only
// when the object record and each component record it names lie whole in the game's memory (a
// snapshot cut inside them leaves records running past the block's end, where the level start's
// resets would write); else it is a plain grouping node (kind 1, no owner).
TEST_F(SnapshotTest, ANodeKeepsItsObjectOnlyWhenTheObjectsRecordsAreWhole) {
  enum class Where : uint8_t { kWhole, kAnimationPastTheEnd, kDescriptorPastTheEnd, kObjectPastTheEnd };
  const struct {
    const char* name;
    Where where;
    bool kept;
  } cases[] = {
      {"every record whole", Where::kWhole, true},
      {"the animation component runs past the block's end", Where::kAnimationPastTheEnd, false},
      {"the descriptor runs past the block's end", Where::kDescriptorPastTheEnd, false},
      {"the object runs past the block's end", Where::kObjectPastTheEnd, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The file's last 16 bytes: where a record cut short by the file's end starts.
    auto [s, node, animation, object, tail] = SnapshotWithOneRootObject(16);
    const auto at = [](size_t offset) { return kSnapshot + static_cast<uint32_t>(offset); };
    const size_t object_at = c.where == Where::kObjectPastTheEnd ? tail : object;
    s.bytes.Patch(node + 4, at(object_at));
    if (c.where == Where::kAnimationPastTheEnd) s.bytes.Patch(object, at(tail));
    if (c.where == Where::kDescriptorPastTheEnd) s.bytes.Patch(object + 4, at(tail));
    ASSERT_NE(Replay(s, false, false), 0u);
    ASSERT_EQ(ReadU32(kSceneRoot), at(s.root_node));
    EXPECT_EQ(ReadU32(at(s.root_node) + 8), at(node));
    EXPECT_EQ(ReadU32(at(node)), c.kept ? 2u : 1u);
    EXPECT_EQ(ReadU32(at(node) + 4), c.kept ? at(object_at) : 0u);
  }
}

// An object's motion link word naming no link in the game's memory is cut to 0 and the object
// kept (it goes on without motion); a link in the game's memory stays, the link's first word whole
// being all the replay asks of it.
TEST_F(SnapshotTest, AMotionLinkNamingNoMemoryIsCutAndTheObjectKept) {
  constexpr uint32_t kLinkBytes = 12, kMotionLinkWord = 8;
  enum class Link : uint8_t { kInTheBlock, kUncommitted, kAcrossTheEndOfMemory, kLastWordOfTheBlock };
  const struct {
    const char* name;
    Link link;
    bool kept;
  } cases[] = {
      {"a link in the block", Link::kInTheBlock, true},
      {"a link in memory never committed", Link::kUncommitted, false},
      {"a link across the end of the address space", Link::kAcrossTheEndOfMemory, false},
      {"a link whose first word is the block's last", Link::kLastWordOfTheBlock, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The link, then the block's last word.
    auto [s, node, animation, object, link] = SnapshotWithOneRootObject(kLinkBytes + 4);
    const auto at = [](size_t offset) { return kSnapshot + static_cast<uint32_t>(offset); };
    const size_t last_word = link + kLinkBytes;
    const uint32_t word = c.link == Link::kInTheBlock           ? at(link)
                          : c.link == Link::kUncommitted        ? 0x00100000u
                          : c.link == Link::kLastWordOfTheBlock ? at(last_word)
                                                                : 0xFFFFFFFEu;
    s.bytes.Patch(object + kMotionLinkWord, word);
    ASSERT_NE(Replay(s, false, false), 0u);
    ASSERT_EQ(ReadU32(kSceneRoot), at(s.root_node));
    EXPECT_EQ(ReadU32(at(node)), 2u) << "the node keeps its object";
    EXPECT_EQ(ReadU32(at(node) + 4), at(object));
    EXPECT_EQ(ReadU32(at(object) + kMotionLinkWord), c.kept ? word : 0u);
  }
}

// A volume node under the level's root: after the replay it keeps its volume only when the volume
// record, its lists' cells and its seam links lie whole in the game's memory; else it is a plain
// grouping node, which the level start's reset of the volumes passes by, so that nothing is
// written past the block's end (a snapshot cut inside a volume's records).
TEST_F(SnapshotTest, AVolumeNodeKeepsItsVolumeOnlyWhenItsRecordsAreWhole) {
  constexpr uint32_t kVolumeBytes = 416, kCellBytes = 16, kLinkBytes = 12;
  constexpr uint32_t kPastTheEnd = 512;
  enum class Where : uint8_t { kWhole, kVolume, kMemberCell, kLightCell, kNeighbourCell, kSeamLink };
  const struct {
    const char* name;
    Where where;
    bool kept;
  } cases[] = {
      {"every record whole", Where::kWhole, true},
      {"the volume runs past the block's end", Where::kVolume, false},
      {"an object list cell runs past the block's end", Where::kMemberCell, false},
      {"a light list cell runs past the block's end", Where::kLightCell, false},
      {"a neighbour list's second cell runs past the block's end", Where::kNeighbourCell, false},
      {"a seam link runs past the block's end", Where::kSeamLink, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [s, node] = SnapshotWithOneRootChild(4);
    const auto at = [](size_t offset) { return kSnapshot + static_cast<uint32_t>(offset); };
    const size_t volume = s.bytes.size();
    s.bytes.Fill(kVolumeBytes, 0);
    const size_t cell = s.bytes.size();
    s.bytes.Fill(kCellBytes, 0);
    const size_t link = s.bytes.size();
    s.bytes.Fill(kLinkBytes, 0);
    // The file's last 16 bytes: where a record cut short by the file's end starts (a record of
    // more than 16 bytes there, or of 16 or fewer 8 bytes in, runs past the end).
    s.bytes.Fill(16, 0);
    const size_t tail = s.bytes.size() - 16;
    const size_t volume_at = c.where == Where::kVolume ? tail : volume;
    s.bytes.Patch(node + 4, at(volume_at));
    const auto list = [&](size_t offset, size_t first, uint32_t count) {
      s.bytes.Patch(volume + offset, at(first));
      s.bytes.Patch(volume + offset + 4, at(first));
      s.bytes.Patch(volume + offset + 8, count);
    };
    if (c.where != Where::kVolume) {
      // One cell serves every list (its next word 0 ends each); the neighbour list's count of
      // two follows the cell's next word to the second cell.
      list(0, c.where == Where::kMemberCell ? tail + 8 : cell, 1);
      list(12, c.where == Where::kLightCell ? tail + 12 : cell, 1);
      list(48, cell, c.where == Where::kNeighbourCell ? 2 : 1);
      if (c.where == Where::kNeighbourCell) s.bytes.Patch(cell + 4, at(tail + 12));
      s.bytes.Patch(volume + 36, at(c.where == Where::kSeamLink ? tail + 8 : link));
      s.bytes.Patch(volume + 44, 1);
      s.bytes.Patch(link + 8, at(link));  // the link names itself: the chain's end
    }
    const uint32_t end = at(s.bytes.size());
    PlantBytes(end, std::vector<uint8_t>(kPastTheEnd, 0xEE));
    ASSERT_NE(Replay(s, false, false), 0u);
    ASSERT_EQ(ReadU32(kSceneRoot), at(s.root_node));
    EXPECT_EQ(ReadU32(at(s.root_node) + 8), at(node));
    EXPECT_EQ(ReadU32(at(node)), c.kept ? 4u : 1u);
    EXPECT_EQ(ReadU32(at(node) + 4), c.kept ? at(volume_at) : 0u);
    // The level start's reset of the volumes under the root: a kept volume is reset, past the
    // block's end nothing changes.
    render::scene_driver::kResetVolumeStates(
        render::scene_driver::SceneNodePtr(at(s.root_node)));
    if (c.kept) {
      EXPECT_EQ(ReadU8(at(volume) + 404), 0xFF);
    }
    EXPECT_EQ(ReadBytes(end, kPastTheEnd), std::vector<uint8_t>(kPastTheEnd, 0xEE));
  }
}

TEST_F(SnapshotTest, ALevelFileMovesTheRootsObjectHandlesUnderTheIncomingRoot) {
  constexpr uint32_t kRoot = 0x40C01000, kIncoming = 0x40C01100;
  constexpr uint32_t kHandle = 0x40C01200, kOther = 0x40C01300;
  PlantU32(kSceneRoot, kRoot);
  PlantU32(kGlobals + 12, kIncoming);
  // The root's children: an object handle (kind 2), then another node.
  PlantU32(kRoot + 8, kHandle);
  PlantU32(kRoot + 12, kOther);
  PlantU32(kRoot + 16, 2);
  PlantU32(kHandle, 2);
  PlantU32(kHandle + 20, kOther);
  PlantU32(kHandle + 28, kRoot);
  PlantU32(kOther, 1);
  PlantU32(kOther + 24, kHandle);
  PlantU32(kOther + 28, kRoot);
  ASSERT_NE(Replay(BuildSnapshot(kSnapshot, true, 1024, 0), true, false), 0u);
  EXPECT_EQ(ReadU32(kSceneRoot), kIncoming);
  EXPECT_EQ(ReadU32(0x82B76300), 1u);
  EXPECT_EQ(ReadU32(0x82B76304), kHandle);
  EXPECT_EQ(ReadU32(kIncoming + 8), kHandle);
  EXPECT_EQ(ReadU32(kIncoming + 16), 1u);
  EXPECT_EQ(ReadU32(kHandle + 28), kIncoming);
  EXPECT_EQ(ReadU32(kRoot + 8), kOther);
  EXPECT_EQ(ReadU32(kRoot + 16), 1u);
}

TEST_F(SnapshotTest, RelinkingWritesOnlyThroughLinksInTheGamesMemory) {
  // Links of the level's nodes that lead outside the game's memory (committed, but no block,
  // channel, pool or image holds them): the node is left where it is and nothing is written there.
  constexpr uint32_t kRoot = 0x40C01000, kIncoming = 0x40C01100, kHandle = 0x40C01200;
  constexpr uint32_t kStray = 0x41FF0000;
  struct Case {
    const char* name;
    uint32_t offset;  // the stray link: in the handle (20 next, 24 previous, 28 parent) or the
                      // incoming root's last child (12)
    uint32_t node;
  };
  for (const Case c : {Case{"next", 20, kHandle}, Case{"previous", 24, kHandle},
                       Case{"parent", 28, kHandle}, Case{"last child", 12, kIncoming}}) {
    SCOPED_TRACE(c.name);
    PlantBytes(kRoot, std::vector<uint8_t>(0x300, 0));
    PlantBytes(kStray, std::vector<uint8_t>(64, 0xEE));
    PlantU32(kSceneRoot, kRoot);
    PlantU32(kGlobals + 12, kIncoming);
    PlantU32(kRoot + 8, kHandle);
    PlantU32(kRoot + 12, kHandle);
    PlantU32(kRoot + 16, 1);
    PlantU32(kHandle, 2);
    PlantU32(kHandle + 28, kRoot);
    if (c.node == kIncoming) PlantU32(kIncoming + 8, kStray);  // a first child, so the last is used
    PlantU32(c.node + c.offset, kStray);
    ASSERT_NE(Replay(BuildSnapshot(kSnapshot, true, 1024, 0), true, false), 0u);
    EXPECT_EQ(ReadBytes(kStray, 64), std::vector<uint8_t>(64, 0xEE));
    EXPECT_EQ(ReadU32(kRoot + 8), kHandle);
  }
}

TEST_F(SnapshotTest, ASnapshotMadeForAnotherPlaceIsRefusedWhole) {
  for (uint32_t i = 0; i < 1024; ++i) PlantU32(kAllocResources + 4 * i, 0xAAAA);
  PlantU32(kGlobals + 32, 0x1234);
  tavo::test::LogCapture log;
  const Snapshot s = BuildSnapshot(0x41480000, false, 0, 1);
  EXPECT_EQ(Replay(s, false, false), 0u);
  EXPECT_EQ(ReadU32(kAllocResources), 0xAAAAu);
  EXPECT_EQ(ReadU32(kGlobals + 32), 0x1234u);
  EXPECT_EQ(ReadU32(kObject + 48), 0u);
  EXPECT_TRUE(log.Contains("level snapshot in block 1 at base 41400000 refused"));
  EXPECT_TRUE(log.Contains("its data implies base 41480000"));
}

TEST_F(SnapshotTest, CountsPastTheirTablesAndAShortFileAreRefused) {
  PlantU32(kGlobals + 32, 0x1234);
  Snapshot many = BuildSnapshot(kSnapshot, false, 1024, 0);
  many.bytes.Patch(many.sectors_word - 4, 257);  // M over the 256 saved transforms
  EXPECT_EQ(Replay(many, false, false), 0u);
  // The same with all 257 entries in the file: the table's 256 fit, the word past it stays.
  constexpr uint32_t kPastTable = kSavedTable + 256 * 96;
  EXPECT_NE(Replay(BuildSnapshot(kSnapshot, false, 1024, 256), false, false), 0u);
  PlantU32(kPastTable, 0x1234);
  EXPECT_EQ(Replay(BuildSnapshot(kSnapshot, false, 1024, 257), false, false), 0u);
  EXPECT_EQ(ReadU32(kPastTable), 0x1234u);
  PlantU32(kGlobals + 32, 0x1234);
  Snapshot cut = BuildSnapshot(kSnapshot, false, 0, 0);
  Bytes shorter;
  for (size_t i = 0; i < 5000; ++i) shorter.U8(cut.bytes.data()[i]);
  cut.bytes = shorter;
  EXPECT_EQ(Replay(cut, false, false), 0u);
  EXPECT_EQ(ReadU32(kGlobals + 32), 0x1234u);
}

// The sector tables the stream ends with (sectors 1 to 4) must fit the file with the word of each
// element in use (word +8 not 0).
TEST_F(SnapshotTest, SectorTablesPastTheFilesEndRefuseTheSnapshot) {
  for (const bool word_present : {true, false}) {
    SCOPED_TRACE(word_present);
    PlantU32(kGlobals + 32, 0x1234);
    Snapshot s = BuildSnapshot(kSnapshot, false, 1024, 0);
    s.bytes.Patch(s.sectors + 3 * 260 + 8, 1);  // sector 4's first element
    if (word_present) s.bytes.U32(0x44);
    EXPECT_EQ(Replay(s, false, false) != 0, word_present);
    EXPECT_EQ(ReadU32(kGlobals + 32), word_present ? 0xE0u : 0x1234u);
  }
}

}  // namespace
}  // namespace tavo::resource::level::test
