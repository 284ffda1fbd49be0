// The level's render data: the level's resources built in list order (in memory phase 2 where
// flagged and enabled), the cache files written in the build mode and read back giving the same
// index data pool byte for byte, a cache file of another size than its region counting as absent,
// the mark table (read with the cache, written once at the tear-down in the build mode), the
// special texture names, the bindings released by kind, the mesh emitters destroyed, the flagged release of part geometry, and
// the index data pool's fixed place.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/graphics/textures.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "frontend/movie/movie_api.h"
#include "platform/files_temp_tree.h"
#include "render/core/core_api.h"
#include "render/parameters/parameters_api.h"
#include "render/resources/part_geometry_api.h"
#include "resource/level/placement_api.h"
#include "support/guest_test.h"
#include "support/log_capture.h"

namespace tavo::render::core::test {
namespace {

// Globals at their literal addresses.
// The level-data loader's table of level entries: keys (the resources), their count, the words
// (the data each is built from), the visibility words (the marks) and, past the registered
// objects' two words, the bytes (the flags).
constexpr uint32_t kList = 0x82B385A0;
constexpr uint32_t kCount = 0x82B385A4;
constexpr uint32_t kDataList = 0x82B385A8;
constexpr uint32_t kMarks = 0x82B385AC;
constexpr uint32_t kFlags = 0x82B385B8;
constexpr uint32_t kBuildMode = 0x829A3E94;
constexpr uint32_t kLevelName = 0x82C06221;
constexpr uint32_t kWorldRoot = 0x82C07D80;
constexpr uint32_t kModelList = 0x82C061E0;
constexpr uint32_t kDropSpawnEnable = 0x82B7F300 + 1204;  // the screen drops' spawn switch
// The index data pool's fixed place and its region 1.
constexpr uint32_t kPoolBase = 0xC3C00000;
constexpr uint32_t kRegion1 = 0xC3D00000;
constexpr uint32_t kRegion1Size = 0x200000;

constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kDataPath = kScratch;            // "cache:\", a drive that takes writes
constexpr uint32_t kArrays = kScratch + 0x100;      // list, data list and flags
constexpr uint32_t kRecords = kScratch + 0x1000;    // resources, attachments, materials
constexpr uint32_t kNumberOf = 5;

constexpr const char* kPoolFile = "cache/utility/levels/town/town.rpc";
constexpr const char* kMarksFile = "cache/utility/levels/town/town.mrk";

class LevelRenderDataTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(
        memory(), {.heap_size_mb = 16, .physical_size_mb = 112, .checking = true}));
    vdk::heap::GuestHeap& physical = *vdk::heap::PhysicalHeap();
    ASSERT_TRUE(resource::level::placement::ReservePhysicalSpan(physical));
    ASSERT_EQ(physical.AllocateAt(kPoolBase, 0x340000), kPoolBase);
    FillRegion(0);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), 0u);
    std::filesystem::create_directories(tree_ / "cache/utility/levels/town");  // the level's folder
    Commit(kScratch, 0x10000);
    InstallRegisteredFunctions();
    PlantString(kDataPath, "cache:\\");
    PlantString(kLevelName, "town");
    PlantU32(kWorldRoot, 0);
    PlantU32(kModelList, 0);
    PlantU32(kBuildMode, 0);
    PlantU32(kMarks, 0);
    PlantU32(kList, kArrays);
    PlantU32(kDataList, kArrays + 0x40);
    PlantU32(kFlags, kArrays + 0x80);
    PlantU32(kCount, kNumberOf);
    for (uint32_t i = 0; i < kNumberOf; ++i) {
      PlantU32(kArrays + 4 * i, Resource(i));
      PlantU32(kArrays + 0x40 + 4 * i, 0x5000 + i);
      PlantU8(kArrays + 0x80 + i, 0);
      PlantResource(Resource(i), 0, 0);
    }
    RegisterDouble(frontend::movie::kGetDataPathBuffer, [] { return kDataPath; });
    RegisterDouble(engine::memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      events_.push_back("alloc " + std::to_string(size) + " " + std::to_string(use_second));
      return vdk::heap::ProcessHeap()->Allocate(size);
    });
    RegisterDouble(engine::memory::kEngineFree,
                   [this](vdk::GuestPtr<vdk::be_u32> ref, uint32_t use_second) {
                     frees_.push_back({ref.address(), use_second});
                     freed_.push_back(ref->get());
                     vdk::heap::ProcessHeap()->Free(ref->get());
                     *ref = 0;
                   });
    RegisterDouble(engine::game::kPushPhaseForResource, [this](uint32_t resource) {
      events_.push_back("push " + std::to_string(resource));
    });
    RegisterDouble(engine::game::kPopMemoryPhase, [this] { events_.push_back("pop"); });
    RegisterDouble(engine::game::kGetLoadingControlByte, [this] { return phase2_enabled_; });
    RegisterDouble(engine::game::kEnterMemoryPhase2, [this] { events_.push_back("phase 2"); });
    RegisterDouble(engine::game::kEnterMemoryPhase1, [this] { events_.push_back("phase 1"); });
    RegisterDouble(resources::kBuildRenderResourcesFromList,
                   [this](uint32_t resource, uint32_t data) {
                     builds_.push_back({resource, data});
                     events_.push_back("build " + std::to_string(resource - Resource(0)));
                     if (!builders_write_) return;
                     // The builders fill the pool: a pattern of the resource's own.
                     const uint32_t i = static_cast<uint32_t>(builds_.size()) - 1;
                     for (uint32_t k = 0; k < 0x1000; ++k)
                       PlantU8(kRegion1 + i * 0x8000 + k, static_cast<uint8_t>(i * 31 + k * 7));
                   });
  }
  void TearDown() override {
    const uint32_t marks = ReadU32(kMarks);
    if (marks != 0) vdk::heap::ProcessHeap()->Free(marks);
    EXPECT_TRUE(vdk::heap::ProcessHeap()->Check().empty());
    vdk::files::FileSystem::Get().Configure({});
    vdk::heap::ShutdownProcessHeaps();
    GuestTest::TearDown();
  }

  static uint32_t Resource(uint32_t i) { return kRecords + 0x100 * i; }
  // A resource with count attachments whose kinds and entries lie at its +0x60 and +0x80.
  void PlantResource(uint32_t at, int16_t count, uint32_t flags) {
    PlantU32(at + 16, at + 0x60);
    PlantU32(at + 20, at + 0x80);
    PlantU16(at + 38, static_cast<uint16_t>(count));
    PlantU32(at + 88, flags);
  }
  void FillRegion(uint8_t value) {
    std::vector<uint8_t> bytes(kRegion1Size, value);
    PlantBytes(kRegion1, bytes);
  }
  std::vector<uint8_t> Region() const { return ReadBytes(kRegion1, kRegion1Size); }
  bool Exists(const char* relative) const { return std::filesystem::exists(tree_ / relative); }
  void WriteMarks(std::vector<uint32_t> marks) {
    std::string bytes;
    for (uint32_t m : marks)
      for (int s = 24; s >= 0; s -= 8)
        bytes.push_back(static_cast<char>(m >> s));
    tree_.Write(kMarksFile, bytes);
  }

  tavo::test::TempTree tree_;
  std::vector<std::string> events_;
  std::vector<std::pair<uint32_t, uint32_t>> builds_;
  std::vector<std::pair<uint32_t, uint32_t>> frees_;
  std::vector<uint32_t> freed_;  // the blocks the frees gave back
  uint8_t phase2_enabled_ = 0;
  bool builders_write_ = false;
};

TEST_F(LevelRenderDataTest, TheIndexDataPoolHasItsFixedPlace) {
  namespace placement = resource::level::placement;
  EXPECT_EQ(placement::kIndexDataPool.base, kPoolBase);
  EXPECT_GE(placement::kIndexDataPool.capacity, 0x340000u);
  EXPECT_EQ(placement::kIndexDataPool.base + placement::kIndexRegionStarts[1], kRegion1);
  EXPECT_EQ(placement::kIndexRegionSizes[1], kRegion1Size);
  // Ordinary physical blocks never land in the kept span.
  for (int i = 0; i < 4; ++i) {
    const uint32_t block = vdk::heap::PhysicalHeap()->Allocate(0x100000);
    ASSERT_NE(block, 0u);
    EXPECT_TRUE(block + 0x100000 <= kPoolBase || block >= kPoolBase + 0x350000) << std::hex << block;
  }
}

TEST_F(LevelRenderDataTest, WithoutCacheFilesEveryResourceIsBuiltAndNothingWritten) {
  kSetUpLevelRenderData();

  ASSERT_EQ(builds_.size(), kNumberOf);
  for (uint32_t i = 0; i < kNumberOf; ++i)
    EXPECT_EQ(builds_[i], std::make_pair(Resource(i), 0x5000 + i));
  // The marks: 4 bytes a resource, allocated in phase 0 and zero.
  EXPECT_EQ(events_[0], "push 0");
  EXPECT_EQ(events_[1], "alloc 20 1");
  EXPECT_EQ(events_[2], "pop");
  const uint32_t marks = ReadU32(kMarks);
  ASSERT_NE(marks, 0u);
  for (uint32_t i = 0; i < kNumberOf; ++i)
    EXPECT_EQ(ReadU32(marks + 4 * i), 0u);
  EXPECT_FALSE(Exists(kPoolFile));
  EXPECT_FALSE(Exists(kMarksFile));
}

TEST_F(LevelRenderDataTest, AnEmptyListAllocatesNoMarksAndBuildsNothing) {
  PlantU32(kCount, 0);
  kSetUpLevelRenderData();

  EXPECT_TRUE(builds_.empty());
  for (const std::string& event : events_)
    EXPECT_NE(event.rfind("alloc", 0), 0u) << event;
  EXPECT_EQ(ReadU32(kMarks), 0u);
}

TEST_F(LevelRenderDataTest, BuildModeWritesThePoolAndReadingItBackGivesTheSamePoolByteForByte) {
  PlantU32(kBuildMode, 1);
  builders_write_ = true;
  kSetUpLevelRenderData();
  const std::vector<uint8_t> built = Region();
  ASSERT_TRUE(Exists(kPoolFile));
  EXPECT_EQ(std::filesystem::file_size(tree_ / kPoolFile), kRegion1Size);
  kTearDownLevelRenderData();
  // The tear-down in build mode writes the marks once.
  ASSERT_TRUE(Exists(kMarksFile));
  EXPECT_EQ(tree_.Read(kMarksFile), std::string(4 * kNumberOf, '\0'));

  // The next run: the pool emptied, the builders reuse what the cache gives.
  FillRegion(0);
  PlantU32(kBuildMode, 0);
  builders_write_ = false;
  builds_.clear();
  kSetUpLevelRenderData();

  EXPECT_EQ(builds_.size(), kNumberOf);
  EXPECT_TRUE(Region() == built);
}

TEST_F(LevelRenderDataTest, ACacheFileOfAnotherSizeThanItsRegionCountsAsAbsent) {
  for (const uint32_t size : {kRegion1Size - 1, kRegion1Size + 1, 0u, 4u}) {
    SCOPED_TRACE(size);
    tree_.Write(kPoolFile, std::string(size, '\xAB'));
    WriteMarks({0, 0, 0, 7, 0});
    FillRegion(0);

    kSetUpLevelRenderData();

    EXPECT_EQ(ReadU8(kRegion1), 0u);
    EXPECT_EQ(ReadU8(kRegion1 + (size > 1 ? size - 2 : 0)), 0u);
    EXPECT_EQ(ReadU32(ReadU32(kMarks) + 12), 0u);  // nor the marks
    EXPECT_EQ(builds_.size(), kNumberOf);
    vdk::heap::ProcessHeap()->Free(ReadU32(kMarks));
    PlantU32(kMarks, 0);
    builds_.clear();
  }
}

TEST_F(LevelRenderDataTest, WithTheCacheTheMarksAreReadFromTheMarkFile) {
  tree_.Write(kPoolFile, std::string(kRegion1Size, '\x5A'));
  WriteMarks({0, 0, 0, 1, 0});

  kSetUpLevelRenderData();

  EXPECT_EQ(ReadU8(kRegion1 + kRegion1Size - 1), 0x5Au);
  const uint32_t marks = ReadU32(kMarks);
  for (uint32_t i = 0; i < kNumberOf; ++i)
    EXPECT_EQ(ReadU32(marks + 4 * i), i == 3 ? 1u : 0u) << i;
  EXPECT_EQ(builds_.size(), kNumberOf);
}

// The mark path is the pool path with its extension switched at the path's first dot: with a
// level name holding a dot, the mark file lies beside the level's folder under the name's first
// part ("levels\\to.mrk" for level "to.wn").
TEST_F(LevelRenderDataTest, TheMarkPathSwitchesTheExtensionAtTheFirstDot) {
  PlantString(kLevelName, "to.wn");
  std::filesystem::create_directories(tree_ / "cache/utility/levels/to.wn");
  tree_.Write("cache/utility/levels/to.wn/to.wn.rpc", std::string(kRegion1Size, '\x5A'));
  const std::string one_at_2("\0\0\0\0\0\0\0\0\0\0\0\x01", 12);
  tree_.Write("cache/utility/levels/to.mrk", one_at_2);
  tree_.Write("cache/utility/levels/to.wn/to.wn.mrk", std::string(20, '\0'));

  kSetUpLevelRenderData();

  EXPECT_EQ(ReadU8(kRegion1), 0x5Au);
  const uint32_t marks = ReadU32(kMarks);
  for (uint32_t i = 0; i < kNumberOf; ++i)
    EXPECT_EQ(ReadU32(marks + 4 * i), i == 2 ? 1u : 0u) << i;
}

TEST_F(LevelRenderDataTest, AFlaggedResourceIsBuiltInPhase2OnlyWhenPhase2IsEnabled) {
  PlantU8(kArrays + 0x80 + 2, 1);
  for (const uint8_t enabled : {uint8_t{0}, uint8_t{1}}) {
    SCOPED_TRACE(enabled);
    phase2_enabled_ = enabled;
    events_.clear();
    PlantU32(kMarks, 0);

    kSetUpLevelRenderData();

    std::vector<std::string> builds;
    for (const std::string& e : events_)
      if (e.rfind("build", 0) == 0 || e.rfind("phase", 0) == 0) builds.push_back(e);
    std::vector<std::string> expected = {"build 0", "build 256", "build 512", "build 768",
                                         "build 1024"};
    if (enabled) {
      expected = {"build 0", "build 256", "phase 2", "build 512", "phase 1", "build 768",
                  "build 1024"};
    }
    EXPECT_EQ(builds, expected);
    vdk::heap::ProcessHeap()->Free(ReadU32(kMarks));
  }
  PlantU32(kMarks, 0);
  EXPECT_EQ(GetLevelResourceFlag(Resource(2)), 1u);
  EXPECT_EQ(GetLevelResourceFlag(Resource(1)), 0u);
  EXPECT_EQ(GetLevelResourceFlag(0x12345678), 0u);
}

// Without a mark file the build mode's tear-down marks the resources from the scene: a node
// whose level-of-detail table names a listed resource marks it 1 when its word +44 is
// non-negative, 0 otherwise; the file then holds the marks.
TEST_F(LevelRenderDataTest, BuildModeMarksTheResourcesTheScenesNodesShow) {
  constexpr uint32_t kReadFirstWord = 0x82222840;
  RegisterDouble<uint32_t(uint32_t)>(kReadFirstWord, [this](uint32_t a) { return ReadU32(a); });
  // Two nodes of 128 bytes, the second the first's child, each with a record naming a resource.
  const uint32_t nodes = kScratch + 0xA000, records = kScratch + 0xB000;
  const struct {
    uint32_t resource, word44;
  } shown[] = {{2, 0}, {4, 0x80000000u}};
  for (uint32_t k = 0; k < 2; ++k) {
    const uint32_t node = nodes + 128 * k, r = records + 0x100 * k, owner = r + 0x20,
                   table = r + 0x40, keys = r + 0x60, values = r + 0x70;
    for (uint32_t a = 0; a < 128; a += 4) PlantU32(node + a, 0);
    PlantU32(node, 0x60);
    PlantU32(node + 4, r);
    PlantU32(node + 44, shown[k].word44);
    PlantU32(r, owner);
    PlantU32(owner, table);
    PlantU16(table + 4, 1);
    PlantU16(table + 6, 0);
    PlantU32(table + 8, keys);
    PlantU32(table + 12, values);
    PlantFloat(keys, 0.0f);
    PlantU32(values, Resource(shown[k].resource));
  }
  PlantU32(nodes + 8, nodes + 128);  // the first child
  kSetUpLevelRenderData();
  PlantU32(kWorldRoot, nodes);
  PlantU32(ReadU32(kMarks) + 16, 7);  // resource 4's mark before the walk
  PlantU32(kBuildMode, 1);

  kTearDownLevelRenderData();

  ASSERT_TRUE(Exists(kMarksFile));
  const std::string bytes = tree_.Read(kMarksFile);
  ASSERT_EQ(bytes.size(), 20u);
  const uint32_t expected[kNumberOf] = {0, 0, 1, 0, 0};
  for (uint32_t i = 0; i < kNumberOf; ++i)
    EXPECT_EQ(static_cast<uint8_t>(bytes[4 * i + 3]), expected[i]) << i;
  PlantU32(kWorldRoot, 0);
}

TEST_F(LevelRenderDataTest, BuildModeLeavesAnExistingMarkFileUnchanged) {
  WriteMarks({9, 9, 9, 9, 9});
  const std::string before = tree_.Read(kMarksFile);
  kSetUpLevelRenderData();
  PlantU32(kBuildMode, 1);

  kTearDownLevelRenderData();

  EXPECT_EQ(tree_.Read(kMarksFile), before);
}

TEST_F(LevelRenderDataTest, TearDownStopsTheScreenDropsAndFreesTheMarksInPhase0) {
  kSetUpLevelRenderData();
  events_.clear();
  PlantU32(kDropSpawnEnable, 1);

  kTearDownLevelRenderData();

  EXPECT_EQ(ReadU32(kDropSpawnEnable), 0u);
  EXPECT_EQ(ReadU32(kMarks), 0u);
  ASSERT_EQ(frees_.size(), 1u);
  EXPECT_EQ(frees_[0], std::make_pair(kMarks, 1u));
  EXPECT_EQ(events_, (std::vector<std::string>{"push 0", "pop"}));
}

// The set-up starts the material clock again; the tear-down lets the effect batch's private
// material go (the next batch makes its own), without freeing it.
TEST_F(LevelRenderDataTest, SetUpRestartsTheMaterialClockAndTearDownDropsTheBatchMaterial) {
  constexpr uint32_t kMaterialClock = 0x82AABB0C;  // time, then ticks
  constexpr uint32_t kBatchMaterial = 0x82CDF800 + 8;
  PlantFloat(0x82005390, 0.0f);  // the image's zero
  PlantFloat(kMaterialClock, 12.5f);
  PlantU32(kMaterialClock + 4, 40);
  kSetUpLevelRenderData();
  EXPECT_EQ(ReadFloat(kMaterialClock), 0.0f);
  EXPECT_EQ(ReadU32(kMaterialClock + 4), 0u);
  PlantU32(kBatchMaterial, kScratch + 0x7000);
  frees_.clear();
  kTearDownLevelRenderData();
  EXPECT_EQ(ReadU32(kBatchMaterial), 0u);
  ASSERT_EQ(frees_.size(), 1u);  // the marks only
}

TEST_F(LevelRenderDataTest, TearDownDestroysTheMeshEmitters) {
  constexpr uint32_t kEmitterList = 0x82CAA130;  // the list's head word
  kSetUpLevelRenderData();
  parameters::FindOrCreateMeshEmitter(kScratch + 0x2000);
  parameters::FindOrCreateMeshEmitter(kScratch + 0x2010);
  ASSERT_NE(ReadU32(kEmitterList), 0u);
  frees_.clear();

  kTearDownLevelRenderData();

  EXPECT_EQ(ReadU32(kEmitterList), 0u);
  // The marks, then each emitter's particle array and list node, from the second channel.
  ASSERT_EQ(frees_.size(), 5u);
  for (size_t i = 1; i < frees_.size(); ++i) EXPECT_EQ(frees_[i].second, 1u) << i;
}

TEST_F(LevelRenderDataTest, TearDownReleasesEveryBindingByItsKind) {
  // Resource 0: kind-1 attachments with bindings of kinds 1, 2, 3 and 7, and one of kind 5.
  const uint32_t r = Resource(0);
  PlantResource(r, 5, 0);
  const int16_t kinds[] = {1, 1, 1, 1, 5};
  const uint32_t bindings = kScratch + 0x8000;
  for (uint32_t j = 0; j < 5; ++j) {
    PlantU16(r + 0x60 + 2 * j, static_cast<uint16_t>(kinds[j]));
    const uint32_t entry = kScratch + 0x6000 + 0x40 * j;
    PlantU32(r + 0x80 + 4 * j, entry);
    PlantU32(entry + 44, bindings + 0x100 * j);
  }
  // Kind 1: two GPU resources and a block holding a third.
  const uint32_t kind1 = vdk::heap::ProcessHeap()->Allocate(180);
  PlantU32(kScratch + 0x6000 + 44, kind1);
  const uint32_t block = vdk::heap::ProcessHeap()->Allocate(16);
  const uint32_t gpu[3] = {
      vdk::graphics::CreateTexture(8, 8, 1, 1, 0, 0x18280186, 0, 3),
      vdk::graphics::CreateTexture(8, 8, 1, 1, 0, 0x18280186, 0, 3),
      vdk::graphics::CreateTexture(8, 8, 1, 1, 0, 0x18280186, 0, 3)};
  for (uint32_t t : gpu)
    vdk::graphics::AddRef(t);  // kept to see the release
  PlantU8(kind1, 1);
  PlantU32(kind1 + 12, gpu[0]);
  PlantU32(kind1 + 24, gpu[1]);
  PlantU32(kind1 + 20, block);
  PlantU32(block, gpu[2]);
  // Kind 2: an object whose method table's third slot is its deleting destructor, and a block
  // of its own; both the block and the binding are resource blocks.
  const uint32_t kind2 = vdk::heap::ProcessHeap()->Allocate(180);
  const uint32_t kind2_block = vdk::heap::ProcessHeap()->Allocate(32);
  PlantU32(kScratch + 0x6000 + 0x40 + 44, kind2);
  const uint32_t object = kScratch + 0x9000;
  const uint32_t table = kScratch + 0x9100;
  PlantU8(kind2, 2);
  PlantU32(kind2 + 176, object);
  PlantU32(kind2 + 8, kind2_block);
  PlantU32(object, table);
  PlantU32(table + 8, 0x82100020);
  std::vector<std::pair<uint32_t, uint32_t>> deletes;
  RegisterDouble<void(uint32_t, uint32_t)>(
      0x82100020, [&](uint32_t self, uint32_t flags) { deletes.push_back({self, flags}); });
  PlantU8(bindings + 0x200, 3);
  PlantU8(bindings + 0x300, 7);
  PlantU8(bindings + 0x400, 1);  // behind a kind-5 attachment: not released
  tavo::test::LogCapture log;

  kTearDownLevelRenderData();

  for (uint32_t j = 0; j < 4; ++j)
    EXPECT_EQ(ReadU32(kScratch + 0x6000 + 0x40 * j + 44), 0u) << j;
  EXPECT_EQ(ReadU32(kScratch + 0x6000 + 0x40 * 4 + 44), bindings + 0x400);
  for (uint32_t t : gpu)
    EXPECT_EQ(vdk::graphics::Release(t), 0u);
  // The marks (none allocated), the block at kind1 + 20 and the binding itself; then kind 2's
  // block and binding, each from the second channel.
  ASSERT_EQ(frees_.size(), 5u);
  EXPECT_EQ(frees_[0], std::make_pair(kMarks, 1u));
  EXPECT_EQ(frees_[1], std::make_pair(kind1 + 20, 0u));
  EXPECT_EQ(frees_[2], std::make_pair(kScratch + 0x6000 + 44, 0u));
  EXPECT_EQ(frees_[3].second, 1u);
  EXPECT_EQ(frees_[4].second, 1u);
  EXPECT_EQ((std::vector<uint32_t>{freed_[3], freed_[4]}),
            (std::vector<uint32_t>{kind2_block, kind2}));
  EXPECT_EQ(deletes, (std::vector<std::pair<uint32_t, uint32_t>>{{object, 1}}));
  int traps = 0;
  for (const std::string& line : log.Lines())
    traps += line.find("tw/td trap hit (type 22)") != std::string::npos;
  EXPECT_EQ(traps, 1);
}

// The loader's table (count, resources, a byte each) at 0x82B76A30: the flagged release
// gives back the part geometry of the flagged meshes only (a cell holding no record of the part
// geometry code is cleared with nothing freed), skips a null resource, and walks no entry past
// the count.
TEST_F(LevelRenderDataTest, TheFlaggedReleaseTakesThePartGeometryOfTheFlaggedMeshesOnly) {
  constexpr uint32_t kTable = 0x82B76A30;
  // The table's arrays lie in the game's memory (here the image's data), as the loader's do.
  constexpr uint32_t kMeshes = kScratch + 0x8000, kResources = 0x82B84200,
                     kResourceFlags = 0x82B84300;
  // Mesh m at kMeshes + 0x800 m: kinds +0x100, entries +0x140, part +0x200 (cell +44, state +72),
  // the cell's record +0x300 (tag 7).
  auto mesh = [&](uint32_t m) { return kMeshes + 0x800 * m; };
  for (uint32_t m = 0; m < 4; ++m) {
    const uint32_t at = mesh(m);
    PlantU32(at + 16, at + 0x100);
    PlantU32(at + 20, at + 0x140);
    PlantU16(at + 38, 1);
    PlantU16(at + 0x100, 1);
    PlantU32(at + 0x140, at + 0x200);
    PlantU32(at + 0x200, 0);
    PlantU32(at + 0x200 + 44, at + 0x300);
    PlantU32(at + 0x200 + 72, 0x51);
    PlantU8(at + 0x300, 7);
  }
  const uint32_t listed[4] = {mesh(0), 0, mesh(1), mesh(2)};
  const uint8_t flagged[4] = {1, 1, 0, 1};
  for (uint32_t i = 0; i < 4; ++i) {
    PlantU32(kResources + 4 * i, listed[i]);
    PlantU8(kResourceFlags + i, flagged[i]);
  }
  PlantU32(kTable, 3);  // mesh 2, entry 3, lies past the count
  PlantU32(kTable + 4, kResources);
  PlantU32(kTable + 8, kResourceFlags);
  RegisterDouble(engine::game::kGetAltChannelMode, [] { return 0u; });
  ReleaseFlaggedLevelAttachments();
  EXPECT_EQ(ReadU32(mesh(0) + 0x200 + 44), 0u);
  EXPECT_EQ(ReadU32(mesh(1) + 0x200 + 44), mesh(1) + 0x300);
  EXPECT_EQ(ReadU32(mesh(2) + 0x200 + 44), mesh(2) + 0x300);
  EXPECT_EQ(ReadU32(mesh(3) + 0x200 + 44), mesh(3) + 0x300);
  PlantU32(kTable, 0);
}

TEST_F(LevelRenderDataTest, TextureNamesClassTheResourceAndItsStages) {
  // One material attachment whose material has textures in stages 0 and 2.
  const uint32_t r = Resource(0);
  PlantResource(r, 2, 0x1);
  PlantU16(r + 0x60, 1);
  PlantU16(r + 0x62, 1);
  const uint32_t entry = kScratch + 0x6000;
  const uint32_t second_entry = kScratch + 0x6040;
  const uint32_t material = kScratch + 0x7000;
  const uint32_t second_material = kScratch + 0x7400;
  PlantU32(r + 0x80, entry);
  PlantU32(r + 0x84, second_entry);
  PlantU32(entry, material);
  PlantU32(second_entry, second_material);
  const uint32_t plain = kScratch + 0xA000;
  const uint32_t special = kScratch + 0xA200;
  const uint32_t glow = kScratch + 0xA400;
  PlantString(plain + 74, "rock.dds");
  PlantString(special + 74, "lake_envmap.dds");
  PlantString(glow + 74, "sign_glow.dds");
  for (uint32_t s = 0; s < 4; ++s) {
    PlantU32(material + 104 + 72 * s, 0);
    PlantU8(material + 108 + 72 * s, 2);
    PlantU32(second_material + 104 + 72 * s, 0);
  }
  PlantU32(material + 104, plain);
  PlantU32(material + 104 + 72 * 2, special);
  PlantU32(second_material + 104, glow);  // not examined: the first material had a class

  MarkSpecialTextureStages(r);

  EXPECT_EQ(ReadU32(r + 88), 0x11u);
  EXPECT_EQ(ReadU8(material + 108), 2u);
  EXPECT_EQ(ReadU8(material + 108 + 72 * 2), 9u);
  EXPECT_EQ(ReadU8(material + 108 + 72 * 3), 2u);
}

// Level data: a list entry of 0 or one naming memory that is not there is skipped before the
// build, with one line for the level; the other resources are built as usual.
TEST_F(LevelRenderDataTest, AnEntryNamingNoResourceIsSkippedWithALine) {
  constexpr uint32_t kNowhere = 0x3F000000;
  ASSERT_FALSE(vdk::guest::HoldsBytes(kNowhere, 4));
  PlantU32(kArrays + 4 * 1, 0);
  PlantU32(kArrays + 4 * 3, kNowhere);
  tavo::test::LogCapture log;
  kSetUpLevelRenderData();
  ASSERT_EQ(builds_.size(), 3u);
  for (uint32_t k = 0; k < 3; ++k)
    EXPECT_EQ(builds_[k], std::make_pair(Resource(2 * k), 0x5000 + 2 * k));
  EXPECT_TRUE(log.Contains("2 of 5 entries name no resource in memory"));
  EXPECT_TRUE(log.Contains("the first entry 1 (00000000)"));
}

// The texture classing reads the attachments' arrays, attachments, materials and textures only
// where they lie in memory: a resource whose words name memory that is not there marks nothing.
TEST_F(LevelRenderDataTest, TextureClassingReadsOnlyWhatIsInMemory) {
  constexpr uint32_t kNowhere = 0x3F000000;
  const uint32_t r = Resource(0);
  const uint32_t entry = kScratch + 0x6000;
  const uint32_t material = kScratch + 0x7000;
  const uint32_t texture = kScratch + 0xA200;
  PlantString(texture + 74, "lake_envmap.dds");
  const struct {
    const char* what;
    uint32_t at;  // the word pointed at memory that is not there (0: none)
    uint32_t flags_after;
  } cases[] = {{"none", 0, 0x11}, {"the kinds", r + 16, 0x1},      {"the entries", r + 20, 0x1},
               {"the attachment", r + 0x80, 0x1}, {"the material", entry, 0x1},
               {"the texture", material + 104, 0x1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlantResource(r, 1, 0x1);
    PlantU16(r + 0x60, 1);
    PlantU32(r + 0x80, entry);
    PlantU32(entry, material);
    for (uint32_t st = 0; st < 4; ++st) PlantU32(material + 104 + 72 * st, 0);
    PlantU32(material + 104, texture);
    if (c.at != 0) PlantU32(c.at, kNowhere);
    MarkSpecialTextureStages(r);
    EXPECT_EQ(ReadU32(r + 88), c.flags_after);
  }
  MarkSpecialTextureStages(kNowhere);
}

TEST_F(LevelRenderDataTest, TextureNameClasses) {
  const struct {
    const char* name;
    uint32_t expected;
  } cases[] = {{"", 0},          {"rock.dds", 0},    {"a_envmap", 1}, {"x_chrome_y", 1},
               {"sign_glow", 2}, {"_emissive", 2},   {"_reflect", 3}, {"car_mirror", 3},
               {"_glow_chrome", 1}};
  const uint32_t texture = kScratch + 0xA000;
  for (const auto& c : cases) {
    PlantString(texture + 74, c.name);
    EXPECT_EQ(ClassifyTextureName(texture), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tavo::render::core::test
