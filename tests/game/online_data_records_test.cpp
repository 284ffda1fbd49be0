// The marshalled records' root, the id records and the owning pointer: wire bytes of the
// documented examples, reads from a message that ends early, equality, the kind and type-name
// tests, clones (and a clone the allocator refuses), assignment from itself, and the owning
// pointer's deletion and move.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdk/guest/held.h>

#include "game/online_allocation_hooks.h"
#include "game/online_pooled_buffer.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/record_methods.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace data_records_test {

namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

using Bytes = std::vector<uint8_t>;

// Records and strings planted at the test's own addresses (offsets written out: id at +8, the
// name's FrameworkString at +16 of a 24-byte IdNameRecord; the holder's object at +4).
constexpr uint32_t kRecord = 0x82640000, kOther = 0x82640040;
constexpr uint32_t kName = 0x82640100;        // a FrameworkString holding a name to test
constexpr uint32_t kText = 0x82640200;        // its characters
constexpr uint32_t kOutString = 0x82640300;   // type names are built here
constexpr uint32_t kHolder = 0x82640400, kOtherHolder = 0x82640410;
constexpr uint32_t kOwnedTable = 0x82640500;  // the owned doubles' class: slot 0 only
constexpr uint32_t kOwnedA = 0x82640600, kOwnedB = 0x82640610;
constexpr uint32_t kIdOffset = 8, kNameOffset = 16;
// A 12-byte message stream {error flag, buffer, position} over a planted buffer.
constexpr uint32_t kStream = 0x82650000, kBuffer = 0x82650010, kData = 0x82651000;
constexpr uint32_t kCapacity = 0x1000;

constexpr uint32_t kOwnedDelete = pt::kRecordMethods.Address(pt::kFirstRecordTestEntry);

class OnlineDataRecordsTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kPbAllocHook, kPbReleaseHook);
    InstallHooks();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kOwnedDelete, [this](uint32_t object,
                                                                      uint32_t flags) {
      deleted_.emplace_back(object, flags);
      // What the first holder names while the object goes.
      held_at_delete_.push_back(ReadU32(kHolder + 4));
      return object;
    });
    PlantU32(kOwnedTable, kOwnedDelete);
    PlantU32(kOwnedA, kOwnedTable);
    PlantU32(kOwnedB, kOwnedTable);
  }
  void TearDown() override {
    for (uint32_t buffer : owned_buffers_) so::PooledBufferDeletingDestroy(buffer, 1);
    FrameworkHooksTest::TearDown();
  }
  void NewStream() {
    ser::MessageStreamInit(kStream);
    owned_buffers_.push_back(ReadU32(kStream + 4));
  }
  Bytes Written() const {
    const uint32_t buffer = ReadU32(kStream + 4);
    return ReadBytes(ReadU32(buffer + kPooledBufferData), ReadU32(buffer + kPooledBufferSize));
  }
  // The stream over a planted buffer holding `bytes`.
  void PlantWire(const Bytes& bytes) {
    PlantPooledBuffer(kBuffer, kData,
                      static_cast<uint32_t>(bytes.size()), kCapacity, bytes);
    PlantU32(kStream, 0);
    PlantU32(kStream + 4, kBuffer);
    PlantU32(kStream + 8, 0);
  }
  // The FrameworkString at kName holding `text`.
  void PlantName(const std::string& text) {
    PlantString(kText, text);
    PlantU32(kName, kText);
  }
  void MakeIdName(uint32_t record, uint64_t id, const char* name) {
    pt::ConstructIdNameValue(record);
    PlantU64(record + kIdOffset, id);
    PlantString(kText, name);
    str::StringAssignCStr(record + kNameOffset, kText);
  }
  std::string NameOf(uint32_t record) const { return ReadString(ReadU32(record + kNameOffset)); }

  std::vector<uint32_t> owned_buffers_;
  std::vector<std::pair<uint32_t, uint32_t>> deleted_;
  std::vector<uint32_t> held_at_delete_;
};

TEST_F(OnlineDataRecordsTest, IdRecordsWriteTheirIdAsEightLittleEndianBytesThenTheName) {
  NewStream();
  pt::ConstructIdValue(kRecord);
  PlantU64(kRecord + kIdOffset, 0x0102030405060708ull);
  EXPECT_TRUE(pt::WriteRecord(kRecord, kStream));
  EXPECT_EQ(Written(), (Bytes{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}));

  NewStream();
  MakeIdName(kOther, 2, "ab");
  EXPECT_TRUE(pt::WriteIdNameRecordField(kStream, kOther));
  EXPECT_EQ(Written(), (Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x00, 'a', 'b', 0x00}));
  pt::DeleteIdNameValue(kOther, 0);
}

TEST_F(OnlineDataRecordsTest, IdNameRecordsReadBackThroughTheirTable) {
  PlantWire({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01, 0x04, 0x00, 'x', 'y', 'z', 0x00});
  pt::ConstructIdNameValue(kRecord);
  EXPECT_TRUE(pt::ReadRecord(kRecord, kStream));
  EXPECT_EQ(ReadU64(kRecord + kIdOffset), 0x0102030405060708ull);
  EXPECT_EQ(NameOf(kRecord), "xyz");
  EXPECT_EQ(ReadU8(kStream), 0);  // no error
  EXPECT_EQ(ReadU32(kStream + 8), 14u);
  pt::DeleteRecord(kRecord, 0);
}

// A message that ends inside the id: the error flag set, the id and name as they were, and the
// bytes left not taken for a name (02 00 61 00 would read as the name "a").
TEST_F(OnlineDataRecordsTest, AShortMessageLeavesTheFieldsNotDeliveredAsTheyWere) {
  const std::vector<Bytes> wires{{0x02, 0x00, 0x00}, {0x02, 0x00, 'a', 0x00}};
  for (const Bytes& wire : wires) {
    SCOPED_TRACE(wire.size());
    PlantWire(wire);
    MakeIdName(kRecord, 0x55, "keep");
    EXPECT_FALSE(pt::ReadIdNameRecordField(kStream, kRecord));
    EXPECT_FALSE(pt::ReadRecord(kRecord, kStream));
    EXPECT_EQ(ReadU8(kStream), 1);
    EXPECT_EQ(ReadU32(kStream + 8), 0u);
    EXPECT_EQ(ReadU64(kRecord + kIdOffset), 0x55u);
    EXPECT_EQ(NameOf(kRecord), "keep");
    pt::DeleteIdNameValue(kRecord, 0);
  }
}

TEST_F(OnlineDataRecordsTest, EqualityComparesIdsAndNamesWithANullNameAsEmpty) {
  struct Case {
    const char* name;
    uint64_t id_a, id_b;
    const char* name_a;  // null: the name's text pointer cleared
    const char* name_b;
    bool equal;
  };
  const std::vector<Case> cases{
      {"same id and name", 7, 7, "ab", "ab", true},
      {"null name and empty name", 7, 7, nullptr, "", true},
      {"names differing in case", 7, 7, "ab", "aB", false},
      {"equal names, different ids", 7, 8, "ab", "ab", false},
      {"ids differing in the high word", 1, 0x100000001ull, "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeIdName(kRecord, c.id_a, c.name_a ? c.name_a : "");
    MakeIdName(kOther, c.id_b, c.name_b);
    if (c.name_a == nullptr) {
      str::StringDestroy(kRecord + kNameOffset);
      PlantU32(kRecord + kNameOffset, 0);
    }
    EXPECT_EQ(pt::RecordsEqual(kRecord, kOther), c.equal);
    EXPECT_EQ(pt::RecordsEqual(kOther, kRecord), c.equal);
    pt::DeleteIdNameValue(kRecord, 0);
    pt::DeleteIdNameValue(kOther, 0);
  }
}

TEST_F(OnlineDataRecordsTest, KindTestsFollowTheFamilyAndTypeTestsOnlyTheOwnName) {
  struct Case {
    const char* name;
    bool id_name_is_type, id_name_is_kind, id_is_type, id_is_kind, root_is_kind;
  };
  const std::vector<Case> cases{
      {pt::kIdNameRecordTypeName, true, true, false, false, false},
      {pt::kIdRecordTypeName, false, true, true, true, false},
      {pt::kDataRecordTypeName, false, true, false, true, true},
      {"framework id record ", false, false, false, false, false},
      {"", false, false, false, false, false},
  };
  pt::ConstructIdNameValue(kRecord);
  pt::ConstructIdValue(kOther);
  PlantU32(0x82640080, pt::RecordInterfaceTable());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantName(c.name);
    EXPECT_EQ(pt::RecordIsType(kRecord, kName), c.id_name_is_type);
    EXPECT_EQ(pt::RecordIsKindOf(kRecord, kName), c.id_name_is_kind);
    EXPECT_EQ(pt::RecordIsType(kOther, kName), c.id_is_type);
    EXPECT_EQ(pt::RecordIsKindOf(kOther, kName), c.id_is_kind);
    EXPECT_EQ(pt::RecordIsKindOf(0x82640080, kName), c.root_is_kind);
  }
  // A null name is the empty text: no class has it.
  PlantU32(kName, 0);
  EXPECT_FALSE(pt::RecordIsKindOf(kRecord, kName));
  // The type name is a new string of the class's text.
  pt::RecordTypeName(kOutString, kRecord);
  EXPECT_EQ(ReadString(ReadU32(kOutString)), pt::kIdNameRecordTypeName);
  str::StringDestroy(kOutString);
  pt::RecordTypeName(kOutString, kOther);
  EXPECT_EQ(ReadString(ReadU32(kOutString)), pt::kIdRecordTypeName);
  str::StringDestroy(kOutString);
  pt::DeleteRecord(kRecord, 0);
  pt::DeleteRecord(kOther, 0);
}

TEST_F(OnlineDataRecordsTest, AClonesNameIsItsOwnAndARefusedCloneIsNull) {
  MakeIdName(kRecord, 0x1122334455667788ull, "source");
  const uint32_t clone = pt::CloneRecord(kRecord);
  ASSERT_NE(clone, 0u);
  EXPECT_EQ(ReadU32(clone), pt::IdNameValueTable());
  EXPECT_EQ(ReadU64(clone + kIdOffset), 0x1122334455667788ull);
  EXPECT_NE(ReadU32(clone + kNameOffset), ReadU32(kRecord + kNameOffset));
  EXPECT_TRUE(pt::RecordsEqual(clone, kRecord));
  PlantString(kText, "changed");
  str::StringAssignCStr(clone + kNameOffset, kText);
  EXPECT_EQ(NameOf(kRecord), "source");
  pt::DeleteRecord(clone, 1);

  refuse_ = true;
  const size_t releases = releases_.size();
  EXPECT_EQ(pt::CloneRecord(kRecord), 0u);
  EXPECT_EQ(releases_.size(), releases);
  pt::ConstructIdValue(kOther);
  EXPECT_EQ(pt::CloneRecord(kOther), 0u);
  refuse_ = false;
  pt::DeleteIdNameValue(kRecord, 0);
}

TEST_F(OnlineDataRecordsTest, AssigningARecordFromItselfKeepsItsNameBlock) {
  MakeIdName(kRecord, 9, "same");
  const uint32_t chars = ReadU32(kRecord + kNameOffset);
  const size_t allocations = allocs_.size();
  EXPECT_EQ(pt::AssignRecord(kRecord, kRecord), kRecord);
  EXPECT_EQ(ReadU32(kRecord + kNameOffset), chars);
  EXPECT_EQ(allocs_.size(), allocations);
  EXPECT_EQ(NameOf(kRecord), "same");
  pt::DeleteIdNameValue(kRecord, 0);
}

// A destroyed record holds the bare root's class; its name's block went back.
TEST_F(OnlineDataRecordsTest, DestructionEndsWithTheRootsClassAndFreesTheName) {
  MakeIdName(kRecord, 1, "name");
  const uint32_t chars = ReadU32(kRecord + kNameOffset);
  pt::DeleteRecord(kRecord, 0);
  EXPECT_EQ(ReadU32(kRecord), pt::RecordRootTable());
  bool freed = false;
  for (const auto& [block, pointer, category] : releases_) freed |= pointer == chars - 4 || pointer == chars;
  EXPECT_TRUE(freed);
  // The root's own operations: equal, nothing written.
  pt::RecordInterfaceInit(kOther);
  NewStream();
  EXPECT_TRUE(pt::WriteRecord(kOther, kStream));
  EXPECT_EQ(Written(), Bytes{});
  EXPECT_TRUE(pt::RecordsEqual(kOther, kRecord));
  const uint32_t created = pt::CloneRecord(kOther);
  ASSERT_NE(created, 0u);
  EXPECT_EQ(ReadU32(created), pt::RecordInterfaceTable());
  pt::DeleteRecord(created, 1);
}

TEST_F(OnlineDataRecordsTest, TheOwningPointerDeletesWhatItHoldsOnce) {
  // An empty holder deletes nothing.
  pt::ConstructOwningPointer(kHolder, 0);
  pt::DestroyOwningPointer(kHolder);
  EXPECT_TRUE(deleted_.empty());

  // A holder's destruction deletes its object through slot 0 with flags 1.
  pt::ConstructIdNameRecordHolder(kHolder, kOwnedA);
  EXPECT_EQ(ReadU32(kHolder + 4), kOwnedA);
  EXPECT_EQ(ReadU32(kHolder), pt::IdNameRecordHolderTable());
  pt::DeleteIdNameRecordHolder(kHolder, 0);
  EXPECT_EQ(deleted_, (std::vector<std::pair<uint32_t, uint32_t>>{{kOwnedA, 1}}));
  EXPECT_EQ(ReadU32(kHolder), pt::OwningPointerTable());
  EXPECT_EQ(ReadU32(kHolder + 4), 0u);
}

TEST_F(OnlineDataRecordsTest, TakingMovesTheObjectAndDeletesTheOldOne) {
  using Deleted = std::vector<std::pair<uint32_t, uint32_t>>;
  // From another holder: the old object deleted, the other emptied.
  pt::ConstructOwningPointer(kHolder, kOwnedA);
  pt::ConstructOwningPointer(kOtherHolder, kOwnedB);
  EXPECT_EQ(pt::OwningPointerTake(kHolder, kOtherHolder), kHolder);
  EXPECT_EQ(ReadU32(kHolder + 4), kOwnedB);
  EXPECT_EQ(ReadU32(kOtherHolder + 4), 0u);
  EXPECT_EQ(deleted_, (Deleted{{kOwnedA, 1}}));
  // The old object goes only once the holder names the taken one.
  EXPECT_EQ(held_at_delete_, (std::vector<uint32_t>{kOwnedB}));

  // From itself: the object stays.
  EXPECT_EQ(pt::OwningPointerMoveAssign(kHolder, kHolder), kHolder);
  EXPECT_EQ(ReadU32(kHolder + 4), kOwnedB);
  EXPECT_EQ(deleted_.size(), 1u);

  // From an empty holder: the old object deleted, this one empty.
  pt::OwningPointerTake(kHolder, kOtherHolder);
  EXPECT_EQ(ReadU32(kHolder + 4), 0u);
  EXPECT_EQ(deleted_, (Deleted{{kOwnedA, 1}, {kOwnedB, 1}}));
  pt::DestroyOwningPointer(kHolder);
  EXPECT_EQ(deleted_.size(), 2u);
}

// A name whose characters lie outside guest memory matches no class and is not read.
TEST_F(OnlineDataRecordsTest, ANameOutsideGuestMemoryMatchesNoClass) {
  pt::ConstructIdNameValue(kRecord);
  for (const uint32_t characters : {0xFFFFFFF0u, 0x00000010u}) {
    SCOPED_TRACE(characters);
    ASSERT_FALSE(vdk::guest::HoldsBytes(characters, 1));
    PlantU32(kName, characters);
    EXPECT_FALSE(pt::RecordIsType(kRecord, kName));
    EXPECT_FALSE(pt::RecordIsKindOf(kRecord, kName));
  }
  pt::DeleteIdNameValue(kRecord, 0);
}

// A holder of a real record deletes it through the record's class (its name freed too).
TEST_F(OnlineDataRecordsTest, AHolderOfARecordFreesTheRecord) {
  const uint32_t record = pt::CloneRecord([&] {
    MakeIdName(kRecord, 3, "held");
    return kRecord;
  }());
  ASSERT_NE(record, 0u);
  pt::DeleteIdNameValue(kRecord, 0);
  pt::ConstructIdNameRecordHolder(kHolder, record);
  const size_t releases = releases_.size();
  pt::DestroyOwningPointer(kHolder);
  EXPECT_EQ(releases_.size(), releases + 2);  // the name's block and the record
}

}  // namespace data_records_test
