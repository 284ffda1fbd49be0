// The service objects' forwarders: the member query through a registry user's held object, the
// tagged call through a forwarder's inner object, the task-step entry, and the named value table's
// deleting destructor; each with its hostile inputs (objects, members or classes missing).
// Literal offsets: a registry user's held object +8; a forwarder {inner +0, field +4, tag +8};
// a call's connection +52 and connection tag +56; a timed task's state +28 and armed step +68; a
// named value table {usable byte +0, map +4 (head, count)}; a FrameworkResult {code, location,
// line}.
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/heap/process_heap.h>

#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/async/operation.h"
#include "online/foundation/objects/global_registry.h"
#include "online/protocol_types/instances/per_instance_variables.h"
#include "online/remote_calls/service_objects/member_forwarders.h"
#include "online/remote_calls/service_objects/service_object_methods.h"
#include "online/remote_calls/web_requests/string_list_documents.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/serialisation/instances/system_error.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace rc = tavo::online::remote_calls;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;

// This file's doubles: free test entries of the service objects' run.
constexpr uint32_t Double(uint32_t n) {
  return rc::kServiceObjectMethods.Address(rc::kFirstServiceObjectTestEntry + 9 + n);
}
constexpr uint32_t kQueryDouble = Double(0), kInnerDouble = Double(1), kStepDouble = Double(2);

constexpr uint32_t kUser = 0x82860000, kMember = 0x82860100, kMemberTable = 0x82860200,
                   kResult = 0x82860300, kForwarder = 0x82860400, kInner = 0x82860500,
                   kInnerTable = 0x82860600, kCall = 0x82860700, kTask = 0x82860800,
                   kTable = 0x82860900, kText = 0x82861000, kWord = 0x82861800;
constexpr uint32_t kHeld = 8, kQuerySlot = 4, kInnerSlot = 1;
constexpr uint32_t kUnsetFailure = 0x80010001;

class OnlineMemberForwardersTest : public OnlineTest {
 protected:
  static uint32_t LiveBlocks() { return vdk::heap::ProcessHeap()->Stats().live_blocks; }
  // A registry user whose held object answers the query through its slot 4.
  void PlantQueryChain() {
    PlantU32(kUser + kHeld, kMember);
    PlantU32(kMember, kMemberTable);
    PlantU32(kMemberTable + 4 * kQuerySlot, kQueryDouble);
    RegisterDouble<void(uint32_t, uint32_t)>(kQueryDouble,
                                             [this](uint32_t result, uint32_t member) {
                                               queries_.push_back({result, member});
                                               PlantU32(result, 0x00010042);
                                               PlantU32(result + 4, 0xC0DE0000);
                                               PlantU32(result + 8, 7);
                                             });
  }
  void PlantResult(uint32_t code) {
    PlantU32(kResult, code);
    PlantU32(kResult + 4, 0x11111111);
    PlantU32(kResult + 8, 0x22222222);
  }
  struct Query {
    uint32_t result, member;
  };
  std::vector<Query> queries_;
};

TEST_F(OnlineMemberForwardersTest, TheMemberQueryFillsTheSlotWithWhatTheHeldObjectAnswers) {
  PlantQueryChain();
  PlantResult(0);
  EXPECT_EQ(rc::ForwardMemberQuery(kResult, kUser), kResult);
  ASSERT_EQ(queries_.size(), 1u);
  EXPECT_EQ(queries_[0].result, kResult);
  EXPECT_EQ(queries_[0].member, kMember);
  EXPECT_EQ(ReadU32(kResult), 0x00010042u);
  EXPECT_EQ(ReadU32(kResult + 4), 0xC0DE0000u);
  EXPECT_EQ(ReadU32(kResult + 8), 7u);
}

TEST_F(OnlineMemberForwardersTest, AMissingMemberOrQueryLeavesTheUnsetFailureAndCallsNothing) {
  PlantQueryChain();
  struct Case {
    const char* what;
    uint32_t object, held, member_table;
  };
  for (const Case c :
       {Case{"no object", 0, kMember, kMemberTable}, Case{"no held object", kUser, 0, kMemberTable},
        Case{"a member without a class", kUser, kMember, 0},
        Case{"a class past guest memory", kUser, kMember, 0xFFFFFFF8}}) {
    PlantU32(kUser + kHeld, c.held);
    PlantU32(kMember, c.member_table);
    PlantResult(0x00010001);
    EXPECT_EQ(rc::ForwardMemberQuery(kResult, c.object), kResult) << c.what;
    EXPECT_EQ(ReadU32(kResult), kUnsetFailure) << c.what;
  }
  EXPECT_TRUE(queries_.empty());
  // No result slot: nothing read or written.
  PlantU32(kUser + kHeld, kMember);
  PlantU32(kMember, kMemberTable);
  EXPECT_EQ(rc::ForwardMemberQuery(0, kUser), 0u);
  EXPECT_TRUE(queries_.empty());
}

TEST_F(OnlineMemberForwardersTest, TheTaggedCallTakesTheCallsTagAndPassesTheFieldByAddress) {
  PlantU32(kForwarder, kInner);
  PlantU32(kForwarder + 4, 0x5A5A5A5A);
  PlantU64(kForwarder + 8, 0);
  PlantU32(kInner, kInnerTable);
  PlantU32(kInnerTable + 4 * kInnerSlot, kInnerDouble);
  PlantU32(kCall + 52, 0xAABBCCDD);
  PlantU32(kCall + 56, 0x11223344);
  std::vector<uint32_t> seen;
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t)>(
      kInnerDouble, [&](uint32_t inner, uint32_t call, uint32_t a2, uint32_t a3, uint32_t a4,
                        uint32_t field, uint32_t a5, uint32_t a6, uint32_t a7) {
        seen = {inner, call, a2, a3, a4, field, a5, a6, a7};
        // The tag is in place before the inner call runs.
        EXPECT_EQ(ReadU64(kForwarder + 8), 0xAABBCCDD11223344ull);
        return 7u;
      });
  EXPECT_EQ(rc::ForwardWithCallTag(kForwarder, kCall, 2, 3, 4, 5, 6, 0x77777777), 1u);
  EXPECT_EQ(seen,
            (std::vector<uint32_t>{kInner, kCall, 2, 3, 4, kForwarder + 4, 5, 6, 0x77777777}));
  EXPECT_EQ(ReadU32(kForwarder + 4), 0x5A5A5A5Au);
  // The inner object refusing: 0 back, the tag taken all the same.
  RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                          uint32_t, uint32_t)>(
      kInnerDouble, [](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                       uint32_t, uint32_t) { return 0u; });
  PlantU32(kCall + 56, 0x99);
  EXPECT_EQ(rc::ForwardWithCallTag(kForwarder, kCall, 0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(ReadU32(kForwarder + 12), 0x99u);
}

TEST_F(OnlineMemberForwardersTest, ATaggedCallWithoutItsObjectsSendsNothing) {
  PlantU32(kCall + 52, 1);
  PlantU32(kCall + 56, 2);
  // No forwarder or no call: nothing changes, 0.
  PlantU32(kForwarder, kInner);
  PlantU64(kForwarder + 8, 0x0102030405060708ull);
  PlantU32(kInner, 0);
  EXPECT_EQ(rc::ForwardWithCallTag(0, kCall, 0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(rc::ForwardWithCallTag(kForwarder, 0, 0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(ReadU64(kForwarder + 8), 0x0102030405060708ull);
  // An inner object of 0 or one without a class: 0, nothing called (no double registered).
  for (const uint32_t inner : {0u, kInner}) {
    PlantU32(kForwarder, inner);
    EXPECT_EQ(rc::ForwardWithCallTag(kForwarder, kCall, 0, 0, 0, 0, 0, 0), 0u) << inner;
  }
  EXPECT_EQ(rc::InnerTaggedCall(0, kCall, 0, 0, 0, 0, 0, 0, 0), 0u);
}

TEST_F(OnlineMemberForwardersTest, TheTaskStepEntryRunsTheArmedStepOrFinishesTheTask) {
  cr::TimedOperationInit(kTask, 0);
  PlantU32(kTask + 68, kStepDouble);
  std::vector<uint32_t> runs;
  RegisterDouble<void(uint32_t)>(kStepDouble, [&](uint32_t task) { runs.push_back(task); });
  const uint32_t state = ReadU32(kTask + 28);
  rc::ForwardToTaskStep(kTask);
  EXPECT_EQ(runs, std::vector<uint32_t>{kTask});
  EXPECT_EQ(ReadU32(kTask + 28), state);  // the step decides what comes next
  // Nothing armed: finished (state 5), no step run.
  PlantU32(kTask + 68, 0);
  rc::ForwardToTaskStep(kTask);
  EXPECT_EQ(ReadU32(kTask + 28), 5u);
  EXPECT_EQ(runs.size(), 1u);
  rc::ForwardToTaskStep(0);
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(OnlineMemberForwardersTest, TheNamedValueTableGoesWithEveryBlockBack) {
  // The first use of the allocator makes state that lasts: made before any count.
  ASSERT_TRUE(rc::StringListMapInit(kTable + 4));
  rc::StringListMapDestroy(kTable + 4);
  const uint32_t blocks = LiveBlocks();
  PlantU8(kTable, 1);
  ASSERT_TRUE(rc::StringListMapInit(kTable + 4));
  PlantString(kText,
              R"([{"name":"hosts","items":["a","b"]},{"name":"ports","items":["1","2","3"]}])");
  ASSERT_EQ(rc::ParseStringListMap(kText, kTable + 4), 0);
  ASSERT_EQ(ReadU32(kTable + 8), 2u);
  EXPECT_EQ(rc::DeleteServiceRecord(kTable, 0), kTable);
  EXPECT_EQ(ReadU8(kTable), 0u);
  EXPECT_EQ(LiveBlocks(), blocks);
  // Bit 0 of the flags: the block itself goes too.
  const uint32_t block = cr::FrameworkNew(12, 0, 0);
  ASSERT_NE(block, 0u);
  PlantU8(block, 1);
  ASSERT_TRUE(rc::StringListMapInit(block + 4));
  ASSERT_EQ(rc::ParseStringListMap(kText, block + 4), 0);
  EXPECT_EQ(rc::DeleteServiceRecord(block, 1), block);
  EXPECT_EQ(LiveBlocks(), blocks);
  // No record, or one that does not lie in guest memory: nothing.
  EXPECT_EQ(rc::DeleteServiceRecord(0, 1), 0u);
  EXPECT_EQ(rc::DeleteServiceRecord(0xFFFFFFF8, 0), 0xFFFFFFF8u);
  EXPECT_EQ(LiveBlocks(), blocks);
}

// A 32-bit per-instance variable {class, ..., array +8, current value +12}; its array keeps its
// element count in the word in front of it.
class OnlineInstanceEntryTest : public OnlineTest {
 protected:
  void TearDown() override {
    ser::LeaveMultiInstanceMode();
    tavo::online::strings::SetMultiInstanceMode(0);
    tavo::online::foundation::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }
  // InitInstanceEntry on a thread of `instance`.
  static uint32_t EntryOn(uint32_t instance, uint32_t variable) {
    uint32_t entry = 0xFFFFFFFF;
    std::thread thread([&] {
      vdk::runtime::GuestThreadScope guest;
      if (!ser::SetCurrentInstance(instance)) return;
      entry = rc::InitInstanceEntry(variable);
    });
    thread.join();
    return entry;
  }
};

TEST_F(OnlineInstanceEntryTest, InstanceZeroReadsTheInlineValueAndNeedsNoArray) {
  pt::ConstructPerInstanceWord(kWord, 6, 0);
  EXPECT_EQ(rc::InitInstanceEntry(kWord), kWord + 12);
  EXPECT_EQ(ReadU32(kWord + 12), 6u);
  EXPECT_EQ(ReadU32(kWord + 8), 0u);
  EXPECT_EQ(rc::InitInstanceEntry(0), 0u);
  pt::DestroyPerInstanceWord(kWord);
}

TEST_F(OnlineInstanceEntryTest, AnInstanceWithoutAnArrayHasItBuiltOnFirstUseAndKeptAfter) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ASSERT_EQ(tavo::online::strings::CreateFrameworkInstance(), 1u);
  ASSERT_EQ(tavo::online::strings::CreateFrameworkInstance(), 2u);
  pt::ConstructPerInstanceWord(kWord, 6, 0);
  // The array the instance count made is dropped: the entry has not been set up.
  pt::ReleasePerInstanceWords(kWord);
  ASSERT_EQ(ReadU32(kWord + 8), 0u);
  const uint32_t entry = EntryOn(2, kWord);
  const uint32_t values = ReadU32(kWord + 8);
  ASSERT_NE(values, 0u);
  EXPECT_EQ(ReadU32(values - 4), 3u);
  EXPECT_EQ(entry, values + 8);
  EXPECT_EQ(ReadU32(entry), 6u);
  // A value stored there survives the next first use of another instance: no rebuild.
  PlantU32(entry, 0x77);
  EXPECT_EQ(EntryOn(1, kWord), values + 4);
  EXPECT_EQ(ReadU32(kWord + 8), values);
  EXPECT_EQ(ReadU32(entry), 0x77u);
  pt::DestroyPerInstanceWord(kWord);
}

TEST_F(OnlineInstanceEntryTest, AnInstancePastAnArrayThatIsThereGetsNoEntry) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ASSERT_EQ(tavo::online::strings::CreateFrameworkInstance(), 1u);
  ASSERT_EQ(tavo::online::strings::CreateFrameworkInstance(), 2u);
  tavo::online::foundation::SetGlobalRegistryInstanceCount(2);
  pt::ConstructPerInstanceWord(kWord, 6, 0);
  const uint32_t values = ReadU32(kWord + 8);
  ASSERT_NE(values, 0u);
  ASSERT_EQ(ReadU32(values - 4), 2u);
  PlantU32(values + 4, 0x55);
  EXPECT_EQ(EntryOn(2, kWord), 0u);
  EXPECT_EQ(ReadU32(kWord + 8), values);  // not rebuilt
  EXPECT_EQ(ReadU32(values + 4), 0x55u);
  pt::DestroyPerInstanceWord(kWord);
}

}  // namespace
