// Module numbering: each InitErrorRecords call hands out the next number (wrapping at 256), the
// first (and every 256th after it) clears the table; and the facility's small globals.
#include "error_records_fixture.h"
#include "script/errors/errors_internal.h"

namespace tavo::script::errors::test {
namespace {

using ErrorModulesTest = ErrorRecordsTest;

TEST_F(ErrorModulesTest, NumbersAreHandedOutInCallOrderFromZero) {
  EXPECT_EQ(kInitErrorRecords(), 0);
  EXPECT_EQ(kInitErrorRecords(), 1);
  EXPECT_EQ(kInitErrorRecords(), 2);
  // The count holds the next number to hand out, so after 0, 1 and 2 it reads 3.
  EXPECT_EQ(*kErrorModuleCount, 3);
}

TEST_F(ErrorModulesTest, OnlyTheFirstCallClearsTheTableAndKeepsTheModuleBytes) {
  for (int i = 0; i < kErrorRecordSlots; ++i) {
    kErrorRecordTable[i].code = static_cast<uint16_t>(20 + i);
    kErrorRecordTable[i].module = static_cast<uint8_t>(7 + i);
    kErrorRecordTable[i].context = 100u + static_cast<uint32_t>(i);
  }
  kInitErrorRecords();
  // Codes 20 to 22 and contexts 100 to 102 become 0 while modules 7 to 9 stay, so a leftover
  // module byte does not mean that a slot is in use.
  EXPECT_EQ(Table(), (std::vector<Slot>{{0, 7, 0}, {0, 8, 0}, {0, 9, 0}}));

  Raise(1, 2, 5, 30);
  kInitErrorRecords();  // a later registration leaves pending errors alone
  EXPECT_EQ(SlotAt(0), (Slot{30, 2, 5}));
}

TEST_F(ErrorModulesTest, The256thCallGivesTheUnregisteredNumberAndThe257thClearsAgain) {
  for (int i = 0; i < 255; ++i)
    ASSERT_EQ(kInitErrorRecords(), i);
  // Raised after call 255, so that one record shows both effects: call 256 leaves it alone, call
  // 257 clears its code and context but not module 2.
  Raise(1, 2, 5, 30);
  // This call takes the count from 255 round to 0. A module given this number still looks
  // unregistered, so RegisterErrorModule would assign its byte again.
  EXPECT_EQ(kInitErrorRecords(), kUnregisteredModule);
  EXPECT_EQ(*kErrorModuleCount, 0) << "wrapped";
  EXPECT_EQ(SlotAt(0).code, 30);

  EXPECT_EQ(kInitErrorRecords(), 0);
  EXPECT_EQ(SlotAt(0), (Slot{0, 2, 0})) << "the wrapped count clears the table again";
}

TEST_F(ErrorModulesTest, RegisterErrorModuleAssignsItsByteOnlyWhileUnregistered) {
  *kErrorModuleNumber = kUnregisteredModule;  // as the data segment holds it
  // These two calls use up 0 and 1, so the module is given 2.
  kInitErrorRecords();
  kInitErrorRecords();
  kRegisterErrorModule();
  EXPECT_EQ(*kErrorModuleNumber, 2);
  kRegisterErrorModule();
  EXPECT_EQ(*kErrorModuleNumber, 2);
  EXPECT_EQ(*kErrorModuleCount, 3) << "a registered module does not take another number";
}

TEST_F(ErrorModulesTest, TheAuxWordIsOnlyStoredAndReadBack) {
  SetErrorAuxWord(0xDEADBEEF);
  EXPECT_EQ(GetErrorAuxWord(), 0xDEADBEEFu);
  EXPECT_EQ(*kErrorAuxWord, 0xDEADBEEFu);
  // The hook word is still 0, so the aux word has storage of its own.
  EXPECT_EQ(*kErrorHook, 0u);
}

TEST_F(ErrorModulesTest, ThePrintersAreSilent) {
  kDebugOutputString(0x82000000);
  DebugPrint(kNoMessageText);
  DebugPrintWithValue(kNoMessageText, 5);
  DebugStubA();
  DebugStubB();
  DebugStubC();
  DebugStubD();
  EXPECT_TRUE(log_.Lines().empty());
}

}  // namespace
}  // namespace tavo::script::errors::test
