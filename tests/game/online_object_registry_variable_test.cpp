// The per-instance object-registry variable: registries copied from the initial one for every
// instance (observers shared, lists of their own), an observer added to one instance's registry
// only, the reset of one element, the calling thread's element, and the teardown.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_fixture.h"
#include "game/online_guest_threads.h"
#include "online/collections/container_lists.h"
#include "online/foundation/objects/global_registry.h"
#include "online/remote_calls/remote_calls_api.h"
#include "online/serialisation/serialisation_api.h"
#include "online/shared_objects/registry/object_registry_notices.h"
#include "online/strings/instances/per_instance_variables.h"

namespace {

namespace col = tavo::online::collections;
namespace fw = tavo::online::foundation;
namespace rc = tavo::online::remote_calls;
namespace ser = tavo::online::serialisation;
namespace str = tavo::online::strings;

constexpr uint32_t kVariable = 0x82600000;  // 68 bytes
constexpr uint32_t kSource = 0x82600100;    // a registry (28 bytes)
constexpr uint32_t kWord = 0x82600200;      // a word to insert from
// A registry: the observer list {head, count} at +0, two words, the removal stack at +16, the
// switch at +24. A list node: next, prev, element at +8.
constexpr uint32_t kStack = 16, kSwitch = 24, kCurrent = 12, kInitial = 40, kValues = 8;

class OnlineObjectRegistryVariableTest : public OnlineTest {
 protected:
  void TearDown() override {
    str::SetMultiInstanceMode(0);
    fw::SetGlobalRegistryInstanceCount(1);
    OnlineTest::TearDown();
  }

  void Append(uint32_t list, uint32_t value) {
    PlantU32(kWord, value);
    ASSERT_NE(col::ContainerListInsert(list, ReadU32(list), kWord, 4), 0u);
  }

  // The words of a list, front to back (at most its count).
  std::vector<uint32_t> Words(uint32_t list) {
    std::vector<uint32_t> words;
    const uint32_t head = ReadU32(list);
    if (head == 0) return words;
    for (uint32_t node = ReadU32(head); node != head && words.size() < ReadU32(list + 4);
         node = ReadU32(node))
      words.push_back(ReadU32(node + 8));
    return words;
  }

  void BuildSource() {
    ASSERT_TRUE(col::ContainerListInit(kSource));
    ASSERT_TRUE(col::ContainerListInit(kSource + kStack));
    Append(kSource, 0x82610000);
    Append(kSource, 0x82610010);
    Append(kSource + kStack, 0x82620000);
    PlantU8(kSource + kSwitch, 1);
  }

  void ExpectCopyOfSource(uint32_t registry, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_NE(ReadU32(registry), ReadU32(kSource));  // a list head of its own
    EXPECT_EQ(Words(registry), (std::vector<uint32_t>{0x82610000, 0x82610010}));
    EXPECT_EQ(Words(registry + kStack), (std::vector<uint32_t>{0x82620000}));
    EXPECT_EQ(ReadU8(registry + kSwitch), 1u);
  }
};

TEST_F(OnlineObjectRegistryVariableTest, EveryInstanceGetsARegistryOfItsOwn) {
  BuildSource();
  EXPECT_EQ(rc::ConstructObjectRegistryVariable(kVariable, kSource), kVariable);
  EXPECT_EQ(ReadU32(kVariable), rc::ObjectRegistryVariableTable());
  EXPECT_EQ(ReadU32(kVariable + kValues), 0u);
  ExpectCopyOfSource(kVariable + kCurrent, "current");
  ExpectCopyOfSource(kVariable + kInitial, "initial");

  ASSERT_TRUE(ser::SetFrameworkInstanceCount(3));
  const uint32_t values = ReadU32(kVariable + kValues);
  ASSERT_NE(values, 0u);
  ExpectCopyOfSource(values, "element 0");
  ExpectCopyOfSource(values + 28, "element 1");
  ExpectCopyOfSource(values + 56, "element 2");

  // An observer added to instance 1's registry is in no other.
  Append(values + 28, 0x82610020);
  EXPECT_EQ(Words(values + 28).size(), 3u);
  EXPECT_EQ(Words(values).size(), 2u);
  EXPECT_EQ(Words(values + 56).size(), 2u);
  EXPECT_EQ(Words(kVariable + kCurrent).size(), 2u);

  uint32_t element = 0;
  RunOnGuestThread([&] {
    ASSERT_TRUE(ser::SetCurrentInstance(1));
    element = rc::GetCurrentObjectRegistryElement(kVariable);
  });
  EXPECT_EQ(element, values + 28);
  uint32_t past = 1, error = 0;
  RunOnGuestThread([&] {
    ASSERT_TRUE(ser::SetCurrentInstance(3));  // no element: the array holds three
    past = rc::GetCurrentObjectRegistryElement(kVariable);
    error = ser::GetLastSystemError();
  });
  EXPECT_EQ(past, 0u);
  EXPECT_EQ(error, 0xE0000003u);
  EXPECT_EQ(rc::GetCurrentObjectRegistryElement(kVariable), kVariable + kCurrent);

  // The reset of instance 1: the initial registry's entries again.
  fw::ResetInstanceAll(1);
  ExpectCopyOfSource(values + 28, "element 1 after its reset");
  // Instance 0's reset names the array's first element, not the current registry.
  Append(kVariable + kCurrent, 0x82610030);
  Append(values, 0x82610030);
  rc::ResetObjectRegistryElement(kVariable, 0);
  EXPECT_EQ(Words(values).size(), 2u);
  EXPECT_EQ(Words(kVariable + kCurrent).size(), 3u);
  rc::ResetObjectRegistryElement(kVariable, 3);  // past the array: nothing

  ASSERT_TRUE(ser::LeaveMultiInstanceMode());
  EXPECT_EQ(ReadU32(kVariable + kValues), 0u);
  rc::DestroyObjectRegistryVariable(kVariable);
  // Both registries' lists gave their head nodes back; the source is untouched.
  for (const uint32_t list : {kCurrent, kCurrent + kStack, kInitial, kInitial + kStack})
    EXPECT_EQ(ReadU32(kVariable + list), 0u) << list;
  EXPECT_EQ(Words(kSource).size(), 2u);
  EXPECT_EQ(fw::GlobalRegistryIndexOf(kVariable), 0xFFFFu);
  tavo::online::shared_objects::ObjectRegistryDestroy(kSource);
}

TEST_F(OnlineObjectRegistryVariableTest, AnAssignmentReplacesTheListsAndToItselfChangesNothing) {
  BuildSource();
  constexpr uint32_t kOther = 0x82600300;
  tavo::online::shared_objects::CopyObjectRegistry(kOther, kSource);
  Append(kOther, 0x82610040);
  PlantU8(kOther + kSwitch, 0);
  EXPECT_EQ(tavo::online::shared_objects::AssignObjectRegistry(kOther, kSource), kOther);
  ExpectCopyOfSource(kOther, "assigned");
  tavo::online::shared_objects::AssignObjectRegistry(kOther, kOther);
  ExpectCopyOfSource(kOther, "assigned to itself");
  tavo::online::shared_objects::ObjectRegistryDestroy(kOther);
  tavo::online::shared_objects::ObjectRegistryDestroy(kSource);
}

}  // namespace
