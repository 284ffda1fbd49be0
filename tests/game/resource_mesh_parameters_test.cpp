// Keyed parameters: the binder's marks and answer, the mesh's group 1 and its query.
#include "resource_mesh_fixture.h"

namespace tavo::resource::mesh::test {
namespace {

// Checks how keyed values reach their fields, first through BindKeyedValues alone and then through
// a mesh. A given pair is a key, with its group in the high half, and a value; the binder looks
// the key up among the wanted entries and writes the value to the address held there.
// ApplyMeshParameters does this for group 1, keys 1 to 7, and QueryMeshParameter reads key 7 back
// from the mesh's flag byte.
constexpr uint32_t kWanted = ResourceMeshTest::kObjects + 0x800;  // wanted-key table
constexpr uint32_t kGiven = ResourceMeshTest::kObjects + 0xA00;   // given keyed values
constexpr uint32_t kFields = ResourceMeshTest::kObjects + 0xC00;  // destination words

class KeyedBindingTest : public ResourceMeshTest {
 protected:
  // Wanted entry i: key (group << 16) | (i + 1) into field i.
  void PlantWanted(uint32_t count, uint32_t group) {
    for (uint32_t i = 0; i < count; ++i) {
      PlantU32(kWanted + 8 * i, (group << 16) | (i + 1));
      PlantU32(kWanted + 8 * i + 4, kFields + 4 * i);
      // The filler marks a field the binder did not write, so the cases can tell unbound from
      // bound.
      PlantU32(kFields + 4 * i, 0xDDDDDDDD);
    }
  }
  // Returns the pair count so that it can be passed straight to the call under test.
  uint32_t PlantGiven(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    for (size_t i = 0; i < entries.size(); ++i) {
      PlantU32(kGiven + 8 * static_cast<uint32_t>(i), entries[i].first);
      PlantU32(kGiven + 8 * static_cast<uint32_t>(i) + 4, entries[i].second);
    }
    return static_cast<uint32_t>(entries.size());
  }
};

struct BindCase {
  const char* name;
  uint32_t wanted_count;
  std::vector<std::pair<uint32_t, uint32_t>> given;
  bool result;
  std::vector<uint32_t> fields;  // the first wanted fields afterwards
};

// True does not mean that the whole table was bound. With three wanted keys and only 0x20003
// given, the answer is true while fields 0 and 1 keep their filler; with 0x20001 and 0x20002 given
// it is false. An empty wanted table answers true.
TEST_F(KeyedBindingTest, TheAnswerSaysWhetherTheLastWantedEntryWasBound) {
  constexpr uint32_t D = 0xDDDDDDDD;
  const BindCase cases[] = {
      {"nothing given", 3, {}, false, {D, D, D}},
      {"nothing wanted", 0, {{0x20001, 5}}, true, {}},
      {"all, any order, among other groups",
       3,
       {{0x30003, 9}, {0x20003, 3}, {0x20001, 1}, {0x10002, 8}, {0x20002, 2}},
       true,
       {1, 2, 3}},
      {"the last alone", 3, {{0x20003, 3}}, true, {D, D, 3}},
      {"all but the last", 3, {{0x20001, 1}, {0x20002, 2}}, false, {1, 2, D}},
      {"a key twice: the later wins", 2, {{0x20002, 1}, {0x20002, 7}}, true, {D, 7}},
      {"an unwanted key of the group", 2, {{0x20009, 1}}, false, {D, D}},
  };
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlantWanted(c.wanted_count, 2);
    const uint32_t given = PlantGiven(c.given);
    EXPECT_EQ(BindKeyedValues(kWanted, c.wanted_count, kGiven, given, 2), c.result);
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(ReadU32(kFields + 4 * static_cast<uint32_t>(i)), c.fields[i]) << i;
  }
}

// The answer is limited to 32 wanted entries, the binding is not: entry 33 still receives its
// value while the call returns false.
TEST_F(KeyedBindingTest, ATableOfMoreThanThirtyTwoEntriesNeverAnswersTrue) {
  PlantWanted(33, 2);
  std::vector<std::pair<uint32_t, uint32_t>> all;
  for (uint32_t i = 1; i <= 33; ++i) all.push_back({0x20000 | i, i});
  const uint32_t given = PlantGiven(all);
  EXPECT_FALSE(BindKeyedValues(kWanted, 33, kGiven, given, 2));
  EXPECT_EQ(ReadU32(kFields + 4 * 32), 33u);  // bound all the same
  // Planting again puts the filler back. The given table still holds 33 pairs, of which the first
  // 32 are passed.
  PlantWanted(32, 2);
  EXPECT_TRUE(BindKeyedValues(kWanted, 32, kGiven, 32, 2));
}

class MeshParametersTest : public KeyedBindingTest {
 protected:
  uint32_t mesh_ = 0;
  void SetUp() override {
    KeyedBindingTest::SetUp();
    mesh_ = kObjects;
    render::resources::ConstructRenderMesh(mesh_, RenderMeshLevel::k1, 0);
    // 0x55 has the top bit clear and a mix of other bits, so a later 0xD5 shows that bit 0x80
    // alone was added.
    PlantU8(mesh_ + 28, 0x55);
  }
};

TEST_F(MeshParametersTest, AllSevenKeysSetTheFieldsTheFlagBitAndTheAppliedBit) {
  // The pairs come in reverse order, and 0x30001 shares its low half with key 1. Word +56 must
  // still end as 72, not 99, because the group differs.
  const uint32_t n = PlantGiven({{0x30001, 99}, {0x10007, 1}, {0x10006, 0x66}, {0x10005, 0x55},
                                 {0x10004, 0x44}, {0x10003, 0x33}, {0x10002, 2}, {0x10001, 72}});
  EXPECT_EQ(ApplyMeshParameters(mesh_, kGiven, n), 1u);
  // Keys 1 to 6 land in consecutive words from +56, so key 6 goes to +76.
  const uint32_t expected[] = {72, 2, 0x33, 0x44, 0x55, 0x66};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(ReadU32(mesh_ + 56 + 4 * i), expected[i]) << i;
  EXPECT_EQ(ReadU8(mesh_ + 28), 0xD5);
  EXPECT_EQ(ReadU32(mesh_ + 32), 1u);
}

// Key 7 is the last wanted entry, so without it the binder's answer is false. The six fields are
// written before that is known and stay written, but the flag byte and the applied bit at +32 are
// not touched.
TEST_F(MeshParametersTest, WithoutKeySevenTheFieldsAreBoundButFlagsStayAlone) {
  const uint32_t n = PlantGiven({{0x10001, 72}, {0x10002, 2}, {0x10003, 3}, {0x10004, 4},
                                 {0x10005, 5}, {0x10006, 6}});
  EXPECT_EQ(ApplyMeshParameters(mesh_, kGiven, n), 0u);
  EXPECT_EQ(ReadU32(mesh_ + 56), 72u);
  EXPECT_EQ(ReadU8(mesh_ + 28), 0x55);
  EXPECT_EQ(ReadU32(mesh_ + 32), 0u);
}

TEST_F(MeshParametersTest, OnlyTheValueOneSetsTheFlagBit) {
  // Starting with bit 0x80 set shows that the value 2 clears it: 0xD5 becomes 0x55. The parameters
  // still count as applied.
  PlantU8(mesh_ + 28, 0xD5);
  const uint32_t n = PlantGiven({{0x10007, 2}});
  EXPECT_EQ(ApplyMeshParameters(mesh_, kGiven, n), 1u);
  EXPECT_EQ(ReadU8(mesh_ + 28), 0x55);
  EXPECT_EQ(ReadU32(mesh_ + 32), 1u);
}

TEST_F(MeshParametersTest, TheQueryAnswersKeySevenOnly) {
  const uint32_t entry = kObjects + 0x900;
  // 0x80 has just the tested bit and 0x7F has the seven others, so the answer can depend on bit
  // 0x80 alone.
  for (const uint8_t flags : {0x80, 0x7F}) {
    PlantU8(mesh_ + 28, flags);
    PlantU32(entry, 0x10007);
    PlantU32(entry + 4, 0xEEEEEEEE);
    EXPECT_EQ(QueryMeshParameter(mesh_, entry), 1u);
    EXPECT_EQ(ReadU32(entry + 4), flags == 0x80 ? 1u : 0u);
  }
  // Another key also returns 1, so the return value does not tell whether the entry was filled in;
  // the untouched filler does.
  PlantU32(entry, 0x10001);
  PlantU32(entry + 4, 0xEEEEEEEE);
  EXPECT_EQ(QueryMeshParameter(mesh_, entry), 1u);
  EXPECT_EQ(ReadU32(entry + 4), 0xEEEEEEEEu);
}

}  // namespace
}  // namespace tavo::resource::mesh::test
