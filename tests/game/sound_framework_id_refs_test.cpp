// Id references and their operations at every entry: made from an id or from another record,
// released, compared, re-pointed, written to a stream, deleted; the record initialisers; the
// string operations and the emitter-template words beside them.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "sound/framework/ids/id_records_api.h"
#include "sound/framework/ids/id_ref_copies_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound_framework_ids_fixture.h"

namespace tavo::sound::framework::test {
namespace {

using vdk::GuestPtr;

// A reference is a single word, so the two lie side by side, 4 bytes apart.
constexpr uint32_t kRef = kScratch + 0x100;
constexpr uint32_t kRef2 = kScratch + 0x104;

class IdRefTest : public SoundIdsTest {
 protected:
  GuestPtr<SoundIdRef> Ref(uint32_t address = kRef) { return GuestPtr<SoundIdRef>(address); }
  // The word of a reference is the address of the record it counts on.
  uint32_t Held(uint32_t address = kRef) { return ReadU32(address); }
};

using ConstructEntry = GuestPtr<SoundIdRef> (*)(GuestPtr<SoundIdRef>, GuestPtr<SoundId>);
using ReleaseEntry = void (*)(GuestPtr<SoundIdRef>);

// Two constructors and three releases are tried in all six pairings, so a record made through one
// entry has to be understood by each of the others.
TEST_F(IdRefTest, ReferencesFromOneIdShareTheRecordAtEveryEntry) {
  // A lambda without captures converts to a plain function pointer, which lets the different
  // entries share one array.
  const auto construct_a = [](GuestPtr<SoundIdRef> r, GuestPtr<SoundId> id) {
    return kSoundIdRefConstruct(r, id);
  };
  const auto construct_b = [](GuestPtr<SoundIdRef> r, GuestPtr<SoundId> id) {
    return kSoundIdRefConstructB(r, id);
  };
  const ConstructEntry constructs[] = {construct_a, construct_b};
  const ReleaseEntry releases[] = {[](GuestPtr<SoundIdRef> r) { kSoundIdRefDestruct(r); },
                                   [](GuestPtr<SoundIdRef> r) { kSoundIdRefDestructAlt(r); },
                                   [](GuestPtr<SoundIdRef> r) { kSoundIdRefDestructB(r); }};
  for (const ConstructEntry construct : constructs) {
    for (const ReleaseEntry release : releases) {
      EXPECT_EQ(construct(Ref(), Id(0x1234)).address(), kRef);
      construct(Ref(kRef2), Id(0x1234));
      ASSERT_EQ(Held(), Held(kRef2));
      // A record starts with its count, followed at 4 by the 64-bit id.
      EXPECT_EQ(ReadU32(Held()), 2u);
      EXPECT_EQ(ReadU64(Held() + 4), 0x1234u);
      release(Ref());
      EXPECT_EQ(ReadU32(Held(kRef2)), 1u);
      release(Ref(kRef2));
      // The last release gives the record back, so the next pairing starts from an empty registry.
      EXPECT_EQ(RecordsInUse(), 0u);
    }
  }
}

TEST_F(IdRefTest, AReferenceToTheInvalidIdCountsNothing) {
  // References to the invalid id all share the null record. Its count stays 0 on construction and
  // on release, so there is no balance to keep.
  kSoundIdRefConstruct(Ref(), Id(kInvalidId));
  EXPECT_EQ(Held(), kNullRecordAddress);
  EXPECT_EQ(ReadU32(kNullRecordAddress), 0u);
  kSoundIdRefDestruct(Ref());
  EXPECT_EQ(ReadU32(kNullRecordAddress), 0u);
  EXPECT_EQ(RecordsInUse(), 0u);
}

TEST_F(IdRefTest, TheIdAndTheTargetAreReadFromTheHeldRecord) {
  kSoundIdRefConstruct(Ref(), Id(0x77));
  // The result is an address inside the record and not a copy, so it is of use only while the
  // record is held.
  EXPECT_EQ(kSoundIdRefGetId(Ref()).address(), Held() + 4);
  EXPECT_EQ(kSoundIdRefGetIdB(Ref()).address(), Held() + 4);
  EXPECT_EQ(kSoundIdRefTargetB(Ref()), 0u);  // nothing loaded yet
  const uint32_t object = Object(0, 0x77);
  // The object is attached after the reference was made and is still found, because the target is
  // read from the shared record at the time of the call.
  kSoundIdRegistryAttach(Registry(), object);
  EXPECT_EQ(kSoundIdRefTargetB(Ref()), object);
  EXPECT_EQ(kSoundIdRefTargetUncheckedB(Ref()), object);
  kSoundIdRegistryDetach(Registry(), object);
  kSoundIdRefDestruct(Ref());
  // A zero word names no record at all, which differs from the null record, and the target has to
  // be 0 without reading through it.
  PlantU32(kRef, 0);
  EXPECT_EQ(kSoundIdRefTargetB(Ref()), 0u);  // an empty reference word
}

TEST_F(IdRefTest, WritingPassesTheRecordsIdToTheStreamsWordPairWriter) {
  std::vector<std::pair<uint64_t, uint32_t>> written;
  // The writer receives the address of the id, so the double reads the value during the call. The
  // stream is only noted down and may be a made-up address.
  RegisterDouble(streams::kStreamWriteU64, [&](uint32_t source, uint32_t stream) {
    written.emplace_back(ReadU64(source), stream);
  });
  kSoundIdRefConstruct(Ref(), Id(0x0000000A000100FFull));
  kSoundIdRefWrite(Ref(), 0x82650000);
  kSoundIdRefWriteB(Ref(), 0x82650010);
  EXPECT_EQ(written,
            (std::vector<std::pair<uint64_t, uint32_t>>{{0x0000000A000100FFull, 0x82650000},
                                                        {0x0000000A000100FFull, 0x82650010}}));
  kSoundIdRefDestruct(Ref());
}

TEST_F(IdRefTest, DeletingReleasesTheFirstWordAndFreesTheBlockOnlyWithBitZero) {
  using DeleteEntry = uint32_t (*)(uint32_t, uint32_t);
  const DeleteEntry deletes[] = {[](uint32_t b, uint32_t f) { return kSoundIdRefDelete(b, f); },
                                 [](uint32_t b, uint32_t f) { return kSoundIdRefDeleteB(b, f); },
                                 [](uint32_t b, uint32_t f) { return kSoundIdRefDeleteC(b, f); }};
  for (const DeleteEntry erase : deletes) {
    // Four bytes are just enough for one reference. The block comes from the heap so that its
    // release can be observed.
    const uint32_t block = vdk::crt::OperatorNew(4);
    kSoundIdRefConstruct(Ref(block), Id(0x99));
    // A second reference keeps the record alive, so the count can be seen to fall from 2 to 1.
    kSoundIdRefConstruct(Ref(), Id(0x99));
    EXPECT_EQ(erase(block, 0), block);
    EXPECT_EQ(CountOf(0x99), 1);
    EXPECT_NE(vdk::crt::MemSize(block), 0u);  // kept
    // The block was kept but its reference is released, so a new one is built in it before the
    // second deletion.
    kSoundIdRefConstruct(Ref(block), Id(0x99));
    EXPECT_EQ(erase(block, 1), block);
    EXPECT_EQ(vdk::crt::MemSize(block), 0u);  // freed
    kSoundIdRefDestruct(Ref());
    EXPECT_EQ(RecordsInUse(), 0u);
  }
}

TEST_F(IdRefTest, DiffersComparesBothWordsWithARecordOrTheInvalidId) {
  // Planted directly and not constructed: the null record holds the invalid id, and a record
  // argument of 0 stands for that same id.
  PlantU32(kRef, kNullRecordAddress);
  EXPECT_EQ(kSoundIdRefDiffers(Ref(), 0), 0u);
  kSoundIdRefConstruct(Ref(), Id(0x0000000500000006ull));
  EXPECT_EQ(kSoundIdRefDiffers(Ref(), 0), 1u);
  const uint32_t record = kScratch + 0x200;
  // The second case changes only the low word of the id and the third only the high word, so a
  // comparison that looks at one half fails in one of them.
  const struct {
    uint64_t id;
    uint32_t differs;
  } cases[] = {{0x0000000500000006ull, 0}, {0x0000000500000007ull, 1}, {0x0000000400000006ull, 1}};
  for (const auto& c : cases) {
    // Only the id is planted; the record's count plays no part in the comparison.
    PlantU64(record + 4, c.id);
    EXPECT_EQ(kSoundIdRefDiffers(Ref(), record), c.differs);
  }
  kSoundIdRefDestruct(Ref());
}

TEST_F(IdRefTest, AReferenceFromAnotherRecordCountsOnTheRegistrysRecordOfItsId) {
  EXPECT_EQ(kSoundIdRefFromRecord(Ref(), 0).address(), kRef);
  EXPECT_EQ(Held(), kNullRecordAddress);
  EXPECT_EQ(ReadU32(kNullRecordAddress), 0u);
  const uint32_t foreign = kScratch + 0x200;  // a record the registry does not hold
  // The count of 40 is a marker: the foreign record lends its id and must not be counted on.
  PlantU32(foreign, 40);
  PlantU64(foreign + 4, 0xABCD);
  // The reference may be overwritten without a release because it stands on the null record, which
  // is not counted.
  kSoundIdRefFromRecord(Ref(), foreign);
  EXPECT_NE(Held(), foreign);
  EXPECT_EQ(CountOf(0xABCD), 1);
  EXPECT_EQ(ReadU32(foreign), 40u);
  // This time the source is the registry's own record, so both references end up on it with a
  // count of 2.
  kSoundIdRefFromRecord(Ref(kRef2), Held());
  EXPECT_EQ(Held(kRef2), Held());
  EXPECT_EQ(CountOf(0xABCD), 2);
  kSoundIdRefDestruct(Ref());
  kSoundIdRefDestruct(Ref(kRef2));
}

TEST_F(IdRefTest, AssigningAnotherIdMovesTheCountAndTheSameIdChangesNothing) {
  kSoundIdRefConstruct(Ref(), Id(1));
  kSoundIdRefAssignIdB(Ref(), Id(1, 1));
  EXPECT_EQ(CountOf(1), 1);
  // The old record loses its only reference and is given back while the new one gains one, so one
  // record remains in use.
  kSoundIdRefAssignIdB(Ref(), Id(2, 1));
  EXPECT_EQ(CountOf(1), 0);
  EXPECT_EQ(CountOf(2), 1);
  EXPECT_EQ(RecordsInUse(), 1u);
  // Its own record's id: nothing changes.
  kSoundIdRefAssignIdB(Ref(), kSoundIdRefGetId(Ref()));
  EXPECT_EQ(CountOf(2), 1);
  kSoundIdRefDestruct(Ref());
}

TEST_F(IdRefTest, RecordInitialisersWriteCountIdAndObjectAndTheFreeState) {
  const uint32_t record = kScratch + 0x300;
  PlantU64(kScratch + 0x400, 0x0000000100000002ull);
  EXPECT_EQ(kSoundIdRecordConstruct(GuestPtr<SoundRef>(record), GuestPtr<SoundId>(kScratch + 0x400),
                                    0x82601234, 5)
                .address(),
            record);
  // Sixteen bytes with the high byte first: the count 5, the two words of the id, then the
  // object's address.
  EXPECT_EQ(ReadBytes(record, 16),
            (std::vector<uint8_t>{0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 2, 0x82, 0x60, 0x12, 0x34}));
  // A value other than the usual one shows that the reset reads the id from memory and has no
  // constant of its own.
  PlantU64(kInvalidIdAddress, 0x00000000DEADBEEFull);  // read at the call
  kSoundIdRecordReset(GuestPtr<SoundRef>(record));
  // A count with all bits set marks a free record, as distinct from 0, which the null record
  // carries.
  EXPECT_EQ(ReadU32(record), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU64(record + 4), 0x00000000DEADBEEFull);
  EXPECT_EQ(ReadU32(record + 12), 0u);
  PlantU64(kInvalidIdAddress, kInvalidId);
}

TEST_F(IdRefTest, TheStartUpInitialiserBuildsTheNullRecord) {
  // The words are filled with other values first, so each one checked below has to come from the
  // initialiser.
  PlantU32(kNullRecordAddress, 0x11111111);
  PlantU64(kNullRecordAddress + 4, 0);
  PlantU32(kNullRecordAddress + 12, 0x22222222);
  kSoundNullIdRecordInit();
  EXPECT_EQ(ReadU32(kNullRecordAddress), 0u);
  EXPECT_EQ(ReadU64(kNullRecordAddress + 4), kInvalidId);
  EXPECT_EQ(ReadU32(kNullRecordAddress + 12), 0u);
}

TEST_F(IdRefTest, StringCopiesReleaseThroughTheStringReleaseAndMeasureSixteenBits) {
  std::vector<uint32_t> released;
  RegisterDouble(kSoundStringRelease,
                 [&](GuestPtr<SoundString> s) { released.push_back(s.address()); });
  // Both entries have to end in the one string release. The double only notes the address, so no
  // string needs to exist there.
  kSoundStringReleaseB(GuestPtr<SoundString>(0x82650000));
  kSoundStringReleaseC(GuestPtr<SoundString>(0x82650004));
  EXPECT_EQ(released, (std::vector<uint32_t>{0x82650000, 0x82650004}));

  const uint32_t string = kScratch + 0x500;
  const uint32_t text = 0x82700000;
  // A string object is one word holding the address of its text.
  PlantU32(string, text);
  // The length's low 16 bits, all of them.
  const struct {
    uint32_t length;
    uint32_t result;
  } lengths[] = {{70000, 70000 - 65536}, {65535, 65535}, {65536, 0}, {40000, 40000}};
  // Only the low 16 bits survive: 70000 gives 4464, and 65536 gives 0 just like an empty text.
  // 40000 is above 32767 and must not come back as a negative number.
  for (const auto& c : lengths) {
    SCOPED_TRACE(c.length);
    PlantString(text, std::string(c.length, 'x'));
    EXPECT_EQ(kSoundStringLength16(GuestPtr<SoundString>(string)), c.result);
  }
  PlantString(text, "abc");
  EXPECT_EQ(kSoundStringLength16(GuestPtr<SoundString>(string)), 3u);
  // A string without a text has length 0, and the null address is not read.
  PlantU32(string, 0);
  EXPECT_EQ(kSoundStringLength16(GuestPtr<SoundString>(string)), 0u);
}

TEST_F(IdRefTest, EmitterTemplateWords) {
  EXPECT_EQ(kGetSoundEmitterTemplateClassEntry(), 0x82887F10u);
  const uint32_t emitter_template = kScratch + 0x600;
  kSoundEmitterTemplateSetRegistry(emitter_template, 0x82887E00);
  // The word at 72 is the last one of the 76 bytes that the emitter template's class is registered
  // with.
  EXPECT_EQ(ReadU32(emitter_template + 72), 0x82887E00u);
}

}  // namespace
}  // namespace tavo::sound::framework::test
