// The emitter template: construction, children, named values, instances, its stored form in both
// byte orders and hostile records.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound_objects_template_fixture.h"

namespace tavo::sound::objects::test {
namespace {

// Template offsets.
constexpr uint32_t kName = 20;
constexpr uint32_t kFlag = 24;
constexpr uint32_t kChildCount = 36;
constexpr uint32_t kValueCount = 52;
constexpr uint32_t kCurve = 60;
constexpr uint32_t kRegistry = 72;

class EmitterTemplateTest : public SoundTemplatesTest {
 protected:
  void TearDown() override {
    if (template_ != 0) DeleteObject(template_);
    SoundTemplatesTest::TearDown();
  }

  uint32_t Make() { return template_ = NewEmitterTemplate(); }
  void AddChild(uint64_t id) { kSoundEmitterTemplateAddChild(template_, IdCell(id)); }
  std::string NameText() { return ReadString(ReadU32(template_ + kName)); }
  bool Read(const Bytes& bytes, uint32_t cut = 0xFFFFFFFF) {
    return ReadFrom<kSoundEmitterTemplateRead>(template_, bytes, cut);
  }
  Bytes Written() {
    kSoundEmitterTemplateWrite(template_, kStream);
    return TakeWritten();
  }
  // A typed value the tests own: an integer value object from the value kinds.
  uint32_t NewIntValue(int32_t value) {
    StoredBytes words;
    words.Word(0);
    words.Word(0);
    words.Word(static_cast<uint32_t>(value));
    SetStreamBytes(words.bytes);
    return values::kReadTypedValue(0x8288B2B8, kStream);
  }

  uint32_t template_ = 0;
};

TEST_F(EmitterTemplateTest, NewTemplateStartsEmptyWithTheDefaultCurve) {
  const uint32_t t = Make();
  ASSERT_NE(t, 0u);
  EXPECT_EQ(ReadU32(t), kEmitterTable);
  EXPECT_EQ(ReadU32(t + 16), 0u);
  EXPECT_EQ(NameText(), "");
  EXPECT_EQ(ReadU8(t + kFlag), 1);
  EXPECT_EQ(ReadU32(t + kChildCount), 0u);
  EXPECT_EQ(ReadU32(t + kValueCount), 0u);
  EXPECT_EQ(ReadU32(t + kCurve), 0x41200000u);
  EXPECT_EQ(ReadU32(t + kCurve + 4), 0x3F800000u);
  EXPECT_EQ(ReadU32(t + kCurve + 8), 0x3F000000u);
  EXPECT_EQ(ReadU32(t + kRegistry), kParameterRegistry);
  EXPECT_EQ(kSoundEmitterTemplateGetClassEntry(t), kEmitterRecord);
}

TEST_F(EmitterTemplateTest, ChildrenAreUniqueAndHoldOneReferenceEach) {
  Make();
  AddChild(0x1111);
  AddChild(0x1111);
  AddChild(0x2222);
  EXPECT_EQ(ReadU32(template_ + kChildCount), 2u);
  EXPECT_EQ(RefCount(0x1111), 1);
  kSoundEmitterTemplateRemoveChild(template_, IdCell(0x3333));  // not a child
  EXPECT_EQ(ReadU32(template_ + kChildCount), 2u);
  kSoundEmitterTemplateRemoveChild(template_, IdCell(0x1111));
  EXPECT_EQ(ReadU32(template_ + kChildCount), 1u);
  EXPECT_EQ(RefCount(0x1111), 0);
  kSoundEmitterTemplateClearChildren(template_);
  EXPECT_EQ(ReadU32(template_ + kChildCount), 0u);
  EXPECT_EQ(RefCount(0x2222), 0);
}

// Loaded children are listed by object, the others by id; the totals count every child even when
// the arrays are too small.
TEST_F(EmitterTemplateTest, ListingSeparatesLoadedFromUnloadedChildren) {
  Make();
  const uint32_t child = PlantChild(0, 0xAAAA);
  AddChild(0xAAAA);
  AddChild(0xBBBB);
  const uint32_t objects = values::test::kScratch + 0x40;
  const uint32_t ids = values::test::kScratch + 0x60;
  const uint32_t caps = values::test::kScratch + 0x80;
  PlantU32(caps, 0);
  PlantU32(caps + 4, 0);
  PlantU32(objects, 0xDEAD);
  kSoundEmitterTemplateListChildren(template_, objects, caps, ids, caps + 4);
  EXPECT_EQ(ReadU32(caps), 1u);
  EXPECT_EQ(ReadU32(caps + 4), 1u);
  EXPECT_EQ(ReadU32(objects), 0xDEADu) << "capacity 0 writes nothing";
  PlantU32(caps, 4);
  PlantU32(caps + 4, 4);
  kSoundEmitterTemplateListChildren(template_, objects, caps, ids, caps + 4);
  EXPECT_EQ(ReadU32(objects), child);
  EXPECT_EQ(ReadU64(ids), 0xBBBBu);
  ForgetChild(child);
}

TEST_F(EmitterTemplateTest, NamedValuesKeepTheFirstAndAreDeletedWithTheTemplate) {
  Make();
  PlantString(values::test::kName, "pitch");
  const uint32_t first = NewIntValue(1);
  const uint32_t second = NewIntValue(2);
  kSoundEmitterTemplateAddNamedValue(template_, first, values::test::kName);
  kSoundEmitterTemplateAddNamedValue(template_, second, values::test::kName);
  EXPECT_EQ(ReadU32(template_ + kValueCount), 1u);
  EXPECT_EQ(SoundEmitterTemplateFindNamedValue(vdk::GuestPtr<SoundEmitterTemplate>{template_},
                                               values::test::kName),
            first);
  DeleteObject(second);  // still the caller's
  // The template's deletion deletes `first`: the allocator's count checks it at tear-down.
}

TEST_F(EmitterTemplateTest, AnInstanceRoutesToAnOwnedInstanceOfEachLoadedChild) {
  Make();
  const uint32_t child = PlantChild(0, 0xAAAA);
  AddChild(0xAAAA);
  AddChild(0xBBBB);  // not loaded: no route
  const uint32_t emitter = kSoundEmitterTemplateCreateInstance(template_);
  ASSERT_NE(emitter, 0u);
  EXPECT_EQ(emitters_, std::vector<uint32_t>{template_});
  const uint32_t routes = emitter + 172;
  EXPECT_EQ(routes_, (std::vector<Route>{{routes, child + 0x100, 0, 0, 1, emitter}}));
  EXPECT_EQ(owned_, (std::vector<std::pair<uint32_t, uint32_t>>{{routes, child + 0x100}}));
  framework::kSoundFree(emitter);
  ForgetChild(child);
}

TEST_F(EmitterTemplateTest, NoEmitterMemoryGivesNoInstanceAndNoCalls) {
  Make();
  AddChild(0xAAAA);
  RefuseAllocation(1);
  EXPECT_EQ(kSoundEmitterTemplateCreateInstance(template_), 0u);
  EXPECT_TRUE(emitters_.empty());
  EXPECT_TRUE(routes_.empty());
}

// The empty template's record, the curve in its stored order (near, far, far value) and the
// flag word.
TEST_F(EmitterTemplateTest, EmptyTemplateIsWrittenAsItsFixedLayout) {
  Make();
  PlantU64(template_ + 4, 0x0102030405060708ull);
  PlantU32(template_ + kCurve, 0x3F800000);      // far 1.0
  PlantU32(template_ + kCurve + 4, 0x40000000);  // near 2.0
  PlantU32(template_ + kCurve + 8, 0x40400000);  // far value 3.0
  EmitterTemplateFields f;
  f.id = 0x0102030405060708ull;
  f.far_distance = 1.0f;
  f.near_distance = 2.0f;
  f.far_value = 3.0f;
  EXPECT_EQ(Written(), EmitterTemplateBytes(f, false));
  EXPECT_EQ(Written().size(), 8u + 4 * 4 + 12 + 4);
}

struct RoundTripCase {
  const char* what;
  bool swapped;
};

class EmitterTemplateRoundTripTest : public EmitterTemplateTest,
                                     public ::testing::WithParamInterface<RoundTripCase> {};

// A full record in either byte order: read into a new template, its fields as stored, then
// written back byte for byte.
TEST_P(EmitterTemplateRoundTripTest, ReadsEveryFieldAndWritesTheSameBytes) {
  const bool swapped = GetParam().swapped;
  SetSettings(swapped ? 1 : 0, swapped ? 1 : 0);
  Make();
  EmitterTemplateFields f;
  f.id = 0x1122334455667788ull;
  f.name = "engine loop";
  f.children = {0x00000000CAFEF00Dull};
  f.named_values = {{"gain", FloatValue(0.25f)}, {"rpm", IntValue(-3)}};  // in name order
  f.far_distance = 40.0f;
  f.near_distance = 4.0f;
  f.far_value = 0.125f;
  f.flag_word = 0;
  const Bytes bytes = EmitterTemplateBytes(f, swapped);
  ASSERT_TRUE(Read(bytes));
  EXPECT_EQ(ReadU64(template_ + 4), f.id);
  EXPECT_EQ(ReadU32(template_ + 16), 2u);
  EXPECT_EQ(NameText(), "engine loop");
  EXPECT_EQ(ReadU32(template_ + kChildCount), 1u);
  EXPECT_TRUE(
      SoundEmitterTemplateHasChild(vdk::GuestPtr<SoundEmitterTemplate>{template_},
                                   vdk::GuestPtr<framework::SoundId>{IdCell(f.children[0])}));
  EXPECT_EQ(ReadU32(template_ + kValueCount), 2u);
  EXPECT_EQ(ReadFloat(template_ + kCurve), 40.0f);
  EXPECT_EQ(ReadFloat(template_ + kCurve + 4), 4.0f);
  EXPECT_EQ(ReadFloat(template_ + kCurve + 8), 0.125f);
  EXPECT_EQ(ReadU8(template_ + kFlag), 0);
  EXPECT_EQ(Written(), EmitterTemplateBytes(f, swapped, true));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, EmitterTemplateRoundTripTest,
                         ::testing::Values(RoundTripCase{"big-endian", false},
                                           RoundTripCase{"swapped", true}),
                         [](const auto& row) {
                           return std::string(row.param.swapped ? "Swapped" : "Native");
                         });

TEST_F(EmitterTemplateTest, VersionOneHasNoNameAndAnyNonZeroFlagWordSetsTheFlag) {
  Make();
  EmitterTemplateFields f;
  f.version = 1;
  f.name = "ignored";
  f.children = {0x77};
  f.flag_word = 0x00000100;
  ASSERT_TRUE(Read(EmitterTemplateBytes(f, false)));
  EXPECT_EQ(NameText(), "");
  EXPECT_EQ(ReadU32(template_ + kChildCount), 1u);
  EXPECT_EQ(ReadU8(template_ + kFlag), 1);
}

// Reading adds to what the template holds: present children and names are not added twice.
TEST_F(EmitterTemplateTest, ReadingAgainAddsOnlyWhatIsNew) {
  Make();
  EmitterTemplateFields f;
  f.children = {0x10, 0x20};
  f.named_values = {{"a", IntValue(1)}};
  ASSERT_TRUE(Read(EmitterTemplateBytes(f, false)));
  f.children = {0x20, 0x30};
  f.named_values = {{"a", IntValue(2)}, {"b", IntValue(3)}};
  ASSERT_TRUE(Read(EmitterTemplateBytes(f, false)));
  EXPECT_EQ(ReadU32(template_ + kChildCount), 3u);
  EXPECT_EQ(RefCount(0x20), 1);
  EXPECT_EQ(ReadU32(template_ + kValueCount), 2u);
  // The refused duplicate value was deleted: tear-down finds every block back.
}

// Hostile records: counts larger than the bytes left, a refused typed value, a stream cut at
// every byte. Each ends the read without allocating for the count and leaves nothing behind.
TEST_F(EmitterTemplateTest, CountsBeyondTheStreamAndRefusedValuesEndTheRead) {
  Make();
  StoredBytes huge_children;
  huge_children.Id(1);
  huge_children.Word(2);
  huge_children.Text("");
  huge_children.Word(0x20000000);  // x 8 wraps to 0 at 32 bits
  const int allocations = allocations_;
  EXPECT_FALSE(Read(huge_children.bytes));
  // The new id takes a few blocks; the count none (without the bound the loop would add the
  // child 0x20000000 times).
  EXPECT_LE(allocations_ - allocations, 8) << "nothing allocated for the count";
  EXPECT_EQ(ReadU32(template_ + kChildCount), 0u);

  StoredBytes huge_values;
  huge_values.Id(1);
  huge_values.Word(2);
  huge_values.Text("");
  huge_values.Word(0);
  huge_values.Word(0xFFFFFFFF);
  EXPECT_FALSE(Read(huge_values.bytes));
  EXPECT_EQ(ReadU32(template_ + kValueCount), 0u);
  // Refused before any value is read, also when whole values follow.
  huge_values.Text("a");
  for (const uint32_t word : {0u, 0u, 7u})
    huge_values.Word(word);
  EXPECT_FALSE(Read(huge_values.bytes));
  EXPECT_EQ(ReadU32(template_ + kValueCount), 0u);

  EmitterTemplateFields f;
  f.named_values = {{"x", TypedValueWords{0, 99, 0}}, {"y", IntValue(1)}};  // type 99: none
  f.flag_word = 0;
  EXPECT_FALSE(Read(EmitterTemplateBytes(f, false)));
  EXPECT_EQ(ReadU32(template_ + kValueCount), 0u);
  EXPECT_EQ(ReadU8(template_ + kFlag), 1) << "the fields after the refused value stay";
}

// A child or a named value whose node cannot be had ends the read as out of memory; a value the
// map could not take is deleted (the heap check at the end sees every block freed).
TEST_F(EmitterTemplateTest, NoMemoryForAChildOrANamedValueEndsTheRead) {
  struct Case {
    uint32_t refused;  // the node size refused
    std::vector<uint64_t> children;
  };
  for (const Case& c : {Case{20, {0x10}}, Case{24, {}}}) {
    EmitterTemplateFields f;
    f.children = c.children;
    f.named_values = {{"a", IntValue(1)}};
    f.flag_word = 0;
    Make();
    RefuseAllocationsOfSize(c.refused);
    EXPECT_FALSE(Read(EmitterTemplateBytes(f, false))) << c.refused;
    EXPECT_EQ(ReadU32(template_ + kChildCount), 0u) << c.refused;
    EXPECT_EQ(ReadU32(template_ + kValueCount), 0u) << c.refused;
    EXPECT_EQ(ReadU8(template_ + kFlag), 1) << c.refused << ": the fields after stay";
    DeleteObject(template_);
    template_ = 0;
  }
}

TEST_F(EmitterTemplateTest, AStreamCutAnywhereEndsTheReadCleanly) {
  EmitterTemplateFields f;
  f.name = "cut";
  f.children = {0x10, 0x20};
  f.named_values = {{"a", IntValue(1)}, {"b", FloatValue(2.0f)}};
  const Bytes bytes = EmitterTemplateBytes(f, false);
  for (uint32_t cut = 0; cut < bytes.size(); ++cut) {
    Make();
    EXPECT_FALSE(Read(bytes, cut)) << "cut at " << cut;
    DeleteObject(template_);
    template_ = 0;
  }
}

TEST_F(EmitterTemplateTest, RegistrationFillsTheClassRecord) {
  constexpr uint32_t kImageName = 0x8200A3E8;  // the class's name text in the image
  PlantString(kImageName, "EmitterTemplateClass");
  RegisterSoundEmitterTemplateClass();
  EXPECT_EQ(ReadU32(kEmitterRecord), 76u);
  EXPECT_EQ(ReadU32(kEmitterRecord + 28), kImageName);
  EXPECT_EQ(ReadU32(kEmitterRecord + 32), 2u);
  EXPECT_EQ(ReadU32(kEmitterRecord + 36), 0x82167EE0u);
  EXPECT_EQ(ReadU32(kEmitterRecord + 44), kStringObjectRecord);
}

}  // namespace
}  // namespace tavo::sound::objects::test
