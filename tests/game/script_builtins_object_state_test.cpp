// The object state procedures, run from assembled nodes through the image's procedure table, with
// doubles for the object layer's and the renderer's entries. Records at literal offsets:
//   handle: +0 type word, +4 game object, +36 global transform; game object: +0 model record
//   (+0x94 point array, +0x98 point count), +4 state record (+12 the handle), +12 the
//   script-side record (+4 pointer word, +8 byte; its +0 is the variable holder), +20 the order
//   record; holder: +12 variable block (+0 model cell, +8 storage); variable model: +8 storage
//   size. Focus: 0x82C0682C the focus record F; F +4 a record whose +16 is the history Y; Y +4
//   the focus block (+104 its owner), +0x78 eight zero vectors, +0xD8 eight positions, +0x138
//   eight weights.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"

namespace {

using tavo::test::script::BuiltinCallTest;
using tavo::test::script::FloatArg;
using tavo::test::script::IntArg;
using tavo::test::script::kHolder;
using tavo::test::script::kHolderCell;
using tavo::test::script::kObject;
using tavo::test::script::kOwner;
using tavo::test::script::kPendingTargetWord;
using tavo::test::script::ObjectArg;

// One handler can serve several indices and picks its action by the index, so CallProcedure takes
// both. kTargetRecordFields, for example, acts differently for 104, 105, 107 and 262.
constexpr uint32_t kLinkObjectToTarget = 0x822433A0;
constexpr uint32_t kRefreshGeometryOf = 0x82243350;
constexpr uint32_t kMarkKindA = 0x82243690;
constexpr uint32_t kMarkKindB = 0x822436E0;
constexpr uint32_t kTargetRecordFields = 0x822440D0;
constexpr uint32_t kResetFocusHistory = 0x82244918;
constexpr uint32_t kModelPointFlags = 0x82245180;
constexpr uint32_t kStoreWordAt = 0x82243430;

constexpr uint32_t kState = 0x82960000;
constexpr uint32_t kModel = 0x82960100;
constexpr uint32_t kPoints = 0x82960200;
constexpr uint32_t kModeRecord = 0x82961000;
constexpr uint32_t kGlobal = 0x82961100;
// Two full sets of records let a test tell the owner from an object passed as an argument or left
// as the pending target.
constexpr uint32_t kOther = 0x82962000;  // a second object's handle, game object and state
constexpr uint32_t kOtherObject = 0x82962100;
constexpr uint32_t kOtherState = 0x82962200;
constexpr uint32_t kBlock = 0x82963000;
constexpr uint32_t kModelCell = 0x82963100;
constexpr uint32_t kVariableModel = 0x82963200;
constexpr uint32_t kStorage = 0x82963400;
constexpr uint32_t kFocusWord = 0x82C0682C;
constexpr uint32_t kFocus = 0x82964000;
constexpr uint32_t kFocusObject = 0x82964100;
constexpr uint32_t kHistory = 0x82964200;
constexpr uint32_t kFocusBlock = 0x82964400;
constexpr uint32_t kWeightConstant = 0x82005AC4;

// The tests compare errors() with whole lists, so one report too many or too few fails them as
// well as a wrong code.
constexpr uint16_t kErrorIndexOutOfRange = 93;
constexpr uint16_t kErrorAddressOutsideRecords = 94;

// SetUp links the planted records so that handlers can follow them from the owner, and replaces
// the callees with doubles that append one text line each to calls_. Comparing calls_ with a list
// checks callee, arguments, order and count together. The doubles write nothing to the records, so
// a changed record is the handler's own work.
class ObjectStateTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantU32(kOwner, 2);
    PlantU32(kOwner + 36, kGlobal);
    PlantU32(kObject, kModel);
    PlantU32(kObject + 4, kState);
    PlantU32(kObject + 20, kModeRecord);
    // The state record leads back to the handle. A game object given as an argument becomes a
    // handle by way of +4 and then +12, which is how the link test gets kOther from kOtherObject.
    PlantU32(kState + 12, kOwner);
    PlantU32(kModel + 0x94, kPoints);
    // With eight points, indices 0 to 7 are in range. The test of points past the count lowers
    // this to 2.
    PlantU32(kModel + 0x98, 8);
    PlantU32(kOther, 2);
    PlantU32(kOther + 4, kOtherObject);
    LiveObject(kOther, kOtherObject);
    PlantU32(kOtherObject + 4, kOtherState);
    PlantU32(kOtherState + 12, kOther);
    // The owner's variable storage: 16 bytes.
    PlantU32(kHolder + 12, kBlock);
    // The size of the storage is reached through two steps, the model cell and then the variable
    // model, while the storage itself hangs directly on the block. With 16 bytes, the last whole
    // word starts at kStorage + 12.
    PlantU32(kBlock, kModelCell);
    PlantU32(kModelCell, kVariableModel);
    PlantU32(kVariableModel + 8, 16);
    PlantU32(kBlock + 8, kStorage);

    RegisterDouble<void(uint32_t, uint32_t)>(
        0x8211FBE8, [this](uint32_t t, uint32_t b) { Note("link " + Hex(t) + " " + Hex(b)); });
    RegisterDouble<void(uint32_t)>(0x821CB978, [this](uint32_t x) { Note("geometry " + Hex(x)); });
    RegisterDouble<uint32_t(uint32_t)>(0x82126D88, [this](uint32_t x) {
      Note("kindA " + Hex(x));
      return 0u;
    });
    RegisterDouble<uint32_t(uint32_t)>(0x82126DE0, [this](uint32_t x) {
      Note("kindB " + Hex(x));
      return 0u;
    });
    RegisterDouble<void(uint32_t, int32_t)>(0x82125638, [this](uint32_t r, int32_t n) {
      Note("percent " + Hex(r) + " " + std::to_string(n));
    });
    RegisterDouble<void(uint32_t, uint8_t)>(0x82121E28, [this](uint32_t r, uint8_t b) {
      Note("mode " + Hex(r) + " " + std::to_string(b));
    });
    RegisterDouble<void(uint32_t, uint8_t)>(0x82132860, [this](uint32_t t, uint8_t b) {
      Note("entries " + Hex(t) + " " + std::to_string(b));
    });
    RegisterDouble<void(uint32_t, uint16_t, uint8_t)>(
        0x82130B98, [this](uint32_t g, uint16_t i, uint8_t f) {
          Note("point " + Hex(g) + " " + std::to_string(i) + " " + std::to_string(f));
        });
  }
  // Eight padded capital digits plus the terminator fit the buffer. Expected strings written by
  // hand need the same padding, as in "geometry 00001234".
  static std::string Hex(uint32_t v) {
    char s[16];
    std::snprintf(s, sizeof s, "%08X", v);
    return s;
  }
  void Note(std::string line) { calls_.push_back(std::move(line)); }
  std::vector<std::string> calls_;
};

// The last argument of CallProcedure is the flag byte. With 0 the procedure acts on the owner and
// the planted pending target must survive; with 1 it acts on the pending target and clears the
// word. Index 734 links to its argument's handle, while 735 reads no argument and passes 0 as the
// second handle.
TEST_F(ObjectStateTest, LinkUsesTheOwnerAndLeavesAPendingTargetForAFlagOfZero) {
  PlantU32(kPendingTargetWord, kOther);
  EXPECT_EQ(CallProcedure(734, kLinkObjectToTarget, {ObjectArg(kOtherObject)}, 0), AfterArgs(1));
  EXPECT_EQ(calls_, (std::vector<std::string>{"link " + Hex(kOwner) + " " + Hex(kOther)}));
  EXPECT_EQ(ReadU32(kPendingTargetWord), kOther);
  // Without this the second comparison would also see the line from the first call.
  calls_.clear();
  EXPECT_EQ(CallProcedure(735, kLinkObjectToTarget, {}, 1), AfterArgs(0));
  EXPECT_EQ(calls_, (std::vector<std::string>{"link " + Hex(kOther) + " 00000000"}));
  EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);
}

// These handlers take the target before they look at the index. An index they do not serve
// therefore clears the pending word, yet leaves the supplied argument unread, hence AfterArgs(0).
// A handler that returned earlier would leave the word set for a later call to pick up.
TEST_F(ObjectStateTest, ThePendingTargetIsConsumedEvenForAnIndexNotServed) {
  struct Case {
    const char* name;
    uint32_t index;
    uint32_t handler;
  };
  const Case cases[] = {
      {"link", 733, kLinkObjectToTarget},
      {"target record fields", 106, kTargetRecordFields},
      {"focus history", 175, kResetFocusHistory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Planted again in each pass, because the call before has cleared it.
    PlantU32(kPendingTargetWord, kOther);
    EXPECT_EQ(CallProcedure(c.index, c.handler, {ObjectArg(kOtherObject)}, 1), AfterArgs(0));
    EXPECT_TRUE(calls_.empty());
    EXPECT_EQ(ReadU32(kPendingTargetWord), 0u);
  }
}

// Here the argument is read before the index is tested, the reverse of the target procedures
// above: a wrong index still gives AfterArgs(1), but reaches no callee.
TEST_F(ObjectStateTest, RawWordProceduresTestTheirIndexAfterTheArgument) {
  struct Case {
    uint32_t handler;
    uint32_t served;
    uint32_t word;  // a record of the kind the procedure takes
    std::string call;
  };
  // 821 takes a data record (its model index), 822 a live game object.
  constexpr uint32_t kDataRecord = 0x82964000;
  // 819 hands on 0x1234 as it stands, though it names no planted record. 821 and 822 first check
  // the kind of record, which the calls after the loop try out.
  const Case cases[] = {{kRefreshGeometryOf, 819, 0x1234, "geometry 00001234"},
                        {kMarkKindA, 821, kDataRecord, "kindA " + Hex(kDataRecord)},
                        {kMarkKindB, 822, tavo::test::script::kObject,
                         "kindB " + Hex(tavo::test::script::kObject)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.served);
    calls_.clear();
    EXPECT_EQ(CallProcedure(c.served, c.handler, {IntArg(c.word)}), AfterArgs(1));
    EXPECT_EQ(calls_, std::vector<std::string>{c.call});
    calls_.clear();
    // The next index up goes to the same handler, so the served index of kMarkKindB, 822, is also
    // the wrong one for kMarkKindA.
    EXPECT_EQ(CallProcedure(c.served + 1, c.handler, {IntArg(c.word)}), AfterArgs(1));
    EXPECT_TRUE(calls_.empty());
    // A record of 0 is passed to no callee (each would read through low memory).
    EXPECT_EQ(CallProcedure(c.served, c.handler, {IntArg(0)}), AfterArgs(1));
    EXPECT_TRUE(calls_.empty());
  }
  // A word that names no record of the kind is passed to no callee.
  calls_.clear();
  CallProcedure(821, kMarkKindA, {IntArg(0x30000000)});
  CallProcedure(822, kMarkKindB, {IntArg(0x1234)});
  // The word that 821 accepted above is refused by 822, so the two procedures do not share one
  // test of the record.
  CallProcedure(822, kMarkKindB, {IntArg(kDataRecord)});
  EXPECT_TRUE(calls_.empty());
}

// Each index converts its argument in its own way: 105 turns 3.7 into the whole number 3, 107
// takes the low byte of the raw word, 104 passes the integer 50, and 262 keeps the low byte of
// 0x1AB, which is 0xAB. The callees also get different records: the order record, the handle and
// the model.
TEST_F(ObjectStateTest, TargetRecordFieldsTakeTheirForms) {
  // SetUp leaves this link out, and index 262 needs it to reach the byte at +8 of the script-side
  // record.
  PlantU32(kObject + 12, kHolderCell);
  EXPECT_EQ(CallProcedure(105, kTargetRecordFields, {FloatArg(3.7f)}), AfterArgs(1));
  CallProcedure(107, kTargetRecordFields, {FloatArg(3.0f)});  // raw byte of 0x40400000
  CallProcedure(104, kTargetRecordFields, {IntArg(50)});
  EXPECT_EQ(calls_, (std::vector<std::string>{"mode " + Hex(kModeRecord) + " 3",
                                              "entries " + Hex(kOwner) + " 0",
                                              "percent " + Hex(kModel) + " 50"}));
  CallProcedure(262, kTargetRecordFields, {IntArg(0x1AB)});
  EXPECT_EQ(ReadU8(kHolderCell + 8), 0xAB);
  // 263 reads no argument, and the pointer word beside the byte must still hold 0xCDCDCDCD, a
  // value this test does not plant.
  EXPECT_EQ(CallProcedure(263, kTargetRecordFields, {IntArg(1)}), AfterArgs(0));
  EXPECT_EQ(ReadU32(kHolderCell + 4), 0xCDCDCDCDu);
  calls_.clear();
  EXPECT_EQ(CallProcedure(106, kTargetRecordFields, {IntArg(1)}), AfterArgs(0));
  EXPECT_TRUE(calls_.empty());
}

// The reset must pass two conditions: a focus record exists, and the owner of its focus block is
// the procedure's target. It then writes zero vectors, the target's position from +52 of its
// global transform, and equal weights of 0.125, which add up to 1 over eight entries.
TEST_F(ObjectStateTest, FocusHistoryIsResetOnlyForTheFocusOwner) {
  PlantFloat(0x82005390, 0.0f);
  PlantFloat(kWeightConstant, 0.125f);
  PlantFloat(kGlobal + 52, 1.0f);
  PlantFloat(kGlobal + 56, 2.0f);
  PlantFloat(kGlobal + 60, 3.0f);
  PlantU32(kFocus + 4, kFocusObject);
  LiveObject(kFocus, kFocusObject);
  PlantU32(kFocusObject + 16, kHistory);
  PlantU32(kHistory + 4, kFocusBlock);
  // The 0xE0 bytes span the three arrays exactly: 8 x 12 from 0x78, 8 x 12 from 0xD8 and 8 x 4
  // from 0x138, ending at 0x158. The fill differs from the values a reset writes, so a reset that
  // ran by mistake would show.
  PlantBytes(kHistory + 0x78, std::vector<uint8_t>(0xE0, 0x5A));
  const std::vector<uint8_t> untouched = ReadBytes(kHistory + 0x78, 0xE0);

  PlantU32(kFocusWord, 0);  // no focus record
  CallProcedure(174, kResetFocusHistory, {});
  PlantU32(kFocusWord, kFocus);
  PlantU32(kFocusBlock + 104, kOther);  // another owner
  CallProcedure(174, kResetFocusHistory, {});
  // One comparison covers both refused calls, since neither may write.
  EXPECT_EQ(ReadBytes(kHistory + 0x78, 0xE0), untouched);

  PlantU32(kFocusBlock + 104, kOwner);
  EXPECT_EQ(CallProcedure(174, kResetFocusHistory, {}), AfterArgs(0));
  for (uint32_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    // The first and third components are read for each entry. For k = 7 the last position ends at
    // 0x138, where the weights begin.
    EXPECT_EQ(ReadFloat(kHistory + 0x78 + 12 * k), 0.0f);
    EXPECT_EQ(ReadFloat(kHistory + 0x80 + 12 * k), 0.0f);
    EXPECT_EQ(ReadFloat(kHistory + 0xD8 + 12 * k), 1.0f);
    EXPECT_EQ(ReadFloat(kHistory + 0xE0 + 12 * k), 3.0f);
    EXPECT_EQ(ReadFloat(kHistory + 0x138 + 4 * k), 0.125f);
  }
}

// 114 sets and 116 clears one point, taking the low 16 bits of the argument, so 0x10005 means
// point 5. 115 sets the first n points from the highest down and does nothing for zero or a
// negative n. 239 reads no argument and passes 65535 with flag 0. 117 reads its argument and does
// nothing.
TEST_F(ObjectStateTest, ModelPointFlagsByIndex) {
  const std::string g = Hex(kObject);
  struct Case {
    uint32_t index;
    int32_t argument;
    std::vector<std::string> calls;
    uint32_t next;
  };
  const Case cases[] = {
      {114, 0x10005, {"point " + g + " 5 1"}, 1},
      {116, 2, {"point " + g + " 2 0"}, 1},
      {115, 3, {"point " + g + " 2 1", "point " + g + " 1 1", "point " + g + " 0 1"}, 1},
      {115, 0, {}, 1},
      {115, -5, {}, 1},
      {239, 7, {"point " + g + " 65535 0"}, 0},
      {117, 7, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    calls_.clear();
    EXPECT_EQ(CallProcedure(c.index, kModelPointFlags, {IntArg(c.argument)}), AfterArgs(c.next));
    EXPECT_EQ(calls_, c.calls);
  }
  EXPECT_TRUE(errors().empty());
}

// The two missing links are removed one after the other, the array first, because without a model
// the array could not be reached at all.
TEST_F(ObjectStateTest, AllPointsOfAnObjectWithoutModelOrPointsAreNone) {
  PlantU32(kModel + 0x94, 0);  // no point array
  EXPECT_EQ(CallProcedure(239, kModelPointFlags, {}), AfterArgs(0));
  PlantU32(kObject, 0);  // no model
  EXPECT_EQ(CallProcedure(239, kModelPointFlags, {}), AfterArgs(0));
  EXPECT_TRUE(calls_.empty());
}

// With two points, index 2 is the first one out of range. A single point out of range is dropped,
// while a run of 0x7FFFFFFF is cut to points 1 and 0 and still reported, which makes three errors
// for three calls.
TEST_F(ObjectStateTest, PointsPastThePointCountAreReportedAndNotWritten) {
  PlantU32(kModel + 0x98, 2);
  CallProcedure(114, kModelPointFlags, {IntArg(2)});
  CallProcedure(116, kModelPointFlags, {IntArg(0xFFFE)});
  EXPECT_TRUE(calls_.empty());
  CallProcedure(115, kModelPointFlags, {IntArg(0x7FFFFFFF)});  // only the two points there are
  const std::string g = Hex(kObject);
  EXPECT_EQ(calls_, (std::vector<std::string>{"point " + g + " 1 1", "point " + g + " 0 1"}));
  EXPECT_EQ(errors(), (std::vector<uint16_t>{kErrorIndexOutOfRange, kErrorIndexOutOfRange,
                                             kErrorIndexOutOfRange}));
}

// 736 stores 64 and 737 stores 32. The 7 planted first shows that the word is replaced and not
// combined, as 7 | 64 would give 71. The address kStorage + 12 is the highest accepted, since its
// four bytes end exactly at the size of 16.
TEST_F(ObjectStateTest, WordStoresReachOnlyTheOwnersVariableStorage) {
  PlantU32(kStorage + 12, 7);
  EXPECT_EQ(CallProcedure(736, kStoreWordAt, {IntArg(static_cast<int32_t>(kStorage + 12))}),
            AfterArgs(1));
  EXPECT_EQ(ReadU32(kStorage + 12), 64u);
  CallProcedure(737, kStoreWordAt, {IntArg(static_cast<int32_t>(kStorage))});
  EXPECT_EQ(ReadU32(kStorage), 32u);
  EXPECT_TRUE(errors().empty());

  // Hostile addresses: past the storage, before it, the owner's own records, the image, 0.
  const uint32_t hostile[] = {kStorage + 13, kStorage + 16, kStorage - 4, kOwner, 0x82000000, 0};
  // kStorage + 13 begins inside the storage, but its word would end at byte 17 of 16, so the check
  // has to cover the whole word and not just its first byte.
  for (uint32_t address : hostile) {
    SCOPED_TRACE(address);
    // Address 0 is left out of the reads; for it the test relies on the error report alone.
    const uint32_t before = address == 0 ? 0 : ReadU32(address);
    EXPECT_EQ(CallProcedure(736, kStoreWordAt, {IntArg(static_cast<int32_t>(address))}),
              AfterArgs(1));
    if (address != 0) {
      EXPECT_EQ(ReadU32(address), before);
    }
  }
  EXPECT_EQ(errors(), std::vector<uint16_t>(6, kErrorAddressOutsideRecords));
  // An index it does not serve still consumes its argument and writes nothing.
  PlantU32(kStorage + 4, 1);
  EXPECT_EQ(CallProcedure(735, kStoreWordAt, {IntArg(static_cast<int32_t>(kStorage + 4))}),
            AfterArgs(1));
  EXPECT_EQ(ReadU32(kStorage + 4), 1u);
}

}  // namespace
