// The save-data procedure run from assembled nodes through the procedure table's entries 715 to
// 733: which arguments each index consumes and which save-entry and save-file services it calls
// with what. The services are doubles at their entries:
//   ParseSaveEntryOptions 0x8210ABE8 (text, word, byte, byte), SaveStorageType 0x8210AE50,
//   DefineSaveEntry 0x8210B1A0 (name, type, count, flag, flag), DeleteSaveEntry 0x8210B2D8,
//   FinishSaveEntry 0x8210B308, StoreSaveEntryElement 0x8210B420 (name, index, value),
//   SaveGameToStorage 0x8210C5F0 (name, flag), LoadSaveFile 0x8210CDB8, TestSaveFile 0x8210C0C0,
//   ListSaveFiles 0x8210C170, PrepareAutoSave 0x82104BE0; auto-save switch byte 0x82839516,
//   auto-save word 0x82BC90CC, auto-save name 0x82886618.
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "script_builtins_call_fixture.h"
#include "script_interpreter_variables_fixture.h"

namespace tavo::test::script {
namespace {

constexpr uint32_t kHandler = 0x82814800;  // the image's entry of the save-data handler
constexpr uint32_t kName = kScratch + 0x100;
constexpr uint32_t kOptions = kScratch + 0x140;
constexpr uint32_t kAutoSaveSwitch = 0x82839516;
constexpr uint32_t kAutoSaveWord = 0x82BC90CC;
constexpr uint32_t kAutoSaveName = 0x82886618;

class SaveDataTest : public BuiltinCallTest {
 protected:
  void SetUp() override {
    BuiltinCallTest::SetUp();
    for (uint32_t i = 715; i <= 733; ++i) PlantSlot(kProcedureTable, 8, i, kHandler);
    BindRegisteredSlots();
    PlantText(kName, "slot");
    PlantText(kOptions, "SD");
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x8210ABE8, [this](uint32_t text, uint32_t word, uint32_t a, uint32_t b) {
          Add("options " + Text(text));
          PlantU32(word, 7);
          PlantU8(a, 1);
          PlantU8(b, 2);
        });
    RegisterDouble<uint32_t(uint32_t)>(0x8210AE50, [](uint32_t type) { return type + 100; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint8_t, uint8_t)>(
        0x8210B1A0, [this](uint32_t name, uint32_t type, uint32_t count, uint8_t a, uint8_t b) {
          Add("define " + Text(name) + " " + N(type) + " " + N(count) + " " + N(a) + " " + N(b));
        });
    RegisterDouble<void(uint32_t)>(0x8210B2D8,
                                   [this](uint32_t name) { Add("delete " + Text(name)); });
    RegisterDouble<void(uint32_t)>(0x8210B308,
                                   [this](uint32_t name) { Add("finish " + Text(name)); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x8210B420, [this](uint32_t name, uint32_t index, uint32_t value) {
          Add("store " + Text(name) + " " + N(index) + " " + N(ReadU32(value)) + " " +
              N(ReadU32(value + 12)));
        });
    RegisterDouble<uint8_t(uint32_t, uint8_t)>(0x8210C5F0, [this](uint32_t name, uint8_t flag) {
      Add("save " + Text(name) + " " + N(flag) + " word " + N(ReadU32(kAutoSaveWord)));
      return uint8_t{1};
    });
    RegisterDouble<uint8_t(uint32_t)>(0x8210CDB8, [this](uint32_t name) {
      Add("load " + Text(name));
      return uint8_t{1};
    });
    RegisterDouble<uint8_t(uint32_t)>(0x8210C0C0, [this](uint32_t name) {
      Add("test " + Text(name));
      return uint8_t{1};
    });
    RegisterDouble<uint32_t()>(0x8210C170, [this]() {
      Add("list");
      return 1u;
    });
    RegisterDouble<void()>(0x82104BE0, [this]() { Add("prepare"); });
    PlantString(kAutoSaveName, "auto");
  }
  std::string Text(uint32_t address) const {
    return address == 0 ? "-" : ReadString(address);
  }
};

TEST_F(SaveDataTest, EachIndexConsumesItsArgumentsAndCallsItsService) {
  struct Case {
    uint32_t index;
    std::vector<ArgNode> args;
    uint32_t consumed;
    CallLog log;
  };
  const Case cases[] = {
      {715, {TextArg(kName), TextArg(kOptions), FloatArg(3.7f)}, 3,
       {"options SD", "define slot 7 3 1 2"}},
      {716, {TextArg(kName), IntArg(9)}, 1, {"delete slot"}},
      {717, {IntArg(9)}, 0, {}},
      {718, {IntArg(9)}, 0, {}},
      {719, {TextArg(kName), IntArg(42)}, 2, {"store slot 0 42 6"}},
      {720, {TextArg(kName), IntArg(2), IntArg(42)}, 3, {"store slot 2 42 6"}},
      {721, {TextArg(kName), IntArg(42)}, 2, {"define slot 106 1 1 0", "store slot 0 42 6"}},
      {722, {TextArg(kName), IntArg(42)}, 2, {"define slot 106 1 1 1", "store slot 0 42 6"}},
      {729, {TextArg(kName)}, 1, {"save slot 0 word 0"}},
      {730, {TextArg(kName)}, 1, {"load slot"}},
      {731, {TextArg(kName)}, 1, {"test slot"}},
      {732, {IntArg(9)}, 0, {"list"}},
      // An index past the handler's cases still consumes the name.
      {714, {TextArg(kName), IntArg(9)}, 1, {}},
      {734, {TextArg(kName), IntArg(9)}, 1, {}},
  };
  for (const Case& c : cases) {
    log_.clear();
    PlantSlot(kProcedureTable, 8, c.index, kHandler);
    BindRegisteredSlots();
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, c.index, 0);
    for (const ArgNode& arg : c.args) nodes.Add(arg.type, arg.payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kCallNode), AfterArgs(c.consumed)) << c.index;
    EXPECT_EQ(log_, c.log) << c.index;
    EXPECT_EQ(ValueWord(0), 0u) << c.index;  // status 0
    EXPECT_EQ(ValueType(), 20u) << c.index;
  }
  EXPECT_EQ(errors(), std::vector<uint16_t>{});
}

TEST_F(SaveDataTest, AutoSaveWritesOnlyWhenSwitchedOnWithTheWordSetAroundIt) {
  for (uint8_t on : {0, 1}) {
    log_.clear();
    PlantU8(kAutoSaveSwitch, on);
    PlantU32(kAutoSaveWord, 5);
    CallProcedure(728, kHandler, {});
    const CallLog expected = on == 1 ? CallLog{"prepare", "save auto 1 word 1"} : CallLog{};
    EXPECT_EQ(log_, expected);
    EXPECT_EQ(ReadU32(kAutoSaveWord), on == 1 ? 0u : 5u);
  }
}

// A value that is no text names no save file: nothing is saved, loaded or tested.
TEST_F(SaveDataTest, SaveFileCasesWithoutANameAskForNothing) {
  for (uint32_t index : {729u, 730u, 731u}) {
    log_.clear();
    CallProcedure(index, kHandler, {IntArg(5)});
    EXPECT_EQ(log_, CallLog{}) << index;
  }
}

// Names a script forges: memory that is not committed, and a text with no zero within the bound
// texts are read to, are reported (76) and reach the services as no name; a long name that ends
// within the bound reaches them whole.
TEST_F(SaveDataTest, ForgedNamesReachTheServicesAsNoName) {
  constexpr uint32_t kUncommitted = 0x9F000000;
  constexpr uint32_t kEndless = kScratch + 0x1000;  // 5000 bytes and no zero
  PlantBytes(kEndless, std::vector<uint8_t>(5000, 'n'));
  const std::string long_name(300, 'l');
  constexpr uint32_t kLongName = kScratch + 0x3000;
  PlantText(kLongName, long_name);
  struct Case {
    uint32_t name;
    CallLog log;
    std::vector<uint16_t> errors;
  };
  const Case cases[] = {
      {kUncommitted, {"delete -"}, {76}},
      {kEndless, {"delete -"}, {76}},
      {kLongName, {"delete " + long_name}, {}},
  };
  for (const Case& c : cases) {
    log_.clear();
    const size_t before = errors().size();
    EXPECT_EQ(CallProcedure(716, kHandler, {TextArg(c.name)}), AfterArgs(1));
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(std::vector<uint16_t>(errors().begin() + static_cast<ptrdiff_t>(before),
                                    errors().end()),
              c.errors);
    log_.clear();
    CallProcedure(729, kHandler, {TextArg(c.name)});  // a save file under no name: not asked for
    EXPECT_EQ(log_.size(), c.errors.empty() ? 1u : 0u);
  }
}

// Reading back an element fills the local value and then finishes the entry (723); 724 does not
// finish it.
TEST_F(SaveDataTest, LoadingAnElementFinishesTheEntryOnlyForTheFirstElementForm) {
  CallProcedure(723, kHandler, {TextArg(kName), IntArg(1)});
  EXPECT_EQ(log_, CallLog{"finish slot"});
  log_.clear();
  CallProcedure(724, kHandler, {TextArg(kName), IntArg(0), IntArg(1)});
  EXPECT_EQ(log_, CallLog{});
}

// 733: the name of listed file n (its low byte) into the text argument, cut at the text's room
// (reported, nothing past the text's block written); a value that is no text, or a text the
// script did not make, is written nothing; an index past the listing writes nothing.
TEST_F(SaveDataTest, ListedFileNameIsCopiedIntoTheScriptTextWithinItsRoom) {
  constexpr uint32_t kList = kScratch + 0x400;  // the listing: two names
  constexpr uint32_t kNodeA = kList + 0x20;
  constexpr uint32_t kNodeB = kList + 0x40;
  constexpr uint32_t kDataFileList = 0x82876160;
  PlantU32(kList + 0, kNodeA);
  PlantU32(kList + 4, kNodeB);
  PlantU32(kList + 8, 2);
  PlantU32(kNodeA + 0, kNodeB);
  PlantU32(kNodeA + 12, PlantText(kList + 0x60, "ab"));
  PlantU32(kNodeB + 0, 0);
  PlantU32(kNodeB + 12, PlantText(kList + 0x80, "a-much-longer-name"));
  PlantU32(kDataFileList, kList);
  constexpr uint32_t kDestination = kScratch + 0x200;
  struct Case {
    uint32_t n;
    std::string expected;
    std::vector<uint16_t> errors;
  };
  const Case cases[] = {
      {0, "ab", {}},
      {0x100, "ab", {}},     // only the low byte picks the name
      {1, "a-much-", {92}},  // the room of "wxyz": its word and the next, the zero included
      {2, "wxyz", {}},       // past the listing
  };
  for (const Case& c : cases) {
    const uint32_t sentinel = PlantTextBlock(kDestination, "wxyz");
    const size_t before = errors().size();
    EXPECT_EQ(
        CallProcedure(733, kHandler, {IntArg(static_cast<int32_t>(c.n)), TextArg(kDestination)}),
        AfterArgs(2))
        << c.n;
    EXPECT_EQ(ReadString(kDestination), c.expected) << c.n;
    EXPECT_EQ(ReadU32(sentinel), kTextSentinel) << c.n;
    EXPECT_EQ(
        std::vector<uint16_t>(errors().begin() + static_cast<ptrdiff_t>(before), errors().end()),
        c.errors)
        << c.n;
  }
  // A text the script did not make (no live text record there), and a number.
  constexpr uint32_t kForged = kScratch + 0x300;
  PlantText(kForged, "wxyz");
  ExpectRefusedUnwritten(kForged, [&] {
    EXPECT_EQ(CallProcedure(733, kHandler, {IntArg(0), TextArg(kForged)}), AfterArgs(2));
  });
  const size_t before = errors().size();
  EXPECT_EQ(CallProcedure(733, kHandler, {IntArg(0), IntArg(static_cast<int32_t>(kForged))}),
            AfterArgs(2));
  EXPECT_EQ(ReadString(kForged), "wxyz");
  EXPECT_EQ(errors().size(), before);
}

// The variable cases read the owner's array variable 1 (three words) through the variable type
// table's own handlers.
class SaveDataVariableTest : public WithOwnerVariables<SaveDataTest> {
 protected:
  void SetUp() override {
    SaveDataTest::SetUp();
    PlantOwnerVariables();
    PlantU8(kModel + 12, 2);
    PlantU32(kDescriptors + 16 * 1, 0x40);
    PlantU32(kDescriptors + 16 * 1 + 4, 24);
    PlantU32(kStorage + 0x40, 5);  // elements of type 5, a word each
    PlantU8(kStorage + 0x44, 3);
    for (uint32_t k = 0; k < 3; ++k) PlantU32(kStorage + 0x48 + 4 * k, 11 * (k + 1));
  }
};

// 725 and 726 define the entry with the variable's count and store each element in order (the
// last flag 0 or 1); 727 loads each element back into the variable and finishes the entry. A
// variable the model does not describe (reported) has no element: the entry is defined empty,
// under the type of the value the failed read left (the name's text), and nothing is stored.
TEST_F(SaveDataVariableTest, VariableCasesWalkEachElementOfTheVariable) {
  struct Case {
    uint32_t index;
    uint32_t variable;
    CallLog log;
    std::vector<uint16_t> errors;
  };
  const Case cases[] = {
      {725, 1,
       {"define slot 106 3 1 0", "store slot 0 11 6", "store slot 1 22 6", "store slot 2 33 6"},
       {}},
      {726, 1,
       {"define slot 106 3 1 1", "store slot 0 11 6", "store slot 1 22 6", "store slot 2 33 6"},
       {}},
      {727, 1, {"finish slot"}, {}},
      {725, 7, {"define slot 109 0 1 0"}, {kBadVariable, kBadVariable}},
      {727, 7, {"finish slot"}, {kBadVariable}},
  };
  for (const Case& c : cases) {
    log_.clear();
    const size_t before = errors().size();
    EXPECT_EQ(CallProcedure(c.index, kHandler, {TextArg(kName), IntArg(int32_t(c.variable))}),
              AfterArgs(2))
        << c.index;
    EXPECT_EQ(log_, c.log) << c.index << " " << c.variable;
    EXPECT_EQ(std::vector<uint16_t>(errors().begin() + static_cast<ptrdiff_t>(before),
                                    errors().end()),
              c.errors)
        << c.index << " " << c.variable;
    for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(ReadU32(kStorage + 0x48 + 4 * k), 11 * (k + 1));
  }
}

}  // namespace
}  // namespace tavo::test::script
