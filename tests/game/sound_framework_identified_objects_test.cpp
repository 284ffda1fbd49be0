// Identified, registered and resource objects: construction and destruction steps with their
// tables, the id kept in the id registry while the object lives, reading and writing the id, and
// the one-word references to the registry's records.
#include <stdexcept>
#include <string>
#include <vector>

#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound_framework_objects_fixture.h"

namespace tavo::sound::framework::test {
namespace {

// Guest addresses of the method tables. An object's first word holds one of them, so reading that
// word tells which construction or destruction step the object has reached.
constexpr uint32_t kRootTable = 0x8200D930;
constexpr uint32_t kIdentifiedTable = 0x8200D8D8;
constexpr uint32_t kRegisteredTable = 0x8200C0FC;
constexpr uint32_t kResourceTable = 0x8200D834;
constexpr uint32_t kObject = 0x82605000;
constexpr uint32_t kStream = 0x82606000;

// The id registry, the id generator and the stream's 64-bit routines as doubles that log what
// they see: (operation, object, id at the time, the object's table at the time).
class DataObjectTest : public SoundObjectsTest {
 protected:
  // The doubles only compare this address, so a call made with some other registry fails the test
  // at the call itself.
  static constexpr uint32_t kFakeRegistry = 0x82604000;
  // The defaulted equality compares all four members, so comparing the log with an expected vector
  // checks the order of calls as well as the id and table seen by each.
  struct Call {
    std::string what;
    uint32_t object;
    uint64_t id;
    uint32_t table;
    bool operator==(const Call&) const = default;
  };

  void SetUp() override {
    SoundObjectsTest::SetUp();
    Commit(kObject, 0x2000);
    PlantTables();
    BindRegisteredSlots();
    RegisterDouble(kGetSoundIdRegistry,
                   [] { return vdk::GuestPtr<SoundIdRegistry>(kFakeRegistry); });
    // The id and table are read from guest memory inside the call, so the log keeps what the
    // object held at that moment even if a later step overwrites it.
    RegisterDouble(kSoundIdRegistryAttach, [this](vdk::GuestPtr<SoundIdRegistry> r, uint32_t o) {
      EXPECT_EQ(r.address(), kFakeRegistry);
      calls_.push_back({"attach", o, ReadU64(o + 4), ReadU32(o)});
    });
    RegisterDouble(kSoundIdRegistryDetach, [this](vdk::GuestPtr<SoundIdRegistry> r, uint32_t o) {
      EXPECT_EQ(r.address(), kFakeRegistry);
      calls_.push_back({"detach", o, ReadU64(o + 4), ReadU32(o)});
    });
    // Ids are handed out in sequence from a known start, so the first object built in a test has
    // id 0x0000000A00000001 and expectations can name it.
    RegisterDouble(kGenerateSoundId,
                   [this](vdk::GuestPtr<SoundId> id) { PlantU64(id.address(), next_id_++); });
  }

  // The image's method tables, each slot holding the address the class's function serves.
  void PlantTables() {
    // Slot 0 (+0) deletes, slot 1 (+4) answers the class record and slot 4 (+16) sets the id. The
    // registered and resource tables share one slot 4 address, while the identified table has its
    // own, which touches no registry.
    PlantU32(kRegisteredTable + 0, 0x821600B8);
    PlantU32(kRegisteredTable + 4, 0x82160020);
    PlantU32(kRegisteredTable + 16, 0x8215FFC0);
    PlantU32(kIdentifiedTable + 16, 0x82173210);
    // Slots the image reaches only through the tables get addresses of their own here.
    PlantU32(kRootTable + 0, 0x82170000);
    PlantU32(kRootTable + 4, 0x82170010);
    PlantU32(kIdentifiedTable + 0, 0x82170020);
    PlantU32(kIdentifiedTable + 4, 0x82170030);
    PlantU32(kResourceTable + 0, 0x82170040);
    PlantU32(kResourceTable + 4, 0x82170050);
    PlantU32(kResourceTable + 16, 0x8215FFC0);
  }

  // Filled in call order. Tests that look at a later step clear it after construction, or the
  // constructor's attach would head the log.
  std::vector<Call> calls_;
  uint64_t next_id_ = 0x0000000A00000001;
};

TEST_F(DataObjectTest, ARegisteredObjectIsAttachedUnderItsFreshIdWithItsOwnTable) {
  // A nonzero byte is planted first, so the zero read back at +12 shows that the constructor wrote
  // it.
  PlantU8(kObject + 12, 0xFF);
  EXPECT_EQ(kRegisteredSoundObjectConstruct(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), kRegisteredTable);
  EXPECT_EQ(ReadU64(kObject + 4), 0x0000000A00000001u);
  EXPECT_EQ(ReadU8(kObject + 12), 0u);
  // The logged id and table show that both are already stored when the object is attached;
  // attaching earlier would file it under whatever the id field held before.
  EXPECT_EQ(calls_, (std::vector<Call>{{"attach", kObject, 0x0000000A00000001, kRegisteredTable}}));
  // The class record through slot 1, and its next neighbour in the image.
  EXPECT_EQ(kDataObjectClassRecord(kObject), 0x82887DCCu);
  EXPECT_EQ(kRegisteredSoundObjectClassRecord(), 0x82887DCCu);
  EXPECT_EQ(kRegisteredSoundObjectNextClassRecord(), 0x82887DFCu);
}

// Detaching is given only the object, and the id is taken from its field. The old id must
// therefore still be there when detach runs, and the new one must be stored before attach, or the
// registry would keep a record under the wrong id.
TEST_F(DataObjectTest, SettingTheIdDetachesUnderTheOldIdAndAttachesUnderTheNew) {
  kRegisteredSoundObjectConstruct(kObject);
  calls_.clear();
  constexpr uint32_t kId = 0x82605800;
  PlantU64(kId, 0x1122334455667788);
  kDataObjectSetId(kObject, kId);
  EXPECT_EQ(calls_, (std::vector<Call>{{"detach", kObject, 0x0000000A00000001, kRegisteredTable},
                                       {"attach", kObject, 0x1122334455667788, kRegisteredTable}}));
  // The id is big-endian and starts at +4, so its high word is at +4 and its low word at +8.
  EXPECT_EQ(ReadU32(kObject + 4), 0x11223344u);
  EXPECT_EQ(ReadU32(kObject + 8), 0x55667788u);
}

TEST_F(DataObjectTest, DeletingDetachesThenEndsOnTheRootTableAndFreesOnlyWhenAsked) {
  const uint32_t block = kSoundAlloc(16);
  kRegisteredSoundObjectConstruct(block);
  calls_.clear();
  // Flag 0 runs the destruction but keeps the block, which is why its words can still be read
  // below.
  EXPECT_EQ(kDataObjectDelete(block, 0), block);
  EXPECT_EQ(calls_, (std::vector<Call>{{"detach", block, 0x0000000A00000001, kRegisteredTable}}));
  EXPECT_EQ(ReadU32(block), kRootTable);
  EXPECT_EQ(live_.count(block), 1u);
  // The first delete left the root table in place. Planting the registered table again sends the
  // second delete through the registered class's slot 0, this time with the flag that frees the
  // block.
  PlantU32(block, kRegisteredTable);
  kDataObjectDelete(block, 1);
  EXPECT_TRUE(live_.empty());
}

TEST_F(DataObjectTest, AnIdentifiedObjectHasTheIdentifiedTableAndItsSlotsAnswer) {
  EXPECT_EQ(kIdentifiedObjectConstruct(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), kIdentifiedTable);
  // The high word of the first generated id is 0x0000000A, so a nonzero word here shows that the
  // id was filled in.
  EXPECT_NE(ReadU32(kObject + 4), 0u);
  EXPECT_TRUE(calls_.empty()) << "an identified object is not registered";
  EXPECT_EQ(kDataObjectClassRecord(kObject), 0x8288B118u);
  kDataObjectDelete(kObject, 0);
  EXPECT_EQ(ReadU32(kObject), kRootTable);
  // The same call now gives another record because it follows the object's current table, which
  // the delete changed to the root's.
  EXPECT_EQ(kDataObjectClassRecord(kObject), 0x8288B148u);
}

TEST_F(DataObjectTest, ReadingTheIdGoesThroughSlotFourAndAShortReadChangesNothing) {
  kRegisteredSoundObjectConstruct(kObject);
  calls_.clear();
  // Captured by reference, so one double serves both the full read and the short one.
  bool short_read = false;
  RegisterDouble(streams::kStreamReadU64, [&](uint32_t destination, uint32_t stream) {
    EXPECT_EQ(stream, kStream);
    // The failing read still writes a 0 to its destination. The object's id can only survive that
    // if the read goes to a temporary and is copied over after the stream is checked.
    if (short_read) {
      PlantU64(destination, 0);
      streams::MarkStreamFailed(stream);
    } else {
      PlantU64(destination, 0x0102030405060708);
    }
  });
  // The stream's virtual-base offset table (word +4) puts its base part at +8; the failure mark
  // is kept on the host under that base part.
  PlantU32(kStream + 4, 0x82607000);
  // The entry at table +4 is 4, and it is added to the address of the word that holds the table
  // pointer: stream + 4 + 4 gives the base part at +8.
  PlantU32(0x82607004, 4);
  kIdentifiedObjectRead(kObject, kStream);
  EXPECT_EQ(ReadU64(kObject + 4), 0x0102030405060708u);
  EXPECT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[1], (Call{"attach", kObject, 0x0102030405060708, kRegisteredTable}));
  calls_.clear();
  short_read = true;
  kIdentifiedObjectRead(kObject, kStream);
  EXPECT_EQ(ReadU64(kObject + 4), 0x0102030405060708u) << "the id of a failed read is not used";
  EXPECT_TRUE(calls_.empty());
  // The mark lives on the host, outside the guest memory the test planted, so it is cleared here
  // rather than left behind for that stream address.
  streams::ClearStreamFailure(kStream);
}

TEST_F(DataObjectTest, WritingTheIdHandsTheIdFieldToTheStream) {
  kIdentifiedObjectConstruct(kObject);
  uint32_t written = 0;
  // The routine receives the address of the value, not the value, so the double records where it
  // was told to read from.
  RegisterDouble(streams::kStreamWriteU64, [&](uint32_t source, uint32_t stream) {
    EXPECT_EQ(stream, kStream);
    written = source;
  });
  kIdentifiedObjectWrite(kObject, kStream);
  EXPECT_EQ(written, kObject + 4);
}

TEST_F(DataObjectTest, AResourceStartsFromItsDefaultsFieldByField) {
  // The image's zero, planted as -0.0: the level is the image's word, whatever its sign.
  PlantU32(0x82005390, 0x80000000);
  // Fills all 40 bytes with a pattern, so a field the constructor skips still shows 0x5A5A5A5A and
  // a field it sets to 0 cannot pass by luck.
  for (uint32_t offset = 0; offset < 40; offset += 4)
    PlantU32(kObject + offset, 0x5A5A5A5A);
  EXPECT_EQ(kSoundResourceConstruct(kObject), kObject);
  EXPECT_EQ(ReadU32(kObject), kResourceTable);
  EXPECT_EQ(ReadU8(kObject + 12), 0u);
  // Compared as bits: as floats, -0.0 and 0.0 are equal and the sign would go unnoticed.
  EXPECT_EQ(ReadU32(kObject + 16), 0x80000000u) << "level: the image's 0.0";
  EXPECT_EQ(ReadU32(kObject + 20), 0u);
  EXPECT_EQ(ReadU32(kObject + 24), 0u);
  EXPECT_EQ(ReadU32(kObject + 28), 0u);
  EXPECT_EQ(ReadU32(kObject + 32), 0x5A5A5A5Au) << "the sample word is not written";
  EXPECT_EQ(ReadU8(kObject + 36), 1u);
  // The attach sees the registered table although the finished object has the resource table: the
  // base step files the object before the resource step stores its own table.
  EXPECT_EQ(calls_, (std::vector<Call>{{"attach", kObject, 0x0000000A00000001, kRegisteredTable}}));
  EXPECT_EQ(kDataObjectClassRecord(kObject), 0x8288B0E8u);
}

TEST_F(DataObjectTest, DeletingAResourceDeletesItsOwnedObjectFirst) {
  const uint32_t resource = kSoundResourceCreate();
  ASSERT_NE(resource, 0u);
  constexpr uint32_t kOwned = 0x82605400, kOwnedTable = 0x82605500, kOwnedDelete = 0x82170060;
  PlantU32(kOwned, kOwnedTable);
  PlantU32(kOwnedTable, kOwnedDelete);
  // This entry reuses the log's members: the delete flags go in the id and the resource's table in
  // the table, which shows how far the resource's destruction had got.
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kOwnedDelete, [&](uint32_t object, uint32_t flags) {
    calls_.push_back({"owned", object, flags, ReadU32(resource)});
    return object;
  });
  PlantU32(resource + 28, kOwned);
  EXPECT_EQ(SoundResourceGetOwned(resource), kOwned);
  calls_.clear();
  kDataObjectDelete(resource, 1);
  // The owned object is deleted with flag 1 while the resource still has its own table; only then
  // does the registered step detach the resource, under its id and the registered table.
  EXPECT_EQ(calls_,
            (std::vector<Call>{{"owned", kOwned, 1, kResourceTable},
                               {"detach", resource, 0x0000000A00000001, kRegisteredTable}}));
  EXPECT_TRUE(live_.empty());
}

TEST_F(DataObjectTest, TheResourceDestructorClearsTheOwnedWordAndEndsOnTheRootTable) {
  kSoundResourceConstruct(kObject);
  constexpr uint32_t kOwned = 0x82605400, kOwnedTable = 0x82605500, kOwnedDelete = 0x82170060;
  PlantU32(kOwned, kOwnedTable);
  PlantU32(kOwnedTable, kOwnedDelete);
  uint32_t deletes = 0;
  RegisterDouble<uint32_t(uint32_t, uint32_t)>(kOwnedDelete, [&](uint32_t object, uint32_t) {
    ++deletes;
    return object;
  });
  PlantU32(kObject + 28, kOwned);
  kSoundResourceDestruct(kObject);
  EXPECT_EQ(deletes, 1u);
  EXPECT_EQ(ReadU32(kObject + 28), 0u) << "no dangling owned object";
  EXPECT_EQ(ReadU32(kObject), kRootTable);
  // Called directly, since the object is on the root table by now. The cleared word at +28 is what
  // stops a second delete of the owned object.
  kSoundResourceDestruct(kObject);  // a second run finds nothing to delete
  EXPECT_EQ(deletes, 1u);
}

TEST_F(DataObjectTest, ResourceCreationWithoutMemoryGivesNoObject) {
  refuse_alloc_ = true;
  EXPECT_EQ(kSoundResourceCreate(), 0u);
  // No attach was logged, so the constructor did not run on address 0.
  EXPECT_TRUE(calls_.empty());
}

// A construction an exception leaves (here the id registry's attach) gives the block back, and
// the exception goes on to the caller.
TEST_F(DataObjectTest, ResourceCreationThatThrowsGivesItsBlockBack) {
  // Replaces the logging double from SetUp, so the throw comes from inside the constructor, after
  // the block has been allocated.
  RegisterDouble(kSoundIdRegistryAttach, [](vdk::GuestPtr<SoundIdRegistry>, uint32_t) {
    throw std::runtime_error("attach refused");
  });
  EXPECT_THROW(kSoundResourceCreate(), std::runtime_error);
  EXPECT_TRUE(live_.empty()) << "the 40-byte block is freed";
}

TEST_F(DataObjectTest, AnyWordThatDiffersMakesTheIdsDiffer) {
  struct Case {
    uint64_t a, b;
    uint32_t expected;
  };
  // The fourth case swaps the two words: each differs, but their XOR or sum over both words
  // matches, so a comparison that folds the words together would wrongly call the ids equal. The
  // expected result is exactly 1, not just nonzero.
  const Case cases[] = {{0x0000000100000002, 0x0000000100000002, 0},
                        {0x0000000100000002, 0x0000000100000003, 1},
                        {0x0000000100000002, 0x0000000200000002, 1},
                        {0xFFFFFFFF00000000, 0x00000000FFFFFFFF, 1},
                        {0, 0, 0}};
  for (const Case& c : cases) {
    PlantU64(kObject, c.a);
    PlantU64(kObject + 8, c.b);
    EXPECT_EQ(SoundIdDiffers(kObject, kObject + 8), c.expected) << std::hex << c.a << " " << c.b;
  }
}

TEST_F(DataObjectTest, AdoptingABufferReleasesTheOldOneUnlessShared) {
  std::vector<uint32_t> released;
  // Logs the word held at the time of release. Seeing the old buffer there shows that the release
  // comes before the new buffer is stored; the other way round, the new one would be released.
  RegisterDouble(kSoundStringRelease,
                 [&](SoundStringPtr string) { released.push_back(ReadU32(string.address())); });
  constexpr uint32_t kString = 0x82605600, kOld = 0x82605610, kNew = 0x82605620;
  PlantU32(kString, kOld);
  SoundStringAdopt(kString, kNew);
  EXPECT_EQ(released, (std::vector<uint32_t>{kOld}));
  EXPECT_EQ(ReadU32(kString), kNew) << "taken over, not copied";
  SoundStringAdopt(kString, 0);
  // Adopting 0 leaves the shared empty buffer in the word, so a string does not end up holding a
  // null pointer.
  EXPECT_EQ(ReadU32(kString), SoundEmptyBuffer());
}

// The same classes on the real id registry.
class RegisteredObjectTest : public SoundObjectsTest {
 protected:
  // The guest word used as a reference. It holds the address of a registry record, not of an
  // object.
  static constexpr uint32_t kRef = 0x82605700;
  static constexpr uint32_t kNullRecord = 0x8288AE68;

  void SetUp() override {
    SoundObjectsTest::SetUp();
    Commit(kObject, 0x2000);
    PlantU32(kRegisteredTable + 0, 0x821600B8);
    PlantU32(kRegisteredTable + 4, 0x82160020);
    PlantU32(kRegisteredTable + 16, 0x8215FFC0);
    registry_ = kGetSoundIdRegistry();
  }

  // The id is planted in scratch memory past the object, because the registry takes ids by
  // address. Count uses the same slot, so each call overwrites the last id looked up.
  uint32_t Lookup(uint64_t id) {
    PlantU64(kObject + 0x1000, id);
    return SoundIdRegistryLookupObject(registry_, vdk::GuestPtr<SoundId>(kObject + 0x1000));
  }
  int32_t Count(uint64_t id) {
    PlantU64(kObject + 0x1000, id);
    return SoundIdRegistryGetRefCount(registry_, vdk::GuestPtr<SoundId>(kObject + 0x1000));
  }
  // Uses a slot apart from the one in Lookup and Count, so those calls leave this id alone. There
  // is just one such slot: a second call changes the id behind the address returned by the first.
  uint32_t Id(uint64_t id) {
    PlantU64(kObject + 0x1010, id);
    return kObject + 0x1010;
  }

  vdk::GuestPtr<SoundIdRegistry> registry_;
};

TEST_F(RegisteredObjectTest, AStoredIdReplacesTheFreshOneInTheRegistry) {
  kRegisteredSoundObjectConstruct(kObject);
  const uint64_t fresh = ReadU64(kObject + 4);
  EXPECT_EQ(Lookup(fresh), kObject);
  RegisterDouble(streams::kStreamReadU64, [&](uint32_t destination, uint32_t) {
    PlantU64(destination, 0x0000000A00010002);
  });
  kIdentifiedObjectRead(kObject, kStream);
  EXPECT_EQ(Lookup(0x0000000A00010002), kObject);
  EXPECT_EQ(Lookup(fresh), 0u);
  // Setting the id it already has must end with the object still filed, whatever is detached on
  // the way.
  kDataObjectSetId(kObject, Id(0x0000000A00010002));  // the id it already has
  EXPECT_EQ(Lookup(0x0000000A00010002), kObject);
  kRegisteredSoundObjectDestruct(kObject);
  EXPECT_EQ(Lookup(0x0000000A00010002), 0u);
}

TEST_F(RegisteredObjectTest, ReferencesCountOnceAndReleaseBeforeTakingTheNext) {
  // An assignment releases the record the word holds, so the word must start at a valid record.
  // The null record serves, as releasing it counts nothing.
  PlantU32(kRef, kNullRecord);
  kSoundRefAssignId(kRef, Id(0x0000000500000001));
  EXPECT_EQ(Count(0x0000000500000001), 1);
  kSoundRefAssignId(kRef, Id(0x0000000500000001));
  EXPECT_EQ(Count(0x0000000500000001), 1) << "the same id twice counts once";
  EXPECT_EQ(kSoundRefGetObject(kRef), 0u) << "no object registered under the id yet";
  kRegisteredSoundObjectConstruct(kObject);
  // The object is built under a fresh id and then moved to the referenced one. The reference finds
  // it without being assigned again, because the object is filed in the record the word already
  // points to.
  kDataObjectSetId(kObject, Id(0x0000000500000001));
  EXPECT_EQ(kSoundRefGetObject(kRef), kObject);
  // Assigning no object stores the null record's address rather than 0, so the word can still be
  // assigned and released later.
  kSoundRefAssignObject(kRef, 0);
  EXPECT_EQ(ReadU32(kRef), kNullRecord);
  EXPECT_EQ(Count(0x0000000500000001), 0) << "the old record released once";
  kSoundRefAssignObject(kRef, kObject);
  EXPECT_EQ(Count(0x0000000500000001), 1);
  EXPECT_EQ(kSoundRefGetObject(kRef), kObject);
  kSoundRefAssignObject(kRef, 0);
  PlantU32(kRef, 0);
  EXPECT_EQ(kSoundRefGetObject(kRef), 0u) << "a reference word of 0 names no object";
  kRegisteredSoundObjectDestruct(kObject);
}

TEST_F(RegisteredObjectTest, AReferenceAssignedTheRecordItHoldsKeepsItsId) {
  // The only reference to an id with no object: releasing it gives the record back, so its id
  // must be taken before the release.
  PlantU32(kRef, kNullRecord);
  kSoundRefAssignId(kRef, Id(0x0000000700000003));
  const uint32_t record = ReadU32(kRef);
  ASSERT_NE(record, kNullRecord);
  // With a count of 1 and no object, the release inside this call gives the record back. An id
  // read from it after that would come from a free record.
  kSoundRefAssignObject(kRef, record);  // a record's id is at +4, as an object's is
  EXPECT_NE(ReadU32(kRef), kNullRecord);
  // Reads through the reference word instead of the saved address, since the id may have been
  // given a different record.
  EXPECT_EQ(ReadU64(ReadU32(kRef) + 4), 0x0000000700000003u);
  EXPECT_EQ(Count(0x0000000700000003), 1);
  kSoundRefAssignObject(kRef, 0);
  EXPECT_EQ(Count(0x0000000700000003), 0);
}

TEST_F(RegisteredObjectTest, TheFourClassesRegisterAndAResourceIsMadeByName) {
  PlantString(0x8200D938, "DataObject");
  PlantString(0x8200D928, "IdObject");
  PlantString(0x8200C190, "RegisteredObject");
  PlantString(0x8200D8C8, "Resource");
  PlantU32(kResourceTable + 0, 0x82170040);
  PlantU32(kResourceTable + 4, 0x82170050);
  PlantU32(kResourceTable + 16, 0x8215FFC0);
  BindRegisteredSlots();
  RegisterIdentifiedObjectClasses();
  const uint32_t registry = kGetSoundClassRegistry();
  // The word at +8 of the class registry counts the registered classes.
  EXPECT_EQ(ReadU32(registry + 8), 4u);
  EXPECT_EQ(ReadU32(0x8288B0E8), 40u);
  EXPECT_EQ(ReadU32(0x8288B0E8 + 32), 3u);
  EXPECT_EQ(ReadU32(0x8288B0E8 + 36), 0x82173060u);
  // The word at +44 links a class record to its parent's. Followed from the resource's record, it
  // passes the registered and identified records and reaches the root's, whose link is 0.
  EXPECT_EQ(ReadU32(0x8288B0E8 + 44), 0x82887DCCu);
  EXPECT_EQ(ReadU32(0x82887DCC + 44), 0x8288B118u);
  EXPECT_EQ(ReadU32(0x8288B118 + 44), 0x8288B148u);
  EXPECT_EQ(ReadU32(0x8288B148 + 44), 0u);
  PlantString(kObject + 0x1100, "Resource");
  const uint32_t resource = kSoundCreateObjectByClassName(registry, kObject + 0x1100);
  ASSERT_NE(resource, 0u);
  EXPECT_EQ(kDataObjectClassRecord(resource), 0x8288B0E8u);
  EXPECT_EQ(Lookup(ReadU64(resource + 4)), resource) << "registered under its fresh id";
  PlantString(kObject + 0x1100, "IdObject");
  // The name is registered, yet creation gives 0, so a caller must check for 0 even when the class
  // name is known.
  EXPECT_EQ(kSoundCreateObjectByClassName(registry, kObject + 0x1100), 0u) << "abstract";
  kDataObjectDelete(resource, 1);
  EXPECT_EQ(live_.count(resource), 0u);
}

}  // namespace
}  // namespace tavo::sound::framework::test
