// The instance-slot built-ins through the procedure and condition tables, with doubles for the
// scene's instance slots and the error records: the argument forms, the lists built from array
// variables, the failure report, the releases and the state byte setter.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_blend_api.h"
#include "script/view_control/view_control_api.h"
#include "script_builtins_call_fixture.h"
#include "script_interpreter_variables_fixture.h"

namespace tavo::test::script {
namespace {

namespace vc = ::tavo::script::view_control;
namespace scene = ::tavo::engine::scene;

// The tests build short scripts out of nodes, run them through the interpreter, and compare the
// text lines that the engine doubles append to one shared log. The base fixture plants the owner,
// its views and the table slots in memory, then installs doubles for the start, spawn, release and
// error services. The derived fixture registers the five procedures that have no slot of their
// own. A test plants any arrays or distances it needs first, then calls, since a call clears the
// log before evaluating. The log therefore shows both the values passed and their order, such as a
// release ahead of a spawn.
constexpr uint32_t kRaiseError = 0x82296510;
constexpr uint32_t kClearError = 0x82296400;
constexpr uint32_t kModuleByte = 0x82839830;
constexpr uint32_t kScale = 0x820092EC;
constexpr uint32_t kFarDistance = 0x820092CC;
constexpr uint32_t kViewCount = 0x82C062F4;
constexpr uint32_t kGetViewSlotObject = 0x8211D7F8;
constexpr uint32_t kImageOne = 0x82005388;

constexpr uint32_t kOwnerGlobal = 0x82970000;
constexpr uint32_t kViewNode = 0x82970100;
constexpr uint32_t kViewGlobal = 0x82970200;
constexpr uint32_t kAnimation = 0x82970300;  // the owner object's first word (436 bytes)
constexpr uint32_t kKeys = 0x82970600;       // instance-key list: header, then nodes
constexpr uint32_t kStateRecord = 0x82970800;

// Procedure indexes the tests give the built-ins without a slot of their own.
constexpr uint32_t kStart = 700;
constexpr uint32_t kStartLists = 701;
constexpr uint32_t kSpawn = 702;
constexpr uint32_t kSpawnLists = 703;
constexpr uint32_t kSetByte = 704;
constexpr uint32_t kDoneCondition = 174;
// Handler addresses are laid out from here: +0 to +16 for the five planted procedures, +32 for the
// condition, and +48 for procedures 235 and 236.
constexpr uint32_t kHandlers = 0x8280E000;

class InstanceSlotTest : public ScriptVariablesTest {
 protected:
  // Prepares an owner with range 10 and one active view at distance 5, so a spawn releases nothing
  // unless a test moves the view or changes the view count.
  void SetUp() override {
    ScriptVariablesTest::SetUp();
    PlantFloat(kImageOne, 1.0f);
    PlantFloat(kScale, 0.25f);
    PlantFloat(kFarDistance, 1.0e30f);
    PlantU8(kModuleByte, 9);
    PlantU32(kObject + 0, kAnimation);
    PlantU32(kObject + 16, kStateRecord);
    PlantU32(kOwner + 36, kOwnerGlobal);
    PlantU32(kViewNode + 36, kViewGlobal);
    PlantFloat(kAnimation + 384, 10.0f);  // the owner's range
    PlantU8(kViewCount, 1);
    View(5.0f);
    RegisterDouble<uint32_t(uint32_t)>(kGetViewSlotObject,
                                       [](uint32_t slot) { return slot == 0 ? kViewNode : 0u; });
    // The offset follows from the index: kSetByte is 704, so its slot holds kHandlers + 16. The
    // derived fixture must register its handlers at these same offsets.
    for (const uint32_t index : {kStart, kStartLists, kSpawn, kSpawnLists, kSetByte})
      PlantSlot(kProcedureTable, 8, index, kHandlers + 4 * (index - kStart));
    RegisterTyped<&vc::CondInstanceDone>(kHandlers + 32);
    PlantSlot(kConditionTable, 8, kDoneCondition, kHandlers + 32);
    // Both indexes lead to one handler, so the index it is entered under decides whether it reads
    // an id or walks the owner's list.
    PlantSlot(kProcedureTable, 8, 235, kHandlers + 48);
    PlantSlot(kProcedureTable, 8, 236, kHandlers + 48);
    BindRegisteredSlots();
    // Logs base, indexes, count, duration, start values, target values, mode and key, in that
    // order. The lists are read from memory during the call, while the caller's buffers still hold
    // them.
    RegisterDouble(
        scene::kSpawnFromTemplateTimed,
        [this](auto owner, int16_t base, uint32_t indexes, uint8_t count, int32_t duration,
               uint32_t start, uint32_t target, uint8_t mode, uint16_t key) -> int16_t {
          EXPECT_EQ(owner.address(), kOwner);
          Add("start " + std::to_string(base) + " [" + Halves(indexes, count) + "] " +
              std::to_string(count) + " " + std::to_string(duration) + " [" + Floats(start, count) +
              "] [" + Floats(target, count) + "] " + std::to_string(mode) + " " +
              std::to_string(key));
          return result_;
        });
    RegisterDouble(scene::kSpawnFromTemplate,
                   [this](auto owner, int16_t base, uint32_t indexes, uint8_t count,
                          uint32_t weights, uint16_t key, uint8_t mode) -> int16_t {
                     EXPECT_EQ(owner.address(), kOwner);
                     Add("spawn " + std::to_string(base) + " [" + Halves(indexes, count) + "] " +
                         std::to_string(count) + " [" + Floats(weights, count) + "] " +
                         std::to_string(key) + " " + std::to_string(mode));
                     return result_;
                   });
    RegisterDouble(scene::kStopModelBlend, [this](auto owner, uint16_t key) -> int32_t {
      EXPECT_EQ(owner.address(), kOwner);
      Add("release " + std::to_string(key));
      return 0;
    });
    // Reports key 7 as running and every other key as not, which gives the condition test one id
    // for each answer.
    RegisterDouble(scene::kIsModelBlendRunning,
                   [](auto, uint16_t key) -> uint8_t { return key == 7 ? 1 : 0; });
    // The first detail word is printed as signed, so 0xFFFFFFFF appears as -1. The last word is
    // printed as an eight-digit hexadecimal address, which lets a test tell messages apart without
    // planting their text.
    RegisterDouble<void(uint16_t, uint8_t, uint32_t, uint16_t, uint32_t, uint32_t, uint32_t,
                        uint32_t)>(
        kRaiseError, [this](uint16_t fatal, uint8_t module, uint32_t context, uint16_t code,
                            uint32_t a, uint32_t b, uint32_t c, uint32_t extra) {
          // The widest possible values give 75 characters, so the line is never cut.
          char text[96];
          std::snprintf(text, sizeof text, "raise %u %u %u %u %d %u %u %08X", fatal, module,
                        context, code, static_cast<int32_t>(a), b, c, extra);
          Add(text);
        });
    RegisterDouble<void(uint32_t)>(kClearError,
                                   [this](uint32_t c) { Add("clear " + std::to_string(c)); });
  }

  void Add(std::string line) { log_.push_back(std::move(line)); }
  // Reads n signed halfwords, two bytes apart. A count of 0 reads nothing and gives an empty
  // string, which the log shows as [].
  std::string Halves(uint32_t a, uint32_t n) const {
    std::string s;
    for (uint32_t i = 0; i < n; ++i)
      s += (i ? "," : "") + std::to_string(static_cast<int16_t>(ReadU16(a + 2 * i)));
    return s;
  }
  std::string Floats(uint32_t a, uint32_t n) const {
    std::string s;
    // The text is cut to five characters, not rounded: 1.5 becomes 1.500, and -1 becomes -1.00
    // because the sign takes one place.
    for (uint32_t i = 0; i < n; ++i)
      s += (i ? "," : "") + std::to_string(ReadFloat(a + 4 * i)).substr(0, 5);
    return s;
  }
  // The view object at the distance along x from the owner at the origin.
  void View(float distance) {
    PlantFloat(kViewGlobal + 52, distance);
    PlantFloat(kViewGlobal + 56, 0.0f);
    PlantFloat(kViewGlobal + 60, 0.0f);
  }
  // An array variable n of words at the storage offset.
  void Array(uint32_t n, uint32_t offset, const std::vector<int32_t>& words) {
    // The element count is a byte at +4 and the elements start at +8, so n words take 8 + 4n
    // bytes. Two arrays need offsets far enough apart: twelve words take 56 bytes, which is why a
    // second array at 64 does not overlap them.
    Describe(n, offset, 24);
    PlantU32(kStorage + offset, 5);
    PlantU8(kStorage + offset + 4, static_cast<uint8_t>(words.size()));
    for (size_t i = 0; i < words.size(); ++i)
      PlantU32(kStorage + offset + 8 + 4 * static_cast<uint32_t>(i),
               static_cast<uint32_t>(words[i]));
  }
  // A procedure call with the nodes, then a node at the call's depth; answers the returned node.
  uint32_t Call(uint32_t index, const std::vector<ArgNode>& args) {
    // The call sits at depth 1, its arguments at depth 2 and the end node at depth 0, which is how
    // the arguments are told from what follows the call.
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, index, 1);
    for (const ArgNode& a : args)
      nodes.Add(a.type, a.payload, 2);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    log_.clear();
    return Evaluate(kNodes);
  }
  // Nodes are 8 bytes long and the call node comes first, so five arguments give kNodes + 48.
  static constexpr uint32_t After(uint32_t n) { return kNodes + 8 * (1 + n); }

  std::vector<std::string> log_;
  // What the start and spawn doubles return; a test sets -1 to take the failure path.
  int16_t result_ = 3;
};

ArgNode Var(uint32_t n) {
  return {kTypeVariable, n};
}

// Adds the procedure handlers at the addresses the base fixture planted in the table.
class InstanceSlotCalls : public InstanceSlotTest {
 protected:
  void SetUp() override {
    InstanceSlotTest::SetUp();
    RegisterTyped<&vc::ProcStartInstance>(kHandlers + 0);
    RegisterTyped<&vc::ProcStartInstanceFromLists>(kHandlers + 4);
    RegisterTyped<&vc::ProcSpawnInstance>(kHandlers + 8);
    RegisterTyped<&vc::ProcSpawnInstanceFromLists>(kHandlers + 12);
    RegisterTyped<&vc::ProcSetStateRecordByte596>(kHandlers + 16);
  }
};

TEST_F(InstanceSlotCalls, SingleStartPassesItsArgumentsAndTheUnitLists) {
  // The mode keeps its low byte (0x105 becomes 5) and the key its low 16 bits (0x10007 becomes 7).
  // Base 3 and index 1 are passed unchanged, unlike in the spawn forms.
  EXPECT_EQ(Call(kStart, {IntArg(3), IntArg(1), IntArg(40), IntArg(0x105), IntArg(0x10007)}),
            After(5));
  EXPECT_EQ(log_, (std::vector<std::string>{"start 3 [1] 1 40 [0.000] [1.000] 5 7"}));
}

TEST_F(InstanceSlotCalls, SingleSpawnCountsFromZeroAndScalesItsValue) {
  // Base 3 and index 1 each drop by one, and the value 6 times the planted scale 0.25 gives 1.5.
  // The view at 5 is inside the range of 10, so no release comes first.
  EXPECT_EQ(Call(kSpawn, {IntArg(3), IntArg(1), IntArg(6), IntArg(9)}), After(4));
  EXPECT_EQ(log_, (std::vector<std::string>{"spawn 2 [0] 1 [1.500] 9 2"}));
  View(20.0f);  // the nearest view is out of the owner's range: the old instance goes first
  Call(kSpawn, {IntArg(3), IntArg(1), IntArg(6), IntArg(9)});
  EXPECT_EQ(log_, (std::vector<std::string>{"release 9", "spawn 2 [0] 1 [1.500] 9 2"}));
  PlantU8(kViewCount, 0);  // no views: nothing is near
  Call(kSpawn, {IntArg(3), IntArg(1), IntArg(6), IntArg(9)});
  EXPECT_EQ(log_.front(), "release 9");
}

// The owner is within view range only when its range is larger than the nearest distance, and
// only the active views count.
TEST_F(InstanceSlotCalls, TheViewRangeIsStrictAndCountsOnlyTheActiveViews) {
  constexpr uint32_t kSecondView = 0x82970140;
  constexpr uint32_t kSecondGlobal = 0x82970280;
  PlantU32(kSecondView + 36, kSecondGlobal);
  PlantFloat(kSecondGlobal + 52, 2.0f);
  PlantFloat(kSecondGlobal + 56, 0.0f);
  PlantFloat(kSecondGlobal + 60, 0.0f);
  RegisterDouble<uint32_t(uint32_t)>(kGetViewSlotObject, [](uint32_t slot) {
    return slot == 0 ? kViewNode : (slot == 1 ? kSecondView : 0u);
  });
  struct Case {
    float first;  // the first view's distance
    uint8_t views;
    bool released;
  };
  // Distance 10 equals the range and still releases, while 9.5 does not. The last two cases differ
  // only in the view count: the second view at distance 2 matters once the count is 2.
  for (const Case& c :
       {Case{10.0f, 1, true}, Case{9.5f, 1, false}, Case{20.0f, 1, true}, Case{20.0f, 2, false}}) {
    View(c.first);
    PlantU8(kViewCount, c.views);
    Call(kSpawn, {IntArg(3), IntArg(1), IntArg(6), IntArg(9)});
    EXPECT_EQ(log_.front() == "release 9", c.released) << c.first << " " << int{c.views};
  }
}

TEST_F(InstanceSlotCalls, AFailedStartReportsErrorSeventySevenAndTheScriptGoesOn) {
  // The view stays at distance 5, so the spawn forms log no release and all four forms give
  // exactly three lines: the attempt, the raise and the clear.
  result_ = -1;
  struct Case {
    uint32_t index;
    std::vector<ArgNode> args;
    const char* message;
  };
  Array(0, 0, {1});
  Array(1, 16, {2});
  for (const Case& c :
       {Case{kStart, {IntArg(3), IntArg(1), IntArg(40), IntArg(5), IntArg(7)}, "820152BC"},
        Case{kSpawn, {IntArg(3), IntArg(1), IntArg(6), IntArg(9)}, "820152BC"},
        Case{kStartLists, {IntArg(3), Var(0), Var(1), IntArg(4), IntArg(5), IntArg(7)}, "820152FC"},
        Case{kSpawnLists, {IntArg(3), Var(0), Var(1), IntArg(7)}, "8201531C"}}) {
    // The returned node lies past all the arguments even on failure, so the script resumes at the
    // right place.
    EXPECT_EQ(Call(c.index, c.args), After(static_cast<uint32_t>(c.args.size())));
    ASSERT_EQ(log_.size(), 3u) << c.message;
    EXPECT_EQ(log_[1], std::string("raise 67 9 0 77 -1 255 255 ") + c.message);
    EXPECT_EQ(log_[2], "clear 0");
  }
}

TEST_F(InstanceSlotCalls, ListFormsTakeAtMostTenEntriesOfTheFirstVariable) {
  std::vector<int32_t> twelve;
  for (int32_t i = 1; i <= 12; ++i)
    twelve.push_back(i);
  Array(0, 0, twelve);
  // Scaling by 0.25 turns 4, 8, -4 into 1, 2, -1. The last two elements, 9 and 10, are never used
  // because the list stops at ten.
  Array(1, 64, {4, 8, -4, 0, 1, 2, 3, 5, 6, 7, 9, 10});
  Call(kStartLists, {IntArg(3), Var(0), Var(1), IntArg(40), IntArg(5), IntArg(7)});
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "start 3 [1,2,3,4,5,6,7,8,9,10] 10 40 "
                      "[0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000,0.000] "
                      "[1.000,2.000,-1.00,0.000,0.250,0.500,0.750,1.250,1.500,1.750] 5 7"}));
  Call(kSpawnLists, {IntArg(3), Var(0), Var(1), IntArg(7)});
  EXPECT_EQ(log_, (std::vector<std::string>{
                      "spawn 2 [0,1,2,3,4,5,6,7,8,9] 10 "
                      "[1.000,2.000,-1.00,0.000,0.250,0.500,0.750,1.250,1.500,1.750] 7 2"}));
  // An empty first variable still makes the call, with a count of 0 and empty lists.
  Array(0, 0, {});
  Call(kSpawnLists, {IntArg(3), Var(0), Var(1), IntArg(7)});
  EXPECT_EQ(log_, (std::vector<std::string>{"spawn 2 [] 0 [] 7 2"}));
}

// An element the second variable lacks is left cleared.
TEST_F(InstanceSlotCalls, ListEntriesWhoseReadFailsStayCleared) {
  // The first variable sets the count to 3. The second holds one element, so 8 becomes 2 and the
  // other two targets stay 0.
  Array(0, 0, {5, 6, 7});
  Array(1, 64, {8});
  Call(kStartLists, {IntArg(1), Var(0), Var(1), IntArg(0), IntArg(0), IntArg(2)});
  ASSERT_FALSE(log_.empty());
  EXPECT_EQ(log_.back(), "start 1 [5,6,7] 3 0 [0.000,0.000,0.000] [2.000,0.000,0.000] 0 2");
}

TEST_F(InstanceSlotCalls, ReleaseOneIdOrEveryIdOfTheOwnerInListOrder) {
  // The id keeps its low 16 bits, so 0x10004 releases 4.
  EXPECT_EQ(Call(235, {IntArg(0x10004)}), After(1));
  EXPECT_EQ(log_, (std::vector<std::string>{"release 4"}));
  EXPECT_EQ(Call(236, {}), kNodes + 8);  // no instances
  EXPECT_TRUE(log_.empty());
  // The animation record points to the list header, whose first word points to the first node. A
  // node holds the next address at +0 and its id as a halfword at +12; a next address of 0 ends
  // the walk.
  PlantU32(kAnimation + 196, kKeys);
  PlantU32(kKeys, kKeys + 16);
  PlantU32(kKeys + 16, kKeys + 32);
  PlantU16(kKeys + 16 + 12, 11);
  PlantU32(kKeys + 32, kKeys + 48);
  PlantU16(kKeys + 32 + 12, 12);
  PlantU32(kKeys + 48, 0);
  PlantU16(kKeys + 48 + 12, 13);
  EXPECT_EQ(Call(236, {IntArg(99)}), kNodes + 8);  // consumes no argument
  EXPECT_EQ(log_, (std::vector<std::string>{"release 11", "release 12", "release 13"}));
  // The last node now leads back to the first, so the walk has no end of its own and stops after
  // 256 releases.
  PlantU32(kKeys + 48, kKeys + 16);  // a cycle: the walk is bounded
  Call(236, {});
  EXPECT_EQ(log_.size(), 256u);
}

TEST_F(InstanceSlotCalls, DoneConditionAnswersTheSlotsTest) {
  // The condition hands on the answer of the running test: 1 for id 7 and 0 for id 8.
  for (const auto& [id, truth] : {std::pair{7u, 1u}, std::pair{8u, 0u}}) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallCondition, kDoneCondition, 1);
    nodes.Add(kTypeInteger, id, 2);
    nodes.Add(kTypeEnd, 0, 0);
    PlantScript(kNodes, nodes);
    EXPECT_EQ(Evaluate(kNodes), After(1));
    EXPECT_EQ(ValueWord(0), truth) << id;
  }
}

TEST_F(InstanceSlotCalls, StateByteTakesTheLowByteOfItsValue) {
  PlantU8(kStateRecord + 596, 0);
  // 0x1FE is stored as 0xFE. The next byte must stay 0, which shows that the store is one byte
  // wide.
  Call(kSetByte, {IntArg(0x1FE)});
  EXPECT_EQ(ReadU8(kStateRecord + 596), 0xFE);
  EXPECT_EQ(ReadU8(kStateRecord + 597), 0);
}

// Calls the accessor directly, so the base fixture is enough and no procedure handler is needed.
TEST_F(InstanceSlotTest, TheRecordAccessorAnswersItsSecondWord) {
  PlantU32(kScratch + 4, 0x12345678);
  EXPECT_EQ(vc::GetRecordObject(kScratch), 0x12345678u);
}

}  // namespace
}  // namespace tavo::test::script
