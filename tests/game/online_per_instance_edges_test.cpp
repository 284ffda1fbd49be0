// Per-instance variables under hostile conditions: variables made on first use by threads of two
// instances at once (each made once, every one linked into the registry chain exactly once),
// instance counts whose arrays cannot be made, and a registry copied from a list whose links loop
// or leave guest memory.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include <vdkruntime/guest_thread_scope.h>

#include "game/online_fixture.h"
#include "game/online_guest_threads.h"
#include "online/client_proxies/client_proxies_api.h"
#include "online/collections/container_lists.h"
#include "online/foundation/objects/global_registry.h"
#include "online/online_methods.h"
#include "online/protocol_types/protocol_types_api.h"
#include "online/serialisation/serialisation_api.h"
#include "online/shared_objects/registry/object_registry_notices.h"
#include "online/strings/instances/kind_settings.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace col = tavo::online::collections;
namespace cp = tavo::online::client_proxies;
namespace fw = tavo::online::foundation;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

constexpr uint32_t kWord = 0x82600000;    // a 32-bit variable (20 bytes)
constexpr uint32_t kRecord = 0x82600100;  // a data-object variable (52 bytes)
constexpr uint32_t kSource = 0x82600200;  // a data object (20 bytes)
constexpr uint32_t kTail = 0x82600300;    // a chain entry of the test's: class, next
constexpr uint32_t kTailClass = 0x82600310;  // its six slots
constexpr uint32_t kTailGetNext =
    tavo::online::MethodRun(51, tavo::online::MethodGroup::kAsyncAndInstances).Address(62);
constexpr uint32_t kValues = 8, kCurrent = 12;

class OnlinePerInstanceEdgesTest : public OnlineTest {
 protected:
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }

  // The number of entries a walk from the head meets (at most 1000).
  static uint32_t WalkLength() {
    uint32_t length = 0;
    for (uint32_t entry = fw::GlobalRegistryHead(); entry != 0 && length < 1000; ++length)
      entry = fw::RegistryEntryGetNext(entry);
    return length;
  }
};

// Two threads make two variables on first use at the same moment: the one's append to the chain
// is held after it has read the tail's link and before it writes it, while the other appends. Both
// must end up linked, and the count must be the chain's length.
TEST_F(OnlinePerInstanceEdgesTest, VariablesMadeOnFirstUseByTwoThreadsAreBothLinked) {
  // Warm what both makes would otherwise build on the way (the allocator, the classes).
  ASSERT_NE(pt::PerInstanceWordTable(), 0u);
  ASSERT_NE(pt::PerInstanceRecordTable(), 0u);
  ASSERT_NE(cp::DataBlockSetTable(0), 0u);
  pt::ConstructPerInstanceWord(kWord, 0, 0);
  pt::DestroyPerInstanceWord(kWord);

  // The test's entry at the tail: the base class's slots but for GetNext.
  const uint32_t base = fw::RegistryEntryTable();
  for (uint32_t slot = 0; slot < 6; ++slot) PlantU32(kTailClass + 4 * slot, ReadU32(base + 4 * slot));
  PlantU32(kTailClass + 16, kTailGetNext);
  fw::RegistryEntryInit(kTail);
  PlantU32(kTail, kTailClass);
  fw::GlobalRegistryAdd(0, kTail);

  std::atomic<std::thread::id> held_thread{};
  std::atomic<bool> held{false};
  std::promise<void> inside, other_done;
  std::shared_future<void> other_done_future = other_done.get_future().share();
  RegisterDouble<uint32_t(uint32_t)>(kTailGetNext, [&](uint32_t entry) {
    const uint32_t next = ReadU32(entry + 4);
    if (std::this_thread::get_id() == held_thread.load() && !held.exchange(true)) {
      inside.set_value();
      // Without a lock the other append runs now; with one it waits for this append, which goes
      // on after the bound.
      other_done_future.wait_for(std::chrono::milliseconds(300));
    }
    return next;
  });

  uint32_t sink_variable = 0, set_variable = 0;
  std::thread first([&] {
    vdk::runtime::GuestThreadScope guest;
    held_thread.store(std::this_thread::get_id());
    sink_variable = pt::DataBlockSinkVariable();
  });
  std::thread second([&] {
    vdk::runtime::GuestThreadScope guest;
    if (inside.get_future().wait_for(std::chrono::seconds(30)) != std::future_status::ready)
      return;
    set_variable = cp::DataBlockSetStateVariable(0);
    other_done.set_value();
  });
  first.join();
  second.join();
  ASSERT_TRUE(held.load());
  ASSERT_NE(sink_variable, 0u);
  ASSERT_NE(set_variable, 0u);
  EXPECT_NE(fw::GlobalRegistryIndexOf(sink_variable), 0xFFFFu);
  EXPECT_NE(fw::GlobalRegistryIndexOf(set_variable), 0xFFFFu);
  EXPECT_EQ(fw::GlobalRegistryCount(), WalkLength());
  EXPECT_EQ(pt::DataBlockSinkVariable(), sink_variable);  // made once
  EXPECT_EQ(cp::DataBlockSetStateVariable(0), set_variable);
  fw::GlobalRegistryRemove(0, kTail);
}

// Threads of two instances install their sinks at once, the sink's variable made by whichever
// comes first: each instance then finds its own sink, instance 0 none (a host model: sink i of
// instance i).
TEST_F(OnlinePerInstanceEdgesTest, TwoInstancesInstallTheirSinksAtOnce) {
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ASSERT_EQ(str::CreateFrameworkInstance(), 1u);
  ASSERT_EQ(str::CreateFrameworkInstance(), 2u);
  constexpr uint32_t kSinks[3] = {0, 0x82600400, 0x82600410};
  uint32_t seen[3][2]{};
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::thread threads[2];
  for (const uint32_t instance : {1u, 2u}) {
    threads[instance - 1] = std::thread([&, instance] {
      vdk::runtime::GuestThreadScope guest;
      if (!ser::SetCurrentInstance(instance)) return;
      start.wait();
      pt::ConstructDataBlockSink(kSinks[instance]);
      for (uint32_t i = 0; i < 2000; ++i) {
        if (pt::GetDataBlockSink() != kSinks[instance]) ++seen[instance][1];
      }
      seen[instance][0] = pt::GetDataBlockSink();
    });
  }
  go.set_value();
  for (std::thread& thread : threads) thread.join();
  for (const uint32_t instance : {1u, 2u}) {
    EXPECT_EQ(seen[instance][0], kSinks[instance]) << instance;
    EXPECT_EQ(seen[instance][1], 0u) << instance;
  }
  EXPECT_EQ(pt::GetDataBlockSink(), 0u);
  const uint32_t variable = pt::DataBlockSinkVariable();
  EXPECT_NE(fw::GlobalRegistryIndexOf(variable), 0xFFFFu);
  EXPECT_EQ(fw::GlobalRegistryCount(), WalkLength());
  const uint32_t words = ReadU32(variable + kValues);
  ASSERT_NE(words, 0u);
  EXPECT_EQ(ReadU32(words + 4), kSinks[1]);
  EXPECT_EQ(ReadU32(words + 8), kSinks[2]);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
}

// Threads of instances 0, 1 and 2 at once, each running its own sequence of stores (through the
// calling thread's slot, the explicit instance's slot and the record's fields) against a host
// model of its instance's values: every read answers the model, and the values left are each
// instance's last.
TEST_F(OnlinePerInstanceEdgesTest, ThreeInstancesThreadsAgainstAHostModel) {
  PlantU32(kSource, pt::DataRecordTable());
  PlantU8(kSource + 16, 1);
  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  ASSERT_EQ(str::CreateFrameworkInstance(), 1u);
  ASSERT_EQ(str::CreateFrameworkInstance(), 2u);
  pt::ConstructPerInstanceWord(kWord, 0, 0);
  pt::ConstructPerInstanceRecord(kRecord, kSource, 0);
  constexpr uint32_t kSteps = 5000;
  constexpr uint32_t kScratch[3] = {0x82600700, 0x82600710, 0x82600720};  // a word each
  struct Model {
    uint32_t word = 0, record_word = 0, mismatches = 0;
  };
  Model models[3];
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::thread threads[3];
  for (uint32_t instance = 0; instance < 3; ++instance) {
    threads[instance] = std::thread([&, instance] {
      vdk::runtime::GuestThreadScope guest;
      Model& model = models[instance];
      if (!ser::SetCurrentInstance(instance)) {
        model.mismatches = 0xFFFFFFFF;
        return;
      }
      start.wait();
      uint32_t state = 0x9E3779B9u * (instance + 1);
      for (uint32_t i = 0; i < kSteps; ++i) {
        state = state * 1664525u + 1013904223u;
        const uint32_t value = state >> 8 | instance << 24;
        switch (state >> 30) {
          case 0:
            pt::StoreCurrentWordValue(kWord, value);
            model.word = value;
            break;
          case 1:
            PlantU32(kScratch[instance], value);
            pt::SetInstanceWord(kWord, instance, kScratch[instance]);
            model.word = value;
            break;
          case 2:
            PlantU32(pt::GetPerInstanceRecord(kRecord) + 4, value);
            model.record_word = value;
            break;
          default:
            break;
        }
        if (pt::GetPerInstanceValue(kWord) != model.word) ++model.mismatches;
        if (ReadU32(pt::GetInstanceWordSlot(kWord, instance)) != model.word) ++model.mismatches;
        if (ReadU32(pt::GetPerInstanceRecord(kRecord) + 4) != model.record_word) ++model.mismatches;
      }
    });
  }
  go.set_value();
  for (std::thread& thread : threads) thread.join();
  for (uint32_t instance = 0; instance < 3; ++instance) {
    SCOPED_TRACE(instance);
    EXPECT_EQ(models[instance].mismatches, 0u);
    EXPECT_EQ(ReadU32(pt::GetInstanceWordSlot(kWord, instance)), models[instance].word);
    EXPECT_EQ(ReadU32(pt::GetInstanceRecordSlot(kRecord, instance) + 4),
              models[instance].record_word);
  }
  // Instance 0's values are the inline ones; element 0 is never written.
  EXPECT_EQ(ReadU32(kWord + kCurrent), models[0].word);
  EXPECT_EQ(ReadU32(ReadU32(kWord + kValues)), 0u);
  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  pt::DestroyPerInstanceRecord(kRecord);
  pt::DestroyPerInstanceWord(kWord);
}

// Instance counts whose arrays are refused (bytes past 32 bits, or more than guest memory holds)
// leave no array, and a count of 0 an array without elements: every instance but 0 then has no
// value (0xE0000003, nothing written), instance 0 its current value.
TEST_F(OnlinePerInstanceEdgesTest, InstanceCountsWithoutAnArray) {
  PlantU32(kSource, pt::DataRecordTable());
  PlantU32(kSource + 4, 5);
  PlantU32(kSource + 12, 0);
  PlantU8(kSource + 16, 1);
  pt::ConstructPerInstanceWord(kWord, 6, 0);
  pt::ConstructPerInstanceRecord(kRecord, kSource, 0);
  struct Case {
    uint32_t count;
    uint32_t elements;  // of the array made, 0xFFFFFFFF: none
  };
  // 0xFFFFFFFF and 0x40000000 words (and data objects) take more than 32 bits of bytes, whose low
  // bits name a block of 0 or 4 bytes; 0x3FFFFFFE words fit 32 bits but no allocator grants them.
  for (const Case c : {Case{0xFFFFFFFF, 0xFFFFFFFF}, Case{0x40000000, 0xFFFFFFFF},
                       Case{0x3FFFFFFE, 0xFFFFFFFF}, Case{0, 0}}) {
    SCOPED_TRACE(c.count);
    fw::SetInstanceCount(c.count);
    for (const uint32_t variable : {kWord, kRecord}) {
      const uint32_t values = ReadU32(variable + kValues);
      if (c.elements == 0xFFFFFFFF) {
        EXPECT_EQ(values, 0u);
      } else {
        ASSERT_NE(values, 0u);
        EXPECT_EQ(ReadU32(values - 4), c.elements);
      }
      EXPECT_EQ(pt::PerInstanceElementCount(variable), c.elements == 0xFFFFFFFF ? 0 : c.elements);
    }
    for (const uint32_t instance : {1u, 2u, 0xFFFFFFFFu}) {
      ser::ClearSystemError();
      EXPECT_EQ(pt::GetInstanceWordSlot(kWord, instance), 0u);
      EXPECT_EQ(ser::GetLastSystemError(), 0xE0000003u);
      EXPECT_EQ(pt::GetInstanceRecordSlot(kRecord, instance), 0u);
      pt::SetInstanceWord(kWord, instance, kSource + 4);
      pt::ResetPerInstanceWord(kWord, instance);
      pt::ResetPerInstanceRecord(kRecord, instance);
    }
    EXPECT_EQ(pt::GetInstanceWordSlot(kWord, 0), kWord + kCurrent);
    EXPECT_EQ(ReadU32(kWord + kCurrent), 6u);
    EXPECT_EQ(ReadU32(kRecord + kCurrent + 4), 5u);
    fw::ReleaseAllInstances();
  }
  pt::DestroyPerInstanceRecord(kRecord);
  pt::DestroyPerInstanceWord(kWord);
}

// A variable built while several instances are configured makes its array at once, one element
// per instance; with one instance (or none) it has none.
TEST_F(OnlinePerInstanceEdgesTest, AVariableBuiltWhileSeveralInstancesAreConfiguredHasItsArray) {
  PlantU32(kSource, pt::DataRecordTable());
  PlantU8(kSource + 16, 1);
  struct Case {
    uint32_t count;
    uint32_t elements;  // 0: no array
  };
  for (const Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{3, 3}}) {
    SCOPED_TRACE(c.count);
    fw::SetGlobalRegistryInstanceCount(c.count);
    pt::ConstructPerInstanceWord(kWord, 8, 0);
    pt::ConstructPerInstanceRecord(kRecord, kSource, 0);
    for (const uint32_t variable : {kWord, kRecord}) {
      const uint32_t values = ReadU32(variable + kValues);
      EXPECT_EQ(values != 0, c.elements != 0);
      if (values != 0) { EXPECT_EQ(ReadU32(values - 4), c.elements); }
    }
    if (const uint32_t words = ReadU32(kWord + kValues); words != 0 && c.elements != 0) {
      EXPECT_EQ(ReadU32(words + 4 * (c.elements - 1)), 8u);
    }
    pt::DestroyPerInstanceRecord(kRecord);
    pt::DestroyPerInstanceWord(kWord);
  }
}

// A kind of the test's whose copies lower the instance count to 2 once two elements are built,
// as a walk's hook could while an array is made: the build reads the count again before every
// element and stops there, and the release destroys the two built.
uint32_t g_built = 0, g_destroyed = 0;
void CopyAndLowerTheCount(uint32_t to, uint32_t from) {
  vdk::guest::At<vdk::be_u32>(to) = static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(from));
  if (to >= kWord + 20 || to < kWord) {  // an element, not one of the variable's own values
    if (++g_built == 2) fw::SetGlobalRegistryInstanceCount(2);
  }
}
void CountDestroyed(uint32_t) {
  ++g_destroyed;
}
const pt::PerInstanceValueKind kLoweringKind{4, &CopyAndLowerTheCount, &CopyAndLowerTheCount,
                                             &CountDestroyed};

TEST_F(OnlinePerInstanceEdgesTest, TheBuildReadsTheCountAgainBeforeEveryElement) {
  g_built = g_destroyed = 0;
  PlantU32(kSource, 0x31);
  pt::ConstructPerInstanceVariable(kWord, pt::PerInstanceWordTable(), kSource, kLoweringKind);
  g_destroyed = 0;
  fw::SetGlobalRegistryInstanceCount(5);
  pt::AllocatePerInstanceValues(kWord, kLoweringKind);
  const uint32_t values = ReadU32(kWord + kValues);
  ASSERT_NE(values, 0u);
  EXPECT_EQ(ReadU32(values - 4), 2u);
  EXPECT_EQ(g_built, 2u);
  EXPECT_EQ(ReadU32(values + 4), 0x31u);
  pt::FreePerInstanceValues(kWord, kLoweringKind);
  EXPECT_EQ(g_destroyed, 2u);
  fw::SetGlobalRegistryInstanceCount(1);
  pt::DestroyPerInstanceVariable(kWord, kLoweringKind);
}

// A registry copied or assigned from one whose lists were forged: a loop in the links with a count
// far past it, and a head outside guest memory. The copies end with at most twice the nodes the
// loop and its lead-in hold (the loop detector may pass a node twice before it sees the repeat),
// and the source is left as it was.
TEST_F(OnlinePerInstanceEdgesTest, ARegistryCopiedFromForgedListsEnds) {
  constexpr uint32_t kRegistry = 0x82600500;   // 28 bytes
  constexpr uint32_t kCopy = 0x82600540;       // 28 bytes
  constexpr uint32_t kAssigned = 0x82600580;   // 28 bytes
  constexpr uint32_t kHead = 0x82600600;       // the observer list's head node (12 bytes)
  constexpr uint32_t kNodes = 0x82600620;      // three nodes of 12 bytes
  // head -> n0 -> n1 -> n2 -> n1 (a loop), the count forged to 0x7FFFFFFF.
  PlantU32(kRegistry, kHead);
  PlantU32(kRegistry + 4, 0x7FFFFFFF);
  PlantU32(kHead, kNodes);
  PlantU32(kHead + 4, kNodes + 24);
  for (uint32_t i = 0; i < 3; ++i) {
    PlantU32(kNodes + 12 * i, i < 2 ? kNodes + 12 * (i + 1) : kNodes + 12);
    PlantU32(kNodes + 12 * i + 4, i == 0 ? kHead : kNodes + 12 * (i - 1));
    PlantU32(kNodes + 12 * i + 8, 0x82610000 + i);
  }
  // The removal stack's head outside guest memory.
  PlantU32(kRegistry + 16, 0xFFFFFFF0);
  PlantU32(kRegistry + 20, 3);
  PlantU8(kRegistry + 24, 1);

  EXPECT_EQ(so::CopyObjectRegistry(kCopy, kRegistry), kCopy);
  EXPECT_LE(ReadU32(kCopy + 4), 6u);
  EXPECT_EQ(ReadU32(kCopy + 20), 0u);
  EXPECT_EQ(ReadU8(kCopy + 24), 1u);
  ASSERT_TRUE(col::ContainerListInit(kAssigned));
  ASSERT_TRUE(col::ContainerListInit(kAssigned + 16));
  EXPECT_EQ(so::AssignObjectRegistry(kAssigned, kRegistry), kAssigned);
  EXPECT_LE(ReadU32(kAssigned + 4), 6u);
  EXPECT_EQ(ReadU32(kAssigned + 20), 0u);
  // The source untouched.
  EXPECT_EQ(ReadU32(kRegistry), kHead);
  EXPECT_EQ(ReadU32(kRegistry + 4), 0x7FFFFFFFu);
  EXPECT_EQ(ReadU32(kNodes + 24), kNodes + 12);
  EXPECT_EQ(ReadU32(kRegistry + 16), 0xFFFFFFF0u);
  so::ObjectRegistryDestroy(kCopy);
  so::ObjectRegistryDestroy(kAssigned);
}

}  // namespace
