// A bank acquiring objects from the global database: the object of the id, then every reference
// left unresolved, 20 ids at a time, until nothing is unresolved or a batch resolves nothing.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/sound_data_bank_database_fixture.h"
#include "sound/data/data_api.h"
#include "sound/framework/framework_api.h"

namespace tavo::sound::data::test {
namespace {

using vdk::GuestPtr;

// A class whose objects read their id, a count and that many ids; each id read is a reference
// (counted in the id registry), and the object registers itself under its own id.
constexpr char kRefClass[] = "TestRefSound";
constexpr uint32_t kRefFactory = 0x82832420;
constexpr uint32_t kRefDelete = 0x82832424;
constexpr uint32_t kRefRead = 0x82832428;

DataFileEntry RefEntry(uint64_t id, const std::vector<uint64_t>& refs) {
  StreamBytes body(false);
  body.Id(id).Word(static_cast<uint32_t>(refs.size()));
  for (const uint64_t ref : refs)
    body.Id(ref);
  DataFileEntry entry;
  entry.type_name = kRefClass;
  entry.id = id;
  entry.body = body.bytes();
  entry.leading = "x";
  return entry;
}

class SoundDataBankAcquireTest : public SoundBankDatabaseTest {
 protected:
  void SetUp() override {
    SoundBankDatabaseTest::SetUp();
    RegisterRefClass();
    bank_ = Scratch(sizeof(SoundBank));
    SoundBankConstruct(GuestPtr<SoundBank>(bank_), Text("bank"));
  }

  void TearDown() override {
    SoundBankDestruct(GuestPtr<SoundBank>(bank_));
    for (const uint32_t record : refs_)
      framework::kSoundRefRelease(GuestPtr<framework::SoundRef>(record));
    refs_.clear();
    // Objects the reference loop made stay in the preloaded map, owned by nobody.
    ClearPreloadedSoundObjects(GuestPtr<SoundDatabase>(GlobalSoundDatabase()));
    while (!ref_objects_.empty())
      framework::kDataObjectDelete(*ref_objects_.begin(), 1);
    SoundBankDatabaseTest::TearDown();
  }

  void RegisterRefClass() {
    const uint32_t record = Scratch(sizeof(framework::SoundClassRecord));
    framework::kRegisterSoundClass(record, Text(kRefClass), 16, 1, 0, kRefFactory, 0);
    const uint32_t table = Scratch(16);
    PlantWords(table, {kRefDelete, 0, kRefRead, 0});
    RegisterDouble<uint32_t(uint32_t)>(kRefFactory, [this, table](uint32_t) {
      const uint32_t object = framework::kSoundAlloc(16);
      if (object == 0) return 0u;
      PlantBytes(object, std::vector<uint8_t>(16, 0));
      PlantU32(object, table);
      ref_objects_.insert(object);
      return object;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        kRefDelete, [this](uint32_t object, uint32_t flags) {
          framework::kSoundIdRegistryDetach(framework::kGetSoundIdRegistry(), object);
          if ((flags & 1) != 0) {
            ref_objects_.erase(object);
            framework::kSoundFree(object);
          }
          return object;
        });
    RegisterDouble<void(uint32_t, uint32_t)>(kRefRead, [this](uint32_t object, uint32_t stream) {
      const auto registry = framework::kGetSoundIdRegistry();
      streams::kStreamReadU64(object + 4, stream);
      loaded_.push_back(ReadU64(object + 4));
      const uint32_t count_cell = Scratch(4);
      streams::kStreamReadU32(stream, count_cell);
      const uint32_t id_cell = Scratch(8);
      for (uint32_t i = 0; i < ReadU32(count_cell) && i < 64; ++i) {
        streams::kStreamReadU64(id_cell, stream);
        refs_.push_back(
            framework::kSoundRefAddRef(registry, GuestPtr<framework::SoundId>(id_cell)).address());
      }
      framework::kSoundIdRegistryAttach(registry, object);
    });
  }

  // Loads the file's table of contents into the global database.
  void LoadDatabase(const SoundDataFileWriter& writer) {
    const uint32_t path = WriteFile("bank.dat", writer.Build());
    ASSERT_EQ(LoadSoundDatabase(GlobalSoundDatabase(), path), 1u);
  }

  uint32_t Acquire(uint64_t id) {
    const uint32_t cell = Scratch(8);
    PlantU64(cell, id);
    return SoundBankAcquireObject(GuestPtr<SoundBank>(bank_), GuestPtr<framework::SoundId>(cell));
  }
  uint32_t Registered(uint64_t id) {
    const uint32_t cell = Scratch(8);
    PlantU64(cell, id);
    return framework::SoundIdRegistryLookupObject(framework::kGetSoundIdRegistry(),
                                                  GuestPtr<framework::SoundId>(cell));
  }
  int32_t RefCount(uint64_t id) {
    const uint32_t cell = Scratch(8);
    PlantU64(cell, id);
    return framework::SoundIdRegistryGetRefCount(framework::kGetSoundIdRegistry(),
                                                 GuestPtr<framework::SoundId>(cell));
  }
  std::vector<uint64_t> BankIds() {
    std::vector<uint64_t> ids;
    const auto tree = GuestPtr<framework::SoundTree>(bank_);
    const uint32_t end = framework::SoundTreeEnd(tree);
    for (uint32_t node = framework::SoundTreeBegin(tree); node != end;
         node = framework::SoundTreeNext(node))
      ids.push_back(ReadU64(node + 16));
    return ids;
  }

  uint32_t bank_ = 0;
  std::vector<uint32_t> refs_;
  std::set<uint32_t> ref_objects_;
  std::vector<uint64_t> loaded_;
};

TEST_F(SoundDataBankAcquireTest, TheWholeReferenceClosureLoadsInBatchesAndStaysOutOfTheBank) {
  // The acquired object refers to 45 loadable ids, and the first of them to one more.
  std::vector<uint64_t> refs;
  for (uint64_t i = 0; i < 45; ++i)
    refs.push_back(0x2000 + i);
  SoundDataFileWriter writer;
  writer.Add(RefEntry(0x1000, refs));
  for (uint64_t i = 0; i < 45; ++i)
    writer.Add(
        RefEntry(0x2000 + i, i == 0 ? std::vector<uint64_t>{0x3000} : std::vector<uint64_t>{}));
  writer.Add(RefEntry(0x3000, {}));
  LoadDatabase(writer);

  const uint32_t object = Acquire(0x1000);
  ASSERT_NE(object, 0u);
  EXPECT_EQ(ReadU64(object + 4), 0x1000u);
  EXPECT_EQ(Registered(0x1000), object);
  for (uint64_t i = 0; i < 45; ++i)
    EXPECT_NE(Registered(0x2000 + i), 0u) << i;
  EXPECT_NE(Registered(0x3000), 0u) << "a reference of a reference";
  // Batches take the smallest unresolved ids first.
  ASSERT_EQ(loaded_.size(), 47u);
  EXPECT_EQ(loaded_.front(), 0x1000u);
  for (size_t i = 1; i < 21; ++i)
    EXPECT_EQ(loaded_[i], 0x2000u + (i - 1)) << i;
  EXPECT_EQ(BankIds(), (std::vector<uint64_t>{0x1000})) << "references are not the bank's";
}

TEST_F(SoundDataBankAcquireTest, TheLoopEndsWhenABatchResolvesNothing) {
  // 0x2001 has no entry at all: every batch would bring it back unresolved.
  SoundDataFileWriter writer;
  writer.Add(RefEntry(0x1000, {0x2000, 0x2001}));
  writer.Add(RefEntry(0x2000, {0x2002}));
  writer.Add(RefEntry(0x2002, {}));
  LoadDatabase(writer);

  const uint32_t object = Acquire(0x1000);
  ASSERT_NE(object, 0u);
  EXPECT_NE(Registered(0x2000), 0u);
  EXPECT_NE(Registered(0x2002), 0u);
  EXPECT_EQ(Registered(0x2001), 0u);
  EXPECT_EQ(RefCount(0x2001), 1) << "the reference stays unresolved";
  EXPECT_EQ(loaded_, (std::vector<uint64_t>{0x1000, 0x2000, 0x2002}));
  // A second acquire finds the object registered: nothing is read again.
  EXPECT_EQ(Acquire(0x1000), object);
  EXPECT_EQ(loaded_.size(), 3u);
}

TEST_F(SoundDataBankAcquireTest, IdsAfterAFullBatchOfUnloadableOnesAreStillLoaded) {
  // Twenty ids with no entry sort before 0x3000: the first batch loads nothing, yet 0x3000 and
  // what it refers to are loaded, and each unloadable id is asked for once.
  std::vector<uint64_t> references;
  for (uint64_t id = 0x2000; id < 0x2014; ++id)
    references.push_back(id);
  references.push_back(0x3000);
  SoundDataFileWriter writer;
  writer.Add(RefEntry(0x1000, references));
  writer.Add(RefEntry(0x3000, {0x3001}));
  writer.Add(RefEntry(0x3001, {}));
  LoadDatabase(writer);

  ASSERT_NE(Acquire(0x1000), 0u);
  EXPECT_NE(Registered(0x3000), 0u);
  EXPECT_NE(Registered(0x3001), 0u);
  for (uint64_t id = 0x2000; id < 0x2014; ++id)
    EXPECT_EQ(Registered(id), 0u) << id;
  EXPECT_EQ(loaded_, (std::vector<uint64_t>{0x1000, 0x3000, 0x3001}));
}

TEST_F(SoundDataBankAcquireTest, ARegisteredObjectIsAnsweredWithoutTouchingTheDatabase) {
  SoundDataFileWriter writer;
  writer.Add(RefEntry(0x1000, {0x2000}));
  writer.Add(RefEntry(0x2000, {}));
  LoadDatabase(writer);
  const uint32_t first = Acquire(0x2000);
  ASSERT_NE(first, 0u);
  loaded_.clear();
  EXPECT_EQ(Acquire(0x2000), first);
  EXPECT_TRUE(loaded_.empty());
  EXPECT_EQ(BankIds(), (std::vector<uint64_t>{0x2000}));
}

TEST_F(SoundDataBankAcquireTest, AnIdWithoutObjectOrEntryGivesNoObjectButStaysRecorded) {
  SoundDataFileWriter writer;
  writer.Add(RefEntry(0x1000, {}));
  LoadDatabase(writer);
  EXPECT_EQ(Acquire(0x5000), 0u);
  EXPECT_TRUE(loaded_.empty());
  EXPECT_EQ(BankIds(), (std::vector<uint64_t>{0x5000}));
}

}  // namespace
}  // namespace tavo::sound::data::test
