// Script state procedures: the base (+4) or priority (+8) instance of the owner or of a named
// object switched through the state change, which restarts the running list (keep-going 0) only
// for the instance that runs now.
#include <cstdint>
#include <vector>

#include <vdk/guest/call.h>

#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

// The first address is the state change itself, which SetUp replaces with a recording double. The
// other five are the procedures under test: most tests call them directly through Run, while the
// last one goes through the procedure table.
inline constexpr uint32_t kChangeScriptState = 0x8223C6D0;
inline constexpr uint32_t kSetObjectBaseState = 0x82245688;
inline constexpr uint32_t kSetObjectPriorityState = 0x82245730;
inline constexpr uint32_t kSetOwnBaseState = 0x822457B8;
inline constexpr uint32_t kSetOwnPriorityState = 0x82245818;
inline constexpr uint32_t kSetOwnStates = 0x82245870;

inline constexpr uint32_t kOwnerState = 0x82960000;   // the owner's game object's +4 record
inline constexpr uint32_t kOther = 0x82960100;        // another object's handle
inline constexpr uint32_t kOtherObject = 0x82960200;  // its game object
inline constexpr uint32_t kOtherState = 0x82960300;
inline constexpr uint32_t kOtherSlot = 0x82960400;
inline constexpr uint32_t kOtherHolder = 0x82960500;
// The two state addresses are passed as integer payloads and compared as numbers; nothing is
// planted at them.
inline constexpr uint32_t kStateA = 0x82970000;
inline constexpr uint32_t kStateB = 0x82970200;
// Serves both as the payload of the planted call node and as the table entry filled in the last
// test, so the two must stay equal for the evaluator to find the procedure.
inline constexpr uint32_t kIndex = 600;

// One recorded state change. The defaulted equality lets a whole vector of changes be compared at
// once, so a surplus call fails a test as surely as a wrong one.
struct Change {
  uint32_t instance, state, keep_going;
  friend bool operator==(const Change&, const Change&) = default;
};

// Plants two complete chains from a game object to its pair of instances, the owner's and another
// object's, and logs the state changes that the procedures ask for.
class ScriptStateProceduresTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kChangeScriptState, [this](uint32_t instance, uint32_t state, uint32_t keep) {
          changes_.push_back({instance, state, keep});
        });
    // The owner's game object names the owner's handle; the holder's two instances.
    PlantU32(kObject + 4, kOwnerState);
    PlantU32(kOwnerState + 12, kOwner);
    // The last digit of an instance's address repeats its offset in the holder, and 0A or 0B tells
    // the owner's from the other object's, so a failed comparison shows which pointer was
    // followed.
    PlantU32(kHolder + 4, 0x82950A04);
    PlantU32(kHolder + 8, 0x82950A08);
    // Another object: handle +4 its game object; +4 its record naming the handle; +12 its slot.
    PlantU32(kOther + 4, kOtherObject);
    LiveObject(kOther, kOtherObject);
    PlantU32(kOtherObject + 4, kOtherState);
    PlantU32(kOtherState + 12, kOther);
    // The way to the other object's instances takes three reads: kOtherObject + 12 gives the slot,
    // the slot gives the holder, and holder + 4 or + 8 gives the instance, here 0x82950B04 or
    // 0x82950B08.
    PlantU32(kOtherObject + 12, kOtherSlot);
    PlantU32(kOtherSlot, kOtherHolder);
    PlantU32(kOtherHolder + 4, 0x82950B04);
    PlantU32(kOtherHolder + 8, 0x82950B08);
  }
  // call (procedure kIndex), the arguments at depth 1, end; answers the first argument node.
  uint32_t PlantCall(const std::vector<std::pair<uint8_t, uint32_t>>& args) {
    ScriptNodes nodes;
    nodes.Add(kTypeCallProcedure, kIndex, 0);
    for (const auto& [type, payload] : args)
      nodes.Add(type, payload, 1);
    nodes.Add(kTypeEnd, 0, 0);
    // A node takes 8 bytes and the end node comes last. With two arguments there are four nodes,
    // so end_ is kNodes + 24; a procedure that answers it has consumed exactly its arguments.
    end_ = kNodes + 8 * static_cast<uint32_t>(nodes.size() - 1);
    // The 8 added bytes step over the call node.
    return PlantScript(kNodes, nodes) + 8;
  }
  uint32_t Run(uint32_t procedure, uint32_t first) {
    return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(procedure, kOwner, first);
  }

  std::vector<Change> changes_;
  // Overwritten by every PlantCall, so a result has to be compared with it before the next call is
  // planted.
  uint32_t end_ = 0;
};

// The rows pair both named forms with both values of the running byte. Keep-going is 0 in the rows
// where the object is the owner's and the byte selects the instance being changed; the other
// object gets 1 whatever runs.
TEST_F(ScriptStateProceduresTest, NamedObjectFormsRestartOnlyTheRunningInstanceOfTheOwner) {
  const struct {
    uint32_t procedure;
    uint32_t object;
    uint8_t base_running;
    Change expected;
  } cases[] = {
      {kSetObjectBaseState, kObject, 1, {0x82950A04, kStateA, 0}},
      {kSetObjectBaseState, kObject, 0, {0x82950A04, kStateA, 1}},
      {kSetObjectBaseState, kOtherObject, 1, {0x82950B04, kStateA, 1}},
      {kSetObjectPriorityState, kObject, 0, {0x82950A08, kStateA, 0}},
      {kSetObjectPriorityState, kObject, 1, {0x82950A08, kStateA, 1}},
      {kSetObjectPriorityState, kOtherObject, 0, {0x82950B08, kStateA, 1}},
  };
  for (const auto& c : cases) {
    changes_.clear();
    // The byte at +16 of the owner's holder tells which instance runs now: 1 for the base, 0 for
    // the priority.
    PlantU8(kHolder + 16, c.base_running);
    const uint32_t first = PlantCall({{kTypeObject, c.object}, {kTypeInteger, kStateA}});
    EXPECT_EQ(Run(c.procedure, first), end_);
    EXPECT_EQ(changes_, (std::vector<Change>{c.expected})) << c.procedure << " " << c.object;
  }
}

TEST_F(ScriptStateProceduresTest, OwnerFormsAndBothStates) {
  const struct {
    uint32_t procedure;
    uint8_t base_running;
    Change expected;
  } cases[] = {
      {kSetOwnBaseState, 1, {0x82950A04, kStateA, 0}},
      {kSetOwnBaseState, 0, {0x82950A04, kStateA, 1}},
      {kSetOwnPriorityState, 0, {0x82950A08, kStateA, 0}},
      {kSetOwnPriorityState, 1, {0x82950A08, kStateA, 1}},
  };
  for (const auto& c : cases) {
    changes_.clear();
    PlantU8(kHolder + 16, c.base_running);
    const uint32_t first = PlantCall({{kTypeInteger, kStateA}});
    EXPECT_EQ(Run(c.procedure, first), end_);
    EXPECT_EQ(changes_, (std::vector<Change>{c.expected})) << c.procedure;
  }
  // The running byte is still 1 from the last row, so the base instance runs. The priority change
  // is nevertheless expected with keep-going 0, where kSetOwnPriorityState passes 1 for the same
  // byte; the base change must come first.
  changes_.clear();
  const uint32_t first = PlantCall({{kTypeInteger, kStateA}, {kTypeInteger, kStateB}});
  EXPECT_EQ(Run(kSetOwnStates, first), end_);
  EXPECT_EQ(changes_, (std::vector<Change>{{0x82950A04, kStateA, 0}, {0x82950A08, kStateB, 0}}));
}

// The chain is broken at a different link for each call. The arguments are still consumed, as the
// returned end node shows, and no script error is raised.
TEST_F(ScriptStateProceduresTest, ANullObjectOrMissingHolderOrInstanceChangesNothing) {
  uint32_t first = PlantCall({{kTypeObject, 0}, {kTypeInteger, kStateA}});
  EXPECT_EQ(Run(kSetObjectBaseState, first), end_);
  PlantU32(kOtherObject + 12, 0);  // no script slot
  first = PlantCall({{kTypeObject, kOtherObject}, {kTypeInteger, kStateA}});
  EXPECT_EQ(Run(kSetObjectPriorityState, first), end_);
  PlantU32(kHolder + 4, 0);  // no base instance
  first = PlantCall({{kTypeInteger, kStateA}});
  EXPECT_EQ(Run(kSetOwnBaseState, first), end_);
  // changes_ is not cleared between the three calls, so this covers them all.
  EXPECT_TRUE(changes_.empty());
  EXPECT_TRUE(errors().empty());
}

TEST_F(ScriptStateProceduresTest, ReachedThroughTheProcedureTable) {
  PlantSlot(kProcedureTable, 8, kIndex, kSetOwnBaseState);
  PlantU8(kHolder + 16, 1);
  const uint32_t first = PlantCall({{kTypeInteger, kStateB}});
  // Evaluation starts at the call node, 8 bytes before the first argument, so the procedure's
  // address has to come from the planted table entry and not from the test.
  Evaluate(first - 8);
  EXPECT_EQ(changes_, (std::vector<Change>{{0x82950A04, kStateB, 0}}));
}

}  // namespace
}  // namespace tavo::test::script
