// Object variables: the storage size of each variable type, the type table's read and write
// handlers reached through a planted variable type table, loads and stores by number through a
// handle, and the checks that keep a variable number, type, offset or array index from reaching
// past the object's storage.
#include <bit>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script_interpreter_variables_fixture.h"

namespace tavo::test::script {
namespace {

namespace interp = tavo::script::interpreter;

using VariablesTest = ScriptVariablesTest;

TEST_F(VariablesTest, TypeSizesFollowTheTypeAndTheElementCount) {
  struct Case {
    uint32_t type, count, size;
  };
  const Case cases[] = {{0, 0, 1},   {2, 9, 1},       {3, 0, 2},  {4, 0, 2},
                        {5, 0, 4},   {7, 0, 4},       {8, 0, 12}, {9, 0, 8},
                        {10, 0, 4},  {23, 0, 4},      {24, 0, 8}, {26, 3, 44},
                        {25, 3, 20}, {34, 0x105, 28}, {35, 5, 0}, {200, 1, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(interp::kGetVariableTypeSize(c.type, c.count), c.size) << c.type << " " << c.count;
  }
  EXPECT_EQ(interp::kVariableTypeCount(), 35u);
}

TEST_F(VariablesTest, HandlerLookupsReadTheTypeTableAndStopAtItsEnd) {
  EXPECT_EQ(interp::kGetVariableLoadHandler(6), 0x82267F60u);
  EXPECT_EQ(interp::kGetVariableStoreHandler(6), 0x822682F8u);
  EXPECT_EQ(interp::kGetVariableLoadHandler(35), 0u);
  EXPECT_EQ(interp::kGetVariableStoreHandler(0xFFFFFFFF), 0u);
}

// Integer reads: the stored bytes widened as the type says, type 6, result 1.
TEST_F(VariablesTest, IntegerReadsWidenTheStoredBytes) {
  struct Case {
    uint32_t type;
    uint32_t stored;  // planted big-endian at the variable's start, as wide as the type
    uint32_t width;
    uint32_t word;
  };
  const Case cases[] = {
      {0, 0xFE, 1, 0xFFFFFFFE},      {2, 0x80, 1, 0xFFFFFF80}, {1, 0xFE, 1, 0xFE},
      {3, 0x8001, 2, 0xFFFF8001},    {4, 0x8001, 2, 0x8001},   {5, 0xDEADBEEF, 4, 0xDEADBEEF},
      {7, 0x12345678, 4, 0x12345678}};
  for (const Case& c : cases) {
    Describe(0, 0x10, c.type);
    if (c.width == 1) PlantU8(kStorage + 0x10, static_cast<uint8_t>(c.stored));
    if (c.width == 2) PlantU16(kStorage + 0x10, static_cast<uint16_t>(c.stored));
    if (c.width == 4) PlantU32(kStorage + 0x10, c.stored);
    PlantValue(kValue, 0, 0, 0x111, 0x222);
    EXPECT_EQ(Load(0), 1u) << c.type;
    EXPECT_EQ(ValueWord(0), c.word) << c.type;
    EXPECT_EQ(ValueType(), 6u) << c.type;
    EXPECT_EQ(ValueWord(1), 0x111u) << c.type;  // untouched
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(VariablesTest, FloatVectorListAndReferenceReads) {
  Describe(0, 0x00, 6);
  Describe(1, 0x04, 8);
  Describe(2, 0x10, 9);
  Describe(3, 0x18, 11);
  Describe(4, 0x1C, 12);
  Describe(5, 0x20, 13);
  Describe(6, 0x24, 14);
  PlantFloat(kStorage, 2.5f);
  PlantFloat(kStorage + 4, 1.0f);
  PlantFloat(kStorage + 8, -2.0f);
  PlantFloat(kStorage + 12, 3.0f);

  EXPECT_EQ(Load(0), 1u);
  EXPECT_EQ(ValueFloat(0), 2.5f);
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(Load(1), 1u);
  EXPECT_EQ(ValueFloat(0), 1.0f);
  EXPECT_EQ(ValueFloat(1), -2.0f);
  EXPECT_EQ(ValueFloat(2), 3.0f);
  EXPECT_EQ(ValueType(), 21u);
  EXPECT_EQ(Load(2), 1u);  // the list is the storage itself
  EXPECT_EQ(ValueWord(0), kStorage + 0x10);
  EXPECT_EQ(ValueType(), 12u);

  PlantU32(kStorage + 0x18, 0xFFFFFFFF);  // unset text id
  EXPECT_EQ(Load(3), 0u);
  EXPECT_EQ(ValueWord(0), 0xFFFFFFFFu);
  EXPECT_EQ(ValueType(), 36u);
  PlantU32(kStorage + 0x18, 7);
  EXPECT_EQ(Load(3), 1u);

  for (const uint32_t pointer : {0u, 0xCDCDCDCDu, 0x82000000u}) {
    PlantU32(kStorage + 0x1C, pointer);
    EXPECT_EQ(Load(4), pointer == 0x82000000u ? 1u : 0u) << pointer;
    EXPECT_EQ(ValueWord(0), pointer);
    EXPECT_EQ(ValueType(), 38u);
  }
  PlantU32(kStorage + 0x20, 0);
  EXPECT_EQ(Load(5), 0u);  // reference 25 tests its word
  EXPECT_EQ(ValueType(), 25u);
  PlantU32(kStorage + 0x24, 0);
  EXPECT_EQ(Load(6), 1u);  // reference 44 does not
  EXPECT_EQ(ValueType(), 44u);
  EXPECT_TRUE(errors().empty());
}

TEST_F(VariablesTest, ObjectReadsGiveTheHandlesGameObject) {
  Describe(0, 0, 10);
  PlantU32(kOtherHandle, 2);
  PlantU32(kOtherHandle + 4, kOtherObject);

  PlantU32(kStorage, 0);  // no handle: object 0, result 0
  EXPECT_EQ(Load(0), 0u);
  EXPECT_EQ(ValueWord(0), 0u);
  EXPECT_EQ(ValueType(), 11u);
  PlantU32(kStorage, kOtherHandle);
  EXPECT_EQ(Load(0), 1u);
  EXPECT_EQ(ValueWord(0), kOtherObject);
  PlantU32(kOtherHandle, 1);  // not a game object's handle: object 0, result 1
  EXPECT_EQ(Load(0), 1u);
  EXPECT_EQ(ValueWord(0), 0u);
}

TEST_F(VariablesTest, ObjectWritesStoreTheObjectsHandle) {
  Describe(0, 0, 10);
  PlantU32(kOtherObject + 4, kOtherDescriptor);
  PlantU32(kOtherDescriptor + 12, kOtherHandle);
  PlantU32(kOtherHandle + 4, kOtherObject);  // the handle names its object again
  LiveObject(kOtherHandle, kOtherObject);
  PlantValue(kValue, kOtherObject, 11);
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadU32(kStorage), kOtherHandle);
  PlantU32(kOtherObject + 4, 0);  // no descriptor
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadU32(kStorage), 0u);
  PlantValue(kValue, 0, 11);
  PlantU32(kStorage, 0x1234);
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadU32(kStorage), 0u);
}

TEST_F(VariablesTest, IntegerWritesConvertAFloatInPlace) {
  Describe(0, 0x00, 0);
  Describe(1, 0x04, 3);
  Describe(2, 0x08, 5);
  PlantU32(kStorage, 0xAAAAAAAA);
  PlantValue(kValue, std::bit_cast<uint32_t>(2.75f), 8);
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadU8(kStorage), 2u);
  EXPECT_EQ(ReadU8(kStorage + 1), 0xAAu);  // one byte only
  EXPECT_EQ(ValueWord(0), 2u);             // the caller's value was converted
  EXPECT_EQ(ValueType(), 6u);

  PlantValue(kValue, 0x12345678, 6);
  EXPECT_EQ(Store(1), 1u);
  EXPECT_EQ(ReadU16(kStorage + 4), 0x5678u);
  PlantValue(kValue, std::bit_cast<uint32_t>(-7.5f), 8);
  EXPECT_EQ(Store(2), 1u);
  EXPECT_EQ(ReadU32(kStorage + 8), static_cast<uint32_t>(-7));
}

TEST_F(VariablesTest, FloatWritesConvertIntegersAndKeepFloats) {
  Describe(0, 0, 6);
  PlantValue(kValue, 3, 6);
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadFloat(kStorage), 3.0f);
  PlantValue(kValue, static_cast<uint32_t>(-16777217), 6);  // nearest single
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadFloat(kStorage), -16777216.0f);
  PlantValue(kValue, std::bit_cast<uint32_t>(3.5f), 8);
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadFloat(kStorage), 3.5f);
}

TEST_F(VariablesTest, WordVectorAndReferenceWrites) {
  Describe(0, 0x00, 11);
  Describe(1, 0x04, 8);
  Describe(2, 0x10, 13);
  PlantValue(kValue, std::bit_cast<uint32_t>(1.5f), 8, 0x40000000, 0xC0000000);
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadU32(kStorage), std::bit_cast<uint32_t>(1.5f));  // no conversion
  EXPECT_EQ(ValueType(), 8u);
  EXPECT_EQ(Store(1), 1u);
  EXPECT_EQ(ReadU32(kStorage + 4), std::bit_cast<uint32_t>(1.5f));
  EXPECT_EQ(ReadU32(kStorage + 8), 0x40000000u);
  EXPECT_EQ(ReadU32(kStorage + 12), 0xC0000000u);
  PlantValue(kValue, 0, 25);
  EXPECT_EQ(Store(2), 0u);  // a reference write answers whether the word is set
  PlantValue(kValue, 9, 25);
  EXPECT_EQ(Store(2), 1u);
  EXPECT_EQ(ReadU32(kStorage + 0x10), 9u);
}

TEST_F(VariablesTest, ListWritesCopyAsManyItemsAsTheDestinationHolds) {
  Describe(0, 0x00, 9);
  PlantU8(kStorage + 0, 1);  // destination: count 1, capacity 3, items at kItems
  PlantU8(kStorage + 1, 3);
  PlantU32(kStorage + 4, kItems);
  PlantU32(kItems + 12, 0xEEEEEEEE);
  constexpr uint32_t kSource = 0x82962100;
  constexpr uint32_t kSourceItems = 0x82962200;
  PlantU8(kSource, 5);
  PlantU8(kSource + 1, 8);
  PlantU32(kSource + 4, kSourceItems);
  for (uint32_t i = 0; i < 5; ++i)
    PlantU32(kSourceItems + 4 * i, 100 + i);
  PlantValue(kValue, kSource, 12);
  EXPECT_EQ(Store(0), 1u);
  EXPECT_EQ(ReadU8(kStorage), 3u);
  EXPECT_EQ(ReadU8(kStorage + 1), 3u);
  EXPECT_EQ(ReadU32(kStorage + 4), kItems);
  EXPECT_EQ(ReadU32(kItems), 100u);
  EXPECT_EQ(ReadU32(kItems + 8), 102u);
  EXPECT_EQ(ReadU32(kItems + 12), 0xEEEEEEEEu);  // past the capacity: untouched
  EXPECT_TRUE(errors().empty());
}

TEST_F(VariablesTest, ArrayElementsUseTheElementTypesHandlers) {
  Describe(0, 0x00, 26);  // three vectors
  PlantU32(kStorage, 8);
  PlantU8(kStorage + 4, 3);
  PlantFloat(kStorage + 32, 7.0f);  // element 2: array + 8 + 2 x 12
  PlantFloat(kStorage + 36, 8.0f);
  PlantFloat(kStorage + 40, 9.0f);
  EXPECT_EQ(Load(0, 2), 1u);
  EXPECT_EQ(ValueFloat(0), 7.0f);
  EXPECT_EQ(ValueFloat(2), 9.0f);
  EXPECT_EQ(ValueType(), 21u);

  Describe(1, 0x40, 24);  // four words
  PlantU32(kStorage + 0x40, 5);
  PlantU8(kStorage + 0x44, 4);
  PlantValue(kValue, 0x0BADF00D, 6);
  EXPECT_EQ(Store(1, 0x103), 1u);  // the element index's low byte
  EXPECT_EQ(ReadU32(kStorage + 0x48 + 12), 0x0BADF00Du);
  EXPECT_TRUE(errors().empty());
}

// Faults a model from a mod can hold: reported, nothing read or written, result 0.
TEST_F(VariablesTest, AccessesOutsideTheModelAreScriptErrors) {
  Describe(0, 0x00, 5);
  Describe(1, 0xFE, 5);        // storage past the block
  Describe(2, 0x10, 40);       // no such type
  Describe(3, 0x20, 24);       // an array of 2 words
  Describe(4, 0xF0, 26);       // 2 vectors would end past the block
  Describe(5, 0x60, 24);       // elements of type 9 (lists)
  Describe(6, 0xFFFFFFF0, 5);  // an offset that wraps
  PlantU32(kStorage + 0x20, 5);
  PlantU8(kStorage + 0x24, 2);
  PlantU32(kStorage + 0xF0, 8);
  PlantU8(kStorage + 0xF4, 2);
  PlantU32(kStorage + 0x60, 9);
  PlantU8(kStorage + 0x64, 1);
  const std::vector<uint8_t> before = ReadBytes(kStorage, kStorageSize);
  struct Case {
    uint32_t number, element;
  };
  const Case cases[] = {{7, 0}, {255, 0}, {1, 0}, {2, 0}, {3, 2}, {3, 255}, {4, 0}, {5, 0}, {6, 0}};
  for (const Case& c : cases) {
    PlantValue(kValue, 0x5A5A5A5A, 6);
    EXPECT_EQ(Load(c.number, c.element), 0u) << c.number;
    EXPECT_EQ(ValueWord(0), 0x5A5A5A5Au) << c.number;
    EXPECT_EQ(Store(c.number, c.element), 0u) << c.number;
  }
  EXPECT_EQ(ReadBytes(kStorage, kStorageSize), before);
  EXPECT_EQ(errors(), std::vector<uint16_t>(2 * std::size(cases), kBadVariable));
}

TEST_F(VariablesTest, MissingHolderRecordsAreScriptErrors) {
  Describe(0, 0, 5);
  EXPECT_EQ(interp::kLoadHandleVariable(0, 0, 0, kValue), 0u);  // no handle
  PlantU32(kModelCell, 0);                                      // no model
  EXPECT_EQ(Load(0), 0u);
  PlantU32(kHolder + 12, 0);  // no variable block
  EXPECT_EQ(Load(0), 0u);
  PlantU32(kHolderCell, 0);  // no holder
  EXPECT_EQ(Load(0), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>(4, kBadVariable));
}

TEST_F(VariablesTest, ListWriteFromAValueThatIsNoListIsAScriptError) {
  Describe(0, 0, 9);
  PlantU8(kStorage, 0);
  PlantU8(kStorage + 1, 4);
  PlantU32(kStorage + 4, kItems);
  PlantValue(kValue, 0x12345678, 6);
  EXPECT_EQ(Store(0), 0u);
  EXPECT_EQ(ReadU8(kStorage), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kBadVariable});
}

TEST_F(VariablesTest, ReadVariableStorageUsesTheTypesReaderAndRefusesUnknownTypes) {
  PlantU32(kStorage, 0xFFFFFF85);
  EXPECT_EQ(interp::kReadVariableStorage(kStorage + 3, 0, 0, kValue), 1u);
  EXPECT_EQ(ValueWord(0), static_cast<uint32_t>(-123));
  EXPECT_EQ(interp::kReadVariableStorage(kStorage, 0, 35, kValue), 0u);
  EXPECT_EQ(errors(), std::vector<uint16_t>{kBadVariable});
}

TEST_F(VariablesTest, LoadObjectVariableTakesTheHolderDirectly) {
  Describe(3, 0x08, 5);
  PlantU32(kStorage + 8, 42);
  EXPECT_EQ(interp::kLoadObjectVariable(0x103, 0, kHolder, kValue), 1u);  // low byte: 3
  EXPECT_EQ(ValueWord(0), 42u);
  PlantValue(kValue, 43, 6);
  EXPECT_EQ(interp::kStoreObjectVariable(3, 0, kHolder, kValue), 1u);
  EXPECT_EQ(ReadU32(kStorage + 8), 43u);
}

// A reference to a position record, a graph or a scene node is stored only when it is 0 or names a
// live record of its kind: a forged word (a live record of another kind, the inside of a live
// record, an image constant, a handler slot of the type table, memory never committed) is script
// error 76 and leaves the storage as it was, in a one-word variable and in an array element alike.
TEST_F(VariablesTest, ReferencesAreStoredOnlyWhenTheyNameALiveRecordOfTheirKind) {
  using engine::objects::LiveKind;
  constexpr uint32_t kPosition = 0x82964000;
  constexpr uint32_t kGraph = 0x82964100;
  constexpr uint32_t kNode = 0x82964200;
  constexpr uint32_t kUncommitted = 0x7FFF0000;
  constexpr uint32_t kUnchanged = 0x5EED5EED;
  engine::objects::AddLiveRecord(LiveKind::kRecord, kPosition, 20);
  engine::objects::AddLiveRecord(LiveKind::kList, kGraph, 12);
  engine::objects::AddLiveRecord(LiveKind::kHandle, kNode, 128);
  struct Reference {
    uint32_t type;
    uint32_t live;
  };
  const Reference references[] = {{19, kPosition}, {20, kGraph}, {22, kNode}};
  size_t refused = 0;
  for (const Reference& r : references) {
    SCOPED_TRACE(r.type);
    PlantU32(kTypeTable + 12 * r.type + 4, 0x82268198);  // word reader
    PlantU32(kTypeTable + 12 * r.type + 8, 0x82268390);  // word writer
    Describe(0, 0x00, r.type);
    Describe(1, 0x10, 24);  // an array of two elements of the type
    PlantU32(kStorage + 0x10, r.type);
    PlantU8(kStorage + 0x14, 2);
    std::vector<uint32_t> forged = {kObject, r.live + 4, 0x82005388,
                                    kTypeTable + 12 * r.type + 8, kUncommitted};
    for (const Reference& other : references) {
      if (other.live != r.live) forged.push_back(other.live);
    }
    for (const uint32_t word : forged) {
      SCOPED_TRACE(word);
      PlantU32(kStorage, kUnchanged);
      PlantU32(kStorage + 0x1C, kUnchanged);
      PlantValue(kValue, word, 6);
      EXPECT_EQ(Store(0), 0u);
      EXPECT_EQ(Store(1, 1), 0u);
      EXPECT_EQ(ReadU32(kStorage), kUnchanged);
      EXPECT_EQ(ReadU32(kStorage + 0x1C), kUnchanged);
      refused += 2;
    }
    for (const uint32_t word : {r.live, 0u}) {
      PlantValue(kValue, word, 6);
      EXPECT_EQ(Store(0), 1u);
      EXPECT_EQ(Store(1, 1), 1u);
      EXPECT_EQ(ReadU32(kStorage), word);
      EXPECT_EQ(ReadU32(kStorage + 0x1C), word);
    }
  }
  EXPECT_EQ(errors(), std::vector<uint16_t>(refused, 76));
}

}  // namespace
}  // namespace tavo::test::script
