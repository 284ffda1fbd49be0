// The target link: construction defaults, the query's four answers, the stored form in versions
// 1 and 2 and both byte orders, written back byte for byte, its reference kept on the id's
// record, a stream cut at every byte; and the class records of the link and the two selectors.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/classes/class_registry_api.h"
#include "sound/objects/target_link_api.h"
#include "sound_objects_selector_bytes.h"
#include "sound_objects_selector_fixture.h"

namespace tavo::sound::objects::test {
namespace {

using streams::test::kStream;

// The four floats fill offsets 24 to 39, and the target word at 48 ends the object at 52 bytes,
// the size the class registers.
constexpr uint32_t kValues = 24, kUnused = 40, kWord = 44, kTarget = 48, kVersion = 16, kName = 20;
constexpr uint32_t kTargetCell = 0x82C04000, kFoundCell = 0x82C04004, kMissingCell = 0x82C04008,
                   kIdBlock = 0x82C04010;

// Adds two helpers to the selector fixture: one makes a link from stored bytes, the other runs a
// query and gathers its four results.
class SoundObjectsTargetLink : public SelectorTest {
 protected:
  // The caller owns the link and must Delete it, which also gives back the reference it holds on
  // its target's record.
  uint32_t ReadLink(const Bytes& bytes) {
    return ReadNew(
        +[] { return kSoundTargetLinkCreate(); }, kSoundTargetLinkRead.kAddress, bytes);
  }
  struct Answer {
    uint32_t target, found, missing;
    uint64_t id;
  };
  // The found and missing cells work both ways: they go in as "is the target wanted" and "is the
  // id wanted" and come back as the answers. The target and id cells start with marker values, so
  // a result that still shows 0xDEAD or the fives was not written.
  Answer Query(uint32_t link, uint32_t want_target, uint32_t want_id) {
    PlantU32(kTargetCell, 0xDEAD);
    PlantU32(kFoundCell, want_target);
    PlantU32(kMissingCell, want_id);
    PlantU64(kIdBlock, 0x5555555555555555ull);
    kSoundTargetLinkQuery(link, kTargetCell, kFoundCell, kIdBlock, kMissingCell);
    return {ReadU32(kTargetCell), ReadU32(kFoundCell), ReadU32(kMissingCell), ReadU64(kIdBlock)};
  }
};

TEST_F(SoundObjectsTargetLink, ConstructsWithOnesAndTheNullReference) {
  const uint32_t link = kSoundTargetLinkCreate();
  ASSERT_NE(link, 0u);
  EXPECT_EQ(ReadU32(link), kLinkTable);
  // 0x3F800000 is the bit pattern of 1.0f.
  for (uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(ReadU32(link + kValues + 4 * k), 0x3F800000u) << k;
  EXPECT_EQ(ReadU32(link + kUnused), 0u);
  EXPECT_EQ(ReadU32(link + kWord), 0u);
  // An unset target points at the shared null record rather than being zero, so code can follow
  // the word without a check.
  EXPECT_EQ(ReadU32(link + kTarget), kNullRecordAddress);
  EXPECT_EQ(ReadU32(link + kVersion), 0u);
  Delete(link);
  // Set after the first link is deleted, so the refusal affects the second create alone, which
  // must then return 0.
  refuse_allocations_ = true;
  EXPECT_EQ(kSoundTargetLinkCreate(), 0u);
}

TEST_F(SoundObjectsTargetLink, QueryAnswersFoundOrMissingAsTheCallerAsks) {
  const uint32_t empty = kSoundTargetLinkCreate();
  // With no target set, both answers are 0 whatever the caller asks, and neither result cell is
  // touched.
  for (uint32_t want : {0u, 1u}) {
    const Answer a = Query(empty, want, want);
    EXPECT_EQ(a.found, 0u);
    EXPECT_EQ(a.missing, 0u);
    EXPECT_EQ(a.target, 0xDEADu);
    EXPECT_EQ(a.id, 0x5555555555555555ull);
  }
  const uint32_t loaded = LoadTemplate(0x0000001100000022ull);
  const uint32_t to_loaded =
      ReadLink(TargetLinkBytes({.id = 1, .name = {}, .target = 0x0000001100000022ull}));
  // No object is loaded under this id, so the link's record exists but leads to nothing: the
  // missing case, unlike the empty link above.
  const uint32_t to_missing =
      ReadLink(TargetLinkBytes({.id = 2, .name = {}, .target = 0x0000003300000044ull}));
  struct Case {
    uint32_t link, want_target, want_id;
    Answer expected;
  };
  // In the first case the found cell goes in as 0 and comes back as 1: the answer is given even
  // when the target itself is not wanted.
  const Case cases[] = {
      {to_loaded, 0, 1, {0xDEAD, 1, 0, 0x5555555555555555ull}},  // found, target not wanted
      {to_loaded, 1, 1, {loaded, 1, 0, 0x5555555555555555ull}},
      {to_missing, 1, 0, {0xDEAD, 0, 1, 0x5555555555555555ull}},  // missing, id not wanted
      {to_missing, 1, 1, {0xDEAD, 0, 1, 0x0000003300000044ull}},
  };
  for (const Case& c : cases) {
    const Answer a = Query(c.link, c.want_target, c.want_id);
    EXPECT_EQ(a.target, c.expected.target);
    EXPECT_EQ(a.found, c.expected.found);
    EXPECT_EQ(a.missing, c.expected.missing);
    EXPECT_EQ(a.id, c.expected.id);
  }
  for (uint32_t link : {empty, to_loaded, to_missing})
    Delete(link);
}

TEST_F(SoundObjectsTargetLink, ReadsBothVersionsInBothByteOrdersAndWritesVersionTwoBack) {
  // Negative zero and NaN are here because a float comparison could not check them: -0.0f equals
  // 0.0f, and NaN does not equal itself.
  const float values[4] = {-0.0f, 2.5f, std::numeric_limits<float>::quiet_NaN(), -7.0f};
  for (const bool swapped : {false, true}) {
    for (const uint32_t version : {1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "swapped " << swapped << " version " << version);
      // The second setting has to match the order in which the bytes are built below, or every
      // word would be read reversed.
      SetSettings(0, swapped ? 1 : 0);
      TargetLinkFields f{.id = 0x0000000A0000000Bull,
                         .version = version,
                         .name = "door",
                         .stored_word = 0x01020304,
                         .target = 0x0000000C0000000Dull};
      std::copy(std::begin(values), std::end(values), f.values);
      const uint32_t link = ReadLink(TargetLinkBytes(f, swapped));
      EXPECT_FALSE(streams::StreamFailed(kStream));
      EXPECT_EQ(ReadU64(link + 4), 0x0000000A0000000Bull);
      EXPECT_EQ(ReadU32(link + kVersion), version);
      // Version 1 carries no name, so the link keeps its empty one although the fields say "door".
      EXPECT_EQ(ReadString(ReadU32(link + kName)), version >= 2 ? "door" : "");
      EXPECT_EQ(ReadU32(link + kWord), 0x01020304u);
      // The link holds the address of the target's record, and the record keeps its id 4 bytes in.
      EXPECT_EQ(ReadU64(ReadU32(link + kTarget) + 4), 0x0000000C0000000Dull);
      EXPECT_EQ(References(0x0000000C0000000Dull), 1);
      for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(ReadU32(link + kValues + 4 * k), std::bit_cast<uint32_t>(values[k])) << k;
      if (!swapped) {
        // Writing uses the current version whatever was read: a link read as version 1 goes out as
        // version 2 with an empty name.
        f.version = 2;
        if (version == 1) f.name = "";
        EXPECT_EQ(WriteOut(link), TargetLinkBytes(f));
      }
      Delete(link);
      // Deleting the link must drop the one reference counted above; otherwise the record would
      // outlive it.
      EXPECT_EQ(References(0x0000000C0000000Dull), 0);
    }
  }
}

// A stream that ends anywhere leaves a link that is whole: the reference is not moved to id 0 by
// an id that never came, nothing leaks, and the failure is on the stream.
TEST_F(SoundObjectsTargetLink, AStreamCutAtEveryByteLeavesTheLinkWhole) {
  const Bytes bytes = TargetLinkBytes({.id = 5, .name = "cut", .target = 0x0000000700000008ull});
  // Each cut is shorter than the full stream, so every round must fail.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    SCOPED_TRACE(cut);
    const uint32_t link = ReadLink(Bytes(bytes.begin(), bytes.begin() + cut));
    EXPECT_TRUE(streams::StreamFailed(kStream));
    // The target id is complete after 31 bytes: header 12, name length 4, "cut" 3, and 12 for the
    // stored word and the id. Later cuts lose just the floats, so the link may then hold its
    // reference.
    if (cut < 12 + 4 + 3 + 4 + 8) { EXPECT_EQ(ReadU32(link + kTarget), kNullRecordAddress); }
    EXPECT_EQ(References(0), 0);
    Delete(link);
  }
  // Covers the cuts past the id: any reference taken there must have gone with its link.
  EXPECT_EQ(References(0x0000000700000008ull), 0);
}

TEST_F(SoundObjectsTargetLink, TheThreeClassesRegisterWithTheirRecordsNamesSizesAndVersions) {
  struct Registration {
    uint32_t record, name, size, version, parent, factory, auxiliary;
    bool operator==(const Registration&) const = default;
  };
  std::vector<Registration> seen;
  // Replaces the real registration, so the arguments are recorded and no class is added to the
  // registry.
  RegisterDouble(framework::kRegisterSoundClass,
                 [&](uint32_t record, uint32_t name, uint32_t size, uint32_t version,
                     uint32_t parent, uint32_t factory, uint32_t auxiliary) {
                   seen.push_back({record, name, size, version, parent, factory, auxiliary});
                   return record;
                 });
  RegisterSoundKeyedSelectorClass();
  RegisterSoundRandomSelectorClass();
  RegisterSoundTargetLinkClass();
  // Listed in the order of the three calls above, since the vectors are compared in order. The
  // link alone has version 2.
  const std::vector<Registration> expected = {
      {0x82887CC0, 0x8200BEA0, 44, 1, 0x8288B0AC, 0x8215C970, 0},
      {0x82887EB0, 0x8200B748, 48, 1, 0x8288B0AC, 0x82164AA0, 0},
      {0x82887EE0, 0x8200C878, 52, 2, 0x8288B0AC, 0x821655C8, 0},
  };
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace tavo::sound::objects::test

namespace tavo::sound::objects::test {
namespace {

// The planter other tests use: after it the class registry makes each class by its name.
TEST_F(SoundObjectsTargetLink, RegisteredClassesAreMadeByName) {
  PlantAndRegisterSelectorClasses();
  const uint32_t registry = framework::kGetSoundClassRegistry();
  struct Case {
    const char* name;
    uint32_t table;
  };
  for (const Case& c :
       {Case{kKeyedSelectorClassText, kKeyedTable}, Case{kRandomSelectorClassText, kRandomTable},
        Case{kTargetLinkClassText, kLinkTable}}) {
    // The name is planted in guest memory because the create call takes its address there.
    PlantString(streams::test::kCell, c.name);
    const uint32_t object =
        framework::kSoundCreateObjectByClassName(registry, streams::test::kCell);
    ASSERT_NE(object, 0u) << c.name;
    // An object's first word is its class's method table, which tells which class the name
    // produced.
    EXPECT_EQ(ReadU32(object), c.table);
    Delete(object);
  }
}

}  // namespace
}  // namespace tavo::sound::objects::test
