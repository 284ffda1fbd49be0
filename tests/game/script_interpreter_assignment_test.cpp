// The assignment operator and the variable and member access expressions, run from assembled
// call nodes through the image's function table on the owner's and a named object's variables
// and fields.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_services_api.h"
#include "script_interpreter_variables_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kAssignment = 0x82266F80;
constexpr uint32_t kIndexedRead = 0x82266DB8;
constexpr uint32_t kMemberRead = 0x82266E30;
constexpr uint32_t kObjectCall = 0x822667D0;
constexpr uint32_t kObjectOf = 0x822677B8;
constexpr uint32_t kThreshold = 0x82015160;
constexpr uint32_t kOne = 0x82005388;
constexpr uint32_t kKindTable = 0x8283CC40;  // value kinds (field ids), 12 bytes each
constexpr uint32_t kOwnerDescriptor = 0x82964000;
constexpr uint32_t kOtherSlot = 0x82963300;
constexpr uint32_t kOtherHolder = 0x82963400;
constexpr uint32_t kOtherBlock = 0x82963500;
constexpr uint32_t kOtherStorage = 0x82965000;
constexpr uint16_t kFieldAccess = 34;

constexpr uint32_t F(float f) {
  return std::bit_cast<uint32_t>(f);
}

// Node types of the left-hand side.
constexpr uint8_t kOperator = kTypeOperator;
constexpr uint8_t kVariable = kTypeVariable;
constexpr uint8_t kField = kTypeField;

struct Node {
  uint8_t type;
  uint32_t payload;
  uint8_t depth;
};

class AssignmentTest : public ScriptVariablesTest {
 protected:
  void SetUp() override {
    ScriptVariablesTest::SetUp();
    PlantFloat(kThreshold, 1.0e-6f);
    PlantFloat(kOne, 1.0f);
    Describe(0, 0x00, 5);   // word
    Describe(1, 0x04, 0);   // signed byte
    Describe(2, 0x10, 8);   // vector
    Describe(3, 0x20, 24);  // four words
    Describe(4, 0x40, 6);   // float
    PlantU32(kStorage + 0x20, 5);
    PlantU8(kStorage + 0x24, 4);
    // The owner's own handle, and a second object with variables of the same model.
    PlantU32(kOwner, 2);
    PlantU32(kObject + 4, kOwnerDescriptor);
    PlantU32(kOwnerDescriptor + 12, kOwner);
    PlantU32(kOtherHandle, 2);
    PlantU32(kOtherHandle + 4, kOtherObject);
    PlantU32(kOtherObject + 4, kOtherDescriptor);
    PlantU32(kOtherDescriptor + 12, kOtherHandle);
    PlantU32(kOtherObject + 12, kOtherSlot);
    PlantU32(kOtherSlot, kOtherHolder);
    PlantU32(kOtherHolder + 12, kOtherBlock);
    PlantU32(kOtherBlock, kModelCell);
    PlantU32(kOtherBlock + 8, kOtherStorage);
    LiveObject(kOtherHandle, kOtherObject);
    LiveVariables(kOtherBlock, kOtherStorage, kStorageSize);
    for (uint32_t k = 0; k < 30; ++k)
      PlantSlot(kFunctionTable, 8, k, kAssignment);
  }

  // call(index) at depth 0, the nodes, an end node; true when the call answers the end node.
  bool Run(uint32_t index, const std::vector<Node>& args) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, index, 0);
    for (const Node& n : args)
      nodes.Add(n.type, n.payload, n.depth);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantValue(kValue, 0xAAAAAAAA, 0);
    const uint32_t next = Evaluate(kNodes);
    EXPECT_EQ(ValueType(), 20u);  // always a statement of status 0
    EXPECT_EQ(ValueWord(0), 0u);
    return next == ScriptNodes::At(kNodes, nodes.size() - 1);  // the end node
  }

  void PlantVector(uint32_t at, float x, float y, float z) {
    PlantFloat(at, x);
    PlantFloat(at + 4, y);
    PlantFloat(at + 8, z);
  }
  void ExpectVectorAt(uint32_t at, float x, float y, float z) {
    EXPECT_EQ(ReadU32(at), F(x));
    EXPECT_EQ(ReadU32(at + 4), F(y));
    EXPECT_EQ(ReadU32(at + 8), F(z));
  }

  // A field id whose writer (and reader) is a double that records what it got.
  void PlantFieldKind(uint32_t field, uint32_t answer) {
    const uint32_t reader = NextDoubleAddress();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(reader,
                                                 [this, answer](uint32_t source, uint32_t value) {
                                                   field_reads_.push_back(source);
                                                   PlantValue(value, 40, 6);
                                                   return answer;
                                                 });
    const uint32_t writer = NextDoubleAddress();
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        writer, [this, answer](uint32_t destination, uint32_t value) {
          field_writes_.push_back({destination, ReadU32(value)});
          return answer;
        });
    PlantU32(kKindTable + 12 * field, 0);
    PlantU32(kKindTable + 12 * field + 4, reader);
    PlantU32(kKindTable + 12 * field + 8, writer);
    PlantValue(0x8283CD30, 6, 0, 0, 0);  // conversion 0: none either way
  }

  std::vector<uint32_t> field_reads_;
  std::vector<std::pair<uint32_t, uint32_t>> field_writes_;
};

TEST_F(AssignmentTest, PlainAssignmentStoresTheValue) {
  EXPECT_TRUE(Run(12, {{kVariable, 0, 1}, {kTypeInteger, 5, 1}}));
  EXPECT_EQ(ReadU32(kStorage), 5u);
  // An action node as the value: its payload as a value of type 34, not evaluated.
  EXPECT_TRUE(Run(12, {{kVariable, 0, 1}, {kTypeAction, 0x1234, 1}}));
  EXPECT_EQ(ReadU32(kStorage), 0x1234u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(AssignmentTest, CompoundFormsOnNumbers) {
  struct Case {
    const char* what;
    uint32_t index;
    uint32_t variable;
    uint32_t before;  // planted as the variable's storage (a byte for variable 1)
    Node value;
    uint32_t after;
  };
  const Case cases[] = {
      {"byte 5 + 2.5 stores the float 7.5 made 7", 6, 1, 5, {kTypeFloat, F(2.5f), 1}, 7},
      {"10 - 3", 7, 0, 10, {kTypeInteger, 3, 1}, 7},
      {"6 x 7", 8, 0, 6, {kTypeInteger, 7, 1}, 42},
      {"-7 / 2", 9, 0, static_cast<uint32_t>(-7), {kTypeInteger, 2, 1}, static_cast<uint32_t>(-3)},
      {"10 / 0 stores 0", 9, 0, 10, {kTypeInteger, 0, 1}, 0},
      {"10 / 0.0 stores 0", 9, 0, 10, {kTypeFloat, F(0.0f), 1}, 0},
      {"a set-x on a number stores 0", 22, 0, 10, {kTypeInteger, 9, 1}, 0},
      {"an index without a case stores 0", 13, 0, 10, {kTypeInteger, 9, 1}, 0},
  };
  for (const Case& c : cases) {
    if (c.variable == 1) {
      PlantU8(kStorage + 4, static_cast<uint8_t>(c.before));
    } else {
      PlantU32(kStorage, c.before);
    }
    EXPECT_TRUE(Run(c.index, {{kVariable, c.variable, 1}, c.value})) << c.what;
    const uint32_t after = c.variable == 1 ? ReadU8(kStorage + 4) : ReadU32(kStorage);
    EXPECT_EQ(after, c.after) << c.what;
  }
}

TEST_F(AssignmentTest, IncrementAndDecrementTakeNoValue) {
  PlantU32(kStorage, 7);
  EXPECT_TRUE(Run(10, {{kVariable, 0, 1}}));
  EXPECT_EQ(ReadU32(kStorage), 8u);
  EXPECT_TRUE(Run(11, {{kVariable, 0, 1}}));
  EXPECT_TRUE(Run(11, {{kVariable, 0, 1}}));
  EXPECT_EQ(ReadU32(kStorage), 6u);
  PlantFloat(kStorage + 0x40, 1.5f);
  EXPECT_TRUE(Run(10, {{kVariable, 4, 1}}));
  EXPECT_EQ(ReadFloat(kStorage + 0x40), 2.5f);
}

TEST_F(AssignmentTest, CompoundFormsOnVectors) {
  struct Case {
    const char* what;
    uint32_t index;
    uint32_t component;  // operator payload 14 to 16, 0 for none
    Node value;
    float x, y, z;
  };
  const Case cases[] = {
      {"y + 3", 6, 15, {kTypeInteger, 3, 1}, 1, 5, 3},
      {"+ 3 adds the filler vector", 6, 0, {kTypeInteger, 3, 1}, 1, 2, 3},
      {"x 2", 8, 0, {kTypeInteger, 2, 1}, 2, 4, 6},
      {"y x 2", 8, 15, {kTypeInteger, 2, 1}, 1, 4, 3},
      {"/ 2", 9, 0, {kTypeFloat, F(2.0f), 1}, 0.5f, 1, 1.5f},
      {"z / 2", 9, 16, {kTypeInteger, 2, 1}, 1, 2, 1.5f},
      {"set x to 9", 22, 0, {kTypeInteger, 9, 1}, 9, 2, 3},
      {"set z to 9.5", 24, 0, {kTypeFloat, F(9.5f), 1}, 1, 2, 9.5f},
      {"- 1 subtracts the filler vector", 7, 0, {kTypeInteger, 1, 1}, 1, 2, 3},
  };
  for (const Case& c : cases) {
    PlantVector(kStorage + 0x10, 1, 2, 3);
    std::vector<Node> args;
    if (c.component != 0) args.push_back({kOperator, c.component, 1});
    args.push_back({kVariable, 2, 1});
    args.push_back(c.value);
    EXPECT_TRUE(Run(c.index, args)) << c.what;
    ExpectVectorAt(kStorage + 0x10, c.x, c.y, c.z);
  }
  PlantVector(kStorage + 0x10, 1, 2, 3);
  EXPECT_TRUE(Run(10, {{kOperator, 16, 1}, {kVariable, 2, 1}}));  // z + the increment
  ExpectVectorAt(kStorage + 0x10, 1, 2, 4);
  EXPECT_TRUE(errors().empty());
}

TEST_F(AssignmentTest, ComponentAssignmentSetsOneComponent) {
  PlantVector(kStorage + 0x10, 1, 2, 3);
  EXPECT_TRUE(Run(12, {{kOperator, 14, 1}, {kVariable, 2, 1}, {kTypeInteger, 7, 1}}));
  ExpectVectorAt(kStorage + 0x10, 7, 2, 3);
}

TEST_F(AssignmentTest, IndexedAndListAssignmentsWriteArrayElements) {
  for (uint32_t i = 0; i < 4; ++i)
    PlantU32(kStorage + 0x28 + 4 * i, 0xEE);
  // [3][2] = 99: the operator node's children are the variable and the index.
  EXPECT_TRUE(
      Run(12, {{kOperator, 0, 1}, {kVariable, 3, 2}, {kTypeInteger, 2, 2}, {kTypeInteger, 99, 1}}));
  EXPECT_EQ(ReadU32(kStorage + 0x28 + 8), 99u);
  // [3][1] = 10, 11, 12: three values to elements 1, 2 and 3 and nothing else.
  EXPECT_TRUE(Run(28, {{kOperator, 0, 1},
                       {kVariable, 3, 2},
                       {kTypeFloat, F(1.9f), 2},
                       {kTypeInteger, 10, 1},
                       {kTypeInteger, 11, 1},
                       {kTypeInteger, 12, 1}}));
  EXPECT_EQ(ReadU32(kStorage + 0x28), 0xEEu);
  EXPECT_EQ(ReadU32(kStorage + 0x28 + 4), 10u);
  EXPECT_EQ(ReadU32(kStorage + 0x28 + 8), 11u);
  EXPECT_EQ(ReadU32(kStorage + 0x28 + 12), 12u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(AssignmentTest, QualifiedAssignmentWritesTheNamedObjectsVariable) {
  PlantU32(kStorage, 1);
  PlantU32(kOtherStorage, 2);
  EXPECT_TRUE(Run(6, {{kOperator, 13, 1},
                      {kTypeObject, kOtherObject, 2},
                      {kVariable, 0, 1},
                      {kTypeInteger, 40, 1}}));
  EXPECT_EQ(ReadU32(kOtherStorage), 42u);
  EXPECT_EQ(ReadU32(kStorage), 1u);
}

// A named object whose records lead into memory nothing is mapped at (its script slot, holder,
// variable block, model cell, model or storage): reading or storing its variable is a script
// error 76, nothing read or written, and the statement completes.
TEST_F(AssignmentTest, ANamedObjectWhoseLinksLeadIntoUnmappedMemoryIsAScriptError) {
  constexpr uint32_t kUnmapped = 0x10000000;
  constexpr uint32_t kOtherCell = 0x82963600;
  constexpr uint32_t kOtherModel = 0x82963700;
  PlantSlot(kFunctionTable, 8, 41, kMemberRead);
  struct Case {
    const char* what;
    uint32_t at;  // the link redirected to unmapped memory
  };
  const Case cases[] = {{"script slot", kOtherObject + 12},
                        {"holder", kOtherSlot},
                        {"variable block", kOtherHolder + 12},
                        {"model cell", kOtherBlock},
                        {"model", kOtherCell},
                        {"storage", kOtherBlock + 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The named object's chain with a model of its own, then the one link made wild.
    PlantU32(kOtherObject + 12, kOtherSlot);
    PlantU32(kOtherSlot, kOtherHolder);
    PlantU32(kOtherHolder + 12, kOtherBlock);
    PlantU32(kOtherBlock, kOtherCell);
    PlantU32(kOtherBlock + 8, kOtherStorage);
    PlantU32(kOtherCell, kOtherModel);
    PlantU32(kOtherModel + 4, kDescriptors);
    PlantU32(kOtherModel + 8, kStorageSize);
    PlantU8(kOtherModel + 12, 5);
    PlantU32(kOtherStorage, 55);
    PlantU32(c.at, kUnmapped);
    const size_t before = errors().size();
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, 41, 0);
    nodes.Add(kTypeObject, kOtherObject, 1);
    nodes.Add(kVariable, 0, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantValue(kValue, 0xAAAAAAAA, 0);
    EXPECT_EQ(Evaluate(kNodes), ScriptNodes::At(kNodes, 3));
    EXPECT_EQ(ValueWord(0), 0xAAAAAAAAu);  // nothing read
    EXPECT_TRUE(Run(12, {{kOperator, 13, 1},
                         {kTypeObject, kOtherObject, 2},
                         {kVariable, 0, 1},
                         {kTypeInteger, 9, 1}}));
    EXPECT_EQ(ReadU32(kOtherStorage), 55u);  // nothing stored
    EXPECT_EQ(std::vector<uint16_t>(errors().begin() + static_cast<std::ptrdiff_t>(before),
                                    errors().end()),
              (std::vector<uint16_t>{76, 76}));
  }
  // The same chain, every link readable: read and stored.
  PlantU32(kOtherBlock + 8, kOtherStorage);
  EXPECT_TRUE(Run(12, {{kOperator, 13, 1},
                       {kTypeObject, kOtherObject, 2},
                       {kVariable, 0, 1},
                       {kTypeInteger, 9, 1}}));
  EXPECT_EQ(ReadU32(kOtherStorage), 9u);
}

// A script lays out a self-consistent fake object in memory it may write (the owner's own
// variable storage): its descriptor names a handle whose +4 points back, its script slot, holder
// and variable block are readable, and the block's storage word is the procedure table's slot
// for procedure 100. A qualified store to its variable 0 is refused: nothing is written there.
// The same holds for a live object whose holder names a forged block, and for a live block whose
// storage word was redirected.
TEST_F(AssignmentTest, AForgedObjectBlockOrStorageIsRefusedAndNothingIsWritten) {
  constexpr uint32_t kTarget = 0x828398E8 + 800;  // procedure 100's handler word
  constexpr uint32_t kHandler = 0x82240100;
  constexpr uint32_t kFake = kStorage + 0x80;     // inside the owner's storage
  constexpr uint32_t kFakeDescriptor = kFake + 0x30;
  constexpr uint32_t kFakeHandle = kFake + 0x40;  // +4 back to the fake object
  constexpr uint32_t kFakeSlot = kFake + 0x50;
  constexpr uint32_t kFakeHolder = kFake + 0x58;
  constexpr uint32_t kFakeBlock = kFake + 0x70;
  auto plant_fake = [this] {
    PlantU32(kFake + 4, kFakeDescriptor);
    PlantU32(kFake + 12, kFakeSlot);
    PlantU32(kFakeDescriptor + 12, kFakeHandle);
    PlantU32(kFakeHandle, 2);
    PlantU32(kFakeHandle + 4, kFake);
    PlantU32(kFakeSlot, kFakeHolder);
    PlantU32(kFakeHolder + 12, kFakeBlock);
    PlantU32(kFakeBlock, kModelCell);
    PlantU32(kFakeBlock + 4, 0);
    PlantU32(kFakeBlock + 8, kTarget);
  };
  struct Case {
    const char* what;
    uint32_t object;              // the object the statement names
    std::function<void()> plant;  // what the script forged
  };
  const Case cases[] = {
      {"forged object", kFake, [] {}},
      {"live object, forged block", kOtherObject,
       [this] { PlantU32(kOtherHolder + 12, kFakeBlock); }},
      {"live block, storage redirected", kOtherObject,
       [this] { PlantU32(kOtherBlock + 8, kTarget); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plant_fake();
    PlantU32(kOtherHolder + 12, kOtherBlock);
    PlantU32(kOtherBlock + 8, kOtherStorage);
    c.plant();
    PlantU32(kTarget, kHandler);
    PlantU32(kOtherStorage, 55);
    const size_t before = errors().size();
    EXPECT_TRUE(Run(12, {{kOperator, 13, 1},
                         {kTypeObject, c.object, 2},
                         {kVariable, 0, 1},
                         {kTypeInteger, 0x12345678, 1}}));
    EXPECT_EQ(ReadU32(kTarget), kHandler);   // the handler word is untouched
    EXPECT_EQ(ReadU32(kOtherStorage), 55u);  // and so is every real variable
    const std::vector<uint16_t> raised(errors().begin() + static_cast<std::ptrdiff_t>(before),
                                       errors().end());
    EXPECT_FALSE(raised.empty());
    EXPECT_NE(std::find(raised.begin(), raised.end(), 76), raised.end());
  }
}

// Records the game released: an object whose components were destroyed, and the records made
// in a level's memory channel once the level gives the channel back. A script that lays the
// same chain out again at the same addresses (memory that is no longer the game's record) gets
// the script error and nothing is written; before the release the same store lands.
TEST_F(AssignmentTest, AReleasedObjectBlockOrStorageForgedAgainIsRefused) {
  using engine::objects::AddLiveRecord;
  using engine::objects::LiveKind;
  constexpr uint8_t kLevelChannel = 2;
  constexpr uint32_t kKinds = 0x82836CF8;  // the component kinds: 24 bytes, destroy at +0x0C
  const uint32_t destroy = NextDoubleAddress();
  RegisterDouble<void(uint32_t)>(destroy, [](uint32_t) {});
  for (const uint32_t kind : {1u, 3u})  // the descriptor and the script slot
    PlantU32(kKinds + 24 * kind + 0x0C, destroy);
  const auto made = [](uint8_t object_channel, uint8_t block_channel, uint8_t storage_channel) {
    return [=] {
      AddLiveRecord(LiveKind::kHandle, kOtherHandle, 128, object_channel);
      AddLiveRecord(LiveKind::kGameObject, kOtherObject, 44, object_channel);
      AddLiveRecord(LiveKind::kVariableBlock, kOtherBlock, 12, block_channel);
      AddLiveRecord(LiveKind::kStorageBlock, kOtherStorage, kStorageSize, storage_channel);
    };
  };
  const auto release_channel = [] { engine::objects::kRemoveTaggedListItems(kLevelChannel); };
  constexpr uint8_t kNone = engine::objects::kNoLiveChannel;
  struct Case {
    const char* what;
    std::function<void()> make;
    std::function<void()> release;
  };
  const Case cases[] = {
      {"an object whose components were destroyed", made(kNone, kNone, kNone),
       [] {
         engine::objects::kDestroyObjectComponents(
             vdk::GuestPtr<engine::objects::GameObject>(kOtherObject));
       }},
      {"an object and its variables of a released channel",
       made(kLevelChannel, kLevelChannel, kLevelChannel), release_channel},
      {"a kept object's variables of a released channel", made(kNone, kLevelChannel, kNone),
       release_channel},
      {"a kept object's storage of a released channel", made(kNone, kNone, kLevelChannel),
       release_channel},
  };
  const std::vector<Node> store = {{kOperator, 13, 1},
                                   {kTypeObject, kOtherObject, 2},
                                   {kVariable, 0, 1},
                                   {kTypeInteger, 0x12345678, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();  // in place of the fixture's records of the second object
    PlantU32(kOtherStorage, 55);
    const size_t before = errors().size();
    EXPECT_TRUE(Run(12, store));
    EXPECT_EQ(ReadU32(kOtherStorage), 0x12345678u);  // the live chain is written
    c.release();
    // The script's forgery: the released chain laid out again where it was.
    PlantU32(kOtherHandle, 2);
    PlantU32(kOtherHandle + 4, kOtherObject);
    PlantU32(kOtherObject + 4, kOtherDescriptor);
    PlantU32(kOtherDescriptor + 12, kOtherHandle);
    PlantU32(kOtherObject + 12, kOtherSlot);
    PlantU32(kOtherSlot, kOtherHolder);
    PlantU32(kOtherHolder + 12, kOtherBlock);
    PlantU32(kOtherBlock, kModelCell);
    PlantU32(kOtherBlock + 8, kOtherStorage);
    PlantU32(kOtherStorage, 55);
    EXPECT_TRUE(Run(12, store));
    EXPECT_EQ(ReadU32(kOtherStorage), 55u);  // nothing written
    const std::vector<uint16_t> raised(errors().begin() + static_cast<std::ptrdiff_t>(before),
                                       errors().end());
    EXPECT_NE(std::find(raised.begin(), raised.end(), 76), raised.end());
  }
}

TEST_F(AssignmentTest, FieldsAreWrittenThroughTheirValueKind) {
  PlantFieldKind(3, 1);
  EXPECT_TRUE(Run(12, {{kField, 3, 1}, {kTypeInteger, 5, 1}}));
  EXPECT_EQ(field_writes_, (std::vector<std::pair<uint32_t, uint32_t>>{{kOwner, 5}}));
  EXPECT_TRUE(Run(6, {{kField, 3, 1}, {kTypeInteger, 2, 1}}));  // the reader gives 40
  EXPECT_EQ(field_reads_, std::vector<uint32_t>{kOwner});
  EXPECT_EQ(field_writes_.back().second, 42u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(AssignmentTest, AFieldThatCannotBeWrittenIsAScriptErrorAndTheStatementCompletes) {
  PlantFieldKind(3, 0);
  EXPECT_TRUE(Run(12, {{kField, 3, 1}, {kTypeInteger, 5, 1}}));
  EXPECT_TRUE(Run(12, {{kField, 25, 1}, {kTypeInteger, 5, 1}}));  // no such value kind
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kFieldAccess, kFieldAccess}));
}

// Hostile left-hand sides: a variable the model does not describe, an element past the array.
TEST_F(AssignmentTest, TargetsOutsideTheModelAreScriptErrorsAndStoreNothing) {
  const std::vector<uint8_t> before = ReadBytes(kStorage, kStorageSize);
  EXPECT_TRUE(Run(12, {{kVariable, 200, 1}, {kTypeInteger, 5, 1}}));
  EXPECT_TRUE(
      Run(12, {{kOperator, 0, 1}, {kVariable, 3, 2}, {kTypeInteger, 9, 2}, {kTypeInteger, 5, 1}}));
  EXPECT_TRUE(Run(28, {{kOperator, 0, 1},
                       {kVariable, 3, 2},
                       {kTypeInteger, 3, 2},
                       {kTypeInteger, 1, 1},
                       {kTypeInteger, 2, 1}}));  // the second is past
  EXPECT_EQ(ReadU32(kStorage + 0x28 + 12), 1u);
  PlantU32(kStorage + 0x28 + 12, 0);
  EXPECT_EQ(ReadBytes(kStorage, kStorageSize), before);
  EXPECT_EQ(errors(), std::vector<uint16_t>(3, kBadVariable));
}

// A list assignment without arguments stores nothing and evaluates nothing after the call.
TEST_F(AssignmentTest, AListAssignmentWithoutArgumentsTouchesNothing) {
  int evaluated = 0;
  PlantFunction(300, [&](uint32_t, uint32_t first, uint32_t) {
    ++evaluated;
    return first;
  });
  const std::vector<uint8_t> before = ReadBytes(kStorage, kStorageSize);
  ScriptNodes nodes;
  nodes.Add(kTypeCallFunction, 28, 0);
  nodes.Add(kTypeCallFunction, 300, 0);  // the next statement
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes + 8);
  EXPECT_EQ(ValueType(), 20u);
  EXPECT_EQ(evaluated, 0);
  EXPECT_EQ(ReadBytes(kStorage, kStorageSize), before);
}

// A component form counts the variable as a value: the count reaches past the values, but the
// statement after the call is not evaluated as one.
TEST_F(AssignmentTest, AListAssignmentNeverEvaluatesPastItsCall) {
  int evaluated = 0;
  PlantFunction(300, [&](uint32_t, uint32_t first, uint32_t) {
    ++evaluated;
    return first;
  });
  for (uint32_t i = 0; i < 4; ++i)
    PlantU32(kStorage + 0x28 + 4 * i, 0);
  ScriptNodes nodes;
  nodes.Add(kTypeCallFunction, 28, 0);
  nodes.Add(kOperator, 14, 1);
  nodes.Add(kVariable, 3, 1);
  nodes.Add(kTypeInteger, 10, 1);
  nodes.Add(kTypeInteger, 11, 1);
  nodes.Add(kTypeCallFunction, 300, 0);  // the next statement
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes + 40);
  EXPECT_EQ(evaluated, 0);
  EXPECT_EQ(ReadU32(kStorage + 0x28), 10u);
  EXPECT_EQ(ReadU32(kStorage + 0x28 + 4), 11u);
  EXPECT_EQ(ReadU32(kStorage + 0x28 + 8), 0u);
}

// A statement list of assignments with nested operators, run as the interpreter runs a rule.
TEST_F(AssignmentTest, AStatementListOfAssignmentsAndOperators) {
  PlantSlot(kFunctionTable, 8, 0, 0x82266838);   // add
  PlantSlot(kFunctionTable, 8, 2, 0x82266838);   // multiply
  PlantSlot(kFunctionTable, 8, 20, 0x82266B00);  // vector times number
  PlantSlot(kFunctionTable, 8, 12, kAssignment);
  PlantVector(kScratch, 1, 2, 3);
  PlantU32(kStorage, 4);
  ScriptNodes nodes;
  nodes.Add(kTypeCallFunction, 12, 0);  // v0 = (v0 + 3) x 2
  nodes.Add(kVariable, 0, 1);
  nodes.Add(kTypeCallFunction, 2, 1);
  nodes.Add(kTypeCallFunction, 0, 2);
  nodes.Add(kVariable, 0, 3);
  nodes.Add(kTypeInteger, 3, 3);
  nodes.Add(kTypeInteger, 2, 2);
  nodes.Add(kTypeCallFunction, 12, 0);  // v4 = v0 x 0.25
  nodes.Add(kVariable, 4, 1);
  nodes.Add(kTypeCallFunction, 2, 1);
  nodes.Add(kVariable, 0, 2);
  nodes.Add(kTypeFloat, F(0.25f), 2);
  nodes.Add(kTypeCallFunction, 12, 0);  // v2 = (1, 2, 3) x v4
  nodes.Add(kVariable, 2, 1);
  nodes.Add(kTypeCallFunction, 20, 1);
  nodes.Add(kTypeVectorConstant, kScratch, 2);
  nodes.Add(kVariable, 4, 2);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(tavo::script::interpreter::kRunStatementList(kOwner, kNodes, kValue),
            ScriptNodes::At(kNodes, nodes.size() - 1));
  EXPECT_EQ(ReadU32(kStorage), 14u);
  EXPECT_EQ(ReadFloat(kStorage + 0x40), 3.5f);
  ExpectVectorAt(kStorage + 0x10, 3.5f, 7.0f, 10.5f);
  EXPECT_EQ(ValueType(), 20u);
  EXPECT_EQ(ValueWord(0), 0x10u);  // the list ended at its end node
  EXPECT_TRUE(errors().empty());
}

// ---- Access expressions

TEST_F(AssignmentTest, IndexedReadsUseTheIndexsLowByte) {
  for (uint32_t i = 0; i < 4; ++i)
    PlantU32(kStorage + 0x28 + 4 * i, 100 + i);
  PlantSlot(kFunctionTable, 8, 40, kIndexedRead);
  struct Case {
    Node index;
    uint32_t word;
  };
  const Case cases[] = {{{kTypeInteger, 3, 1}, 103},
                        {{kTypeInteger, 0x102, 1}, 102},
                        {{kTypeFloat, F(3.0f), 1}, 100}};  // 0x40400000: low byte 0
  for (const Case& c : cases) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, 40, 0);
    nodes.Add(kVariable, 3, 1);
    nodes.Add(c.index.type, c.index.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 24);
    EXPECT_EQ(ValueWord(0), c.word);
    EXPECT_EQ(ValueType(), 6u);
  }
}

TEST_F(AssignmentTest, IndexedReadOfANamedObject) {
  PlantU32(kOtherStorage + 0x20, 5);
  PlantU8(kOtherStorage + 0x24, 4);
  PlantU32(kOtherStorage + 0x28 + 4, 77);
  PlantSlot(kFunctionTable, 8, 40, kIndexedRead);
  ScriptNodes nodes;
  nodes.Add(kTypeCallFunction, 40, 0);
  nodes.Add(kOperator, 13, 1);
  nodes.Add(kTypeObject, kOtherObject, 2);
  nodes.Add(kVariable, 3, 1);
  nodes.Add(kTypeInteger, 1, 1);
  nodes.Add(kTypeEnd, 0, 0);
  PlantScript(kNodes, nodes);
  EXPECT_EQ(Evaluate(kNodes), kNodes + 40);
  EXPECT_EQ(ValueWord(0), 77u);
}

TEST_F(AssignmentTest, MemberReadsOfANamedObject) {
  PlantSlot(kFunctionTable, 8, 41, kMemberRead);
  PlantU32(kOtherStorage, 55);
  PlantFieldKind(4, 1);
  struct Case {
    Node member;
    uint32_t next_index;  // the node answered
    uint32_t word;
  };
  const Case cases[] = {{{kVariable, 0, 1}, 3, 55},
                        {{kField, 4, 1}, 3, 40},
                        {{kTypeInteger, 9, 1}, 2, 0xAAAAAAAA}};  // left untouched
  for (const Case& c : cases) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, 41, 0);
    nodes.Add(kTypeObject, kOtherObject, 1);
    nodes.Add(c.member.type, c.member.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    PlantValue(kValue, 0xAAAAAAAA, 0);
    EXPECT_EQ(Evaluate(kNodes), ScriptNodes::At(kNodes, c.next_index));
    EXPECT_EQ(ValueWord(0), c.word);
  }
  EXPECT_EQ(field_reads_, std::vector<uint32_t>{kOtherHandle});
}

TEST_F(AssignmentTest, ObjectCallLeavesTheNamedObjectAsThePendingTarget) {
  PlantSlot(kFunctionTable, 8, 42, kObjectCall);
  std::vector<uint32_t> pending;
  PlantFunction(43, [&](uint32_t, uint32_t first, uint32_t result) {
    pending.push_back(ReadU32(kPendingTargetWord));
    PlantValue(result, 8, 6);
    return first;
  });
  for (const uint32_t object : {kOtherObject, kObject}) {
    PlantU32(kPendingTargetWord, 0);
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, 42, 0);
    nodes.Add(kTypeObject, object, 1);
    nodes.Add(kTypeCallFunction, 43, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 24);
    EXPECT_EQ(ValueWord(0), 8u);
  }
  EXPECT_EQ(pending, (std::vector<uint32_t>{kOtherHandle, 0}));  // the owner leaves none
}

TEST_F(AssignmentTest, ObjectOfOperandGivesTheGameObject) {
  PlantSlot(kFunctionTable, 8, 44, kObjectOf);
  for (const uint32_t kind : {2u, 1u}) {
    PlantU32(kOtherHandle, kind);
    ScriptNodes nodes;
    nodes.Add(kTypeCallFunction, 44, 0);
    nodes.Add(kTypeInteger, 1, 1);
    nodes.Add(kTypeObject, kOtherObject, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kNodes), kNodes + 24);
    EXPECT_EQ(ValueType(), 11u);
    EXPECT_EQ(ValueWord(0), kind == 2 ? kOtherObject : 0u);
  }
}

}  // namespace
}  // namespace tavo::test::script
