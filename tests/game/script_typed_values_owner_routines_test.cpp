// The owner-routine built-ins, run from assembled nodes through the procedure table. Routine table
// of an object: game object +12 script block, its +0 the script record I; I +12 the variable
// block (+0 the model cell, +8 the live values b); the model: +4 the 16-byte entries (+0 offset
// from b, +4 kind), +12 the count byte. Routine list: (I +0) +12 = L, L +0 the 8-byte elements,
// L +4 their count byte. CallScriptRoutine 0x822654E0 and StartUiElementRoutines 0x82225B48 are
// doubles; MakeRoutineValue 0x822680B0 is the interpreter's.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::IntArg;
using tavo::test::script::kHolder;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kTypeObject;
using tavo::test::script::kTypeOperator;
using tavo::test::script::kTypeVariable;
using tavo::test::script::N;
using tavo::test::script::ObjectArg;
using Log = tavo::test::script::CallLog;

constexpr uint32_t kCallRoutine = 0x8224EDF8;
constexpr uint32_t kRoutinePage = 0x8224FC30;
constexpr uint32_t kScriptModel = 0x82966000;
constexpr uint32_t kRoutineList = 0x82966100;
constexpr uint32_t kListElements = 0x82966200;
constexpr uint32_t kBlock = 0x82966300;
constexpr uint32_t kModelCell = 0x82966400;
constexpr uint32_t kModel = 0x82966500;
constexpr uint32_t kEntries = 0x82966600;
constexpr uint32_t kStorage = 0x82967000;
constexpr uint32_t kContinue = 0x82900100;

// A second object with a one-entry table.
constexpr uint32_t kObject2 = 0x82968000;
constexpr uint32_t kNode2 = 0x82968100;
constexpr uint32_t kDescriptor2 = 0x82968200;
constexpr uint32_t kCell2 = 0x82968300;
constexpr uint32_t kHolder2 = 0x82968400;
constexpr uint32_t kBlock2 = 0x82968500;
constexpr uint32_t kModelCell2 = 0x82968600;
constexpr uint32_t kModel2 = 0x82968700;
constexpr uint32_t kEntries2 = 0x82968800;
constexpr uint32_t kStorage2 = 0x82969000;

class OwnerRoutinesTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(kHolder + 0, kScriptModel);
    PlantU32(kScriptModel + 12, kRoutineList);
    PlantU32(kRoutineList + 0, kListElements);
    PlantU8(kRoutineList + 4, 2);
    PlantU32(kHolder + 12, kBlock);
    PlantU32(kBlock + 0, kModelCell);
    PlantU32(kBlock + 8, kStorage);
    PlantU32(kModelCell, kModel);
    PlantU32(kModel + 4, kEntries);
    PlantU8(kModel + 12, 3);
    PlantEntry(kEntries, 0, 0x10, 10);
    PlantEntry(kEntries, 1, 0x20, 9);
    PlantEntry(kEntries, 2, 0x30, 10);
    PlantEntry(kEntries, 3, 0x40, 10);  // past the count
    PlantU32(kStorage + 0x10, kListElements + 8);   // element 1: the owner's
    PlantU32(kStorage + 0x20, kListElements);       // kind 9
    PlantU32(kStorage + 0x30, kListElements + 16);  // element 2: past the list's count
    PlantU32(kStorage + 0x40, kListElements);       // an entry past the table

    PlantU32(kObject + 4, 0x82965000);
    PlantU32(0x82965000 + 12, kOwner);
    PlantU32(kObject2 + 4, kDescriptor2);
    PlantU32(kDescriptor2 + 12, kNode2);
    PlantU32(kNode2 + 4, kObject2);
    PlantU32(kObject2 + 12, kCell2);
    PlantU32(kCell2, kHolder2);
    PlantU32(kHolder2 + 12, kBlock2);
    PlantU32(kBlock2 + 0, kModelCell2);
    PlantU32(kBlock2 + 8, kStorage2);
    PlantU32(kModelCell2, kModel2);
    PlantU32(kModel2 + 4, kEntries2);
    PlantU8(kModel2 + 12, 1);
    PlantEntry(kEntries2, 0, 0x8, 10);
    LiveObject(kNode2, kObject2);

    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822654E0, [this](uint32_t owner, uint32_t call, uint32_t value, uint32_t routine) {
          Add("call " + N(owner) + " " + N(call) + " " + N(ReadU32(value)) + " " +
              N(ReadU32(value + 12)) + " " + N(routine));
          return kContinue;
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x82225B48, [this](uint32_t e, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
          Add("page " + N(e) + " " + N(a) + " " + N(b) + " " + N(c) + " " + N(d));
        });
  }
  void PlantEntry(uint32_t table, uint32_t n, uint32_t offset, uint32_t kind) {
    PlantU32(table + 16 * n, offset);
    PlantU32(table + 16 * n + 4, kind);
  }
};

TEST_F(OwnerRoutinesTest, CallsOnlyAnOwnRoutineOfKind10) {
  struct Case {
    uint8_t type;
    uint32_t payload;
    uint32_t returned;
    bool called;
  };
  const uint32_t a = AfterArgs(0);
  const std::vector<Case> cases = {
      {kTypeObject, 0, a + 8, false},      // another node type: one node skipped
      {kTypeVariable, 1, a + 16, false},   // kind 9
      {kTypeVariable, 0, kContinue, true},  // kind 10, element 1 of the list
      {kTypeVariable, 0x100, kContinue, true},  // the low byte numbers the routine
      {kTypeVariable, 2, a + 16, false},   // past the list's count
      {kTypeVariable, 3, a + 16, false},   // past the routine table: no routine
      {kTypeVariable, 200, a + 16, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    log_.clear();
    EXPECT_EQ(CallProcedure(1, kCallRoutine, {{c.type, c.payload}, IntArg(0)}), c.returned);
    if (c.called) {
      EXPECT_EQ(log_, (Log{"call " + N(kOwner) + " " + N(a) + " " + N(kListElements + 8) + " 34 " +
                           N(kStorage + 0x10)}));
    } else {
      EXPECT_TRUE(log_.empty());
    }
  }
  EXPECT_TRUE(errors().empty());
}

TEST_F(OwnerRoutinesTest, PageRoutinesOfTheOwnerOrOfAPrefixedObject) {
  // Element 4; the owner's routine 0, the second object's routine 0, the owner's entry 3 (past
  // its table: no routine) and the owner's routine 1 (no kind check).
  EXPECT_EQ(CallProcedure(1, kRoutinePage,
                          {IntArg(4), {kTypeVariable, 0}, {kTypeOperator, 0}, ObjectArg(kObject2),
                           {kTypeVariable, 0}, {kTypeVariable, 3}, {kTypeVariable, 1}}),
            AfterArgs(7));
  EXPECT_EQ(log_, (Log{"page 4 " + N(kStorage + 0x10) + " " + N(kStorage2 + 0x8) + " 0 " +
                       N(kStorage + 0x20)}));
  EXPECT_TRUE(errors().empty());
}

}  // namespace
