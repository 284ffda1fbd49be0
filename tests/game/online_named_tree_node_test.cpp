// The named tree node: construction, attaching children in order with the change hook, the
// type tests of both classes, and the deleting destructors detaching the children.
#include <cstdint>

#include <gtest/gtest.h>

#include <vdk/guest/method.h>

#include "game/online_fixture.h"
#include "online/collections/named_objects.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/online_methods.h"
#include "online/shared_objects/registry/named_tree_node.h"
#include "online/strings/text/framework_string.h"

namespace {

namespace collections = tavo::online::collections;
namespace core = tavo::online::core_runtime;
namespace so = tavo::online::shared_objects;
namespace strings = tavo::online::strings;

// Guest addresses: the C text "root" and, at 0x40 past it, the string word that NewNode passes as
// the name.
constexpr uint32_t kText = 0x82600000;
constexpr uint32_t kName = 0x82600040;
constexpr uint32_t kTable = 0x82601000;  // a subclass's table with a hook of its own
// An entry of a method run, used as the address a test double is registered under; the number lies
// outside the node's own methods, so the plain nodes' tables stay as they are.
constexpr uint32_t kHook = tavo::online::MethodRun(47, tavo::online::MethodGroup::kSmallMembers)
                               .Address(52);

class OnlineMembersNamedTreeNodeTest : public OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    // The text has to be in guest memory before DuplicateString reads it. The tests then find the
    // name through the word at kName.
    PlantString(kText, "root");
    strings::DuplicateString(kName, kText);
  }
  // A plain node in framework memory with a count of 1. The test that calls this owns the node and
  // must end it with the deleting destructor and flag 1, or with flag 0 followed by
  // FrameworkDelete.
  uint32_t NewNode() {
    const uint32_t node = core::FrameworkNew(40, 0, 0);
    so::NamedTreeNodeInit(node, kName);
    return node;
  }
  // The children's node pointers, front to back.
  std::vector<uint32_t> Children(uint32_t node) {
    std::vector<uint32_t> children;
    const uint32_t head = ReadU32(node + 24);
    // The list is a ring: the word at +24 is its head, each link starts with the next link and
    // holds its value at +8. The walk ends on coming back to the head, so an empty list is a head
    // that points at itself.
    for (uint32_t at = ReadU32(head); at != head; at = ReadU32(at))
      children.push_back(ReadU32(at + 8));
    // Each call also checks the stored count against the links walked, so every test that reads
    // the children checks both.
    EXPECT_EQ(children.size(), ReadU32(node + 28));
    return children;
  }
};

TEST_F(OnlineMembersNamedTreeNodeTest, ANewNodeHasItsNameCountOneAndNoRelatives) {
  const uint32_t node = NewNode();
  EXPECT_EQ(ReadU32(node), so::NamedTreeNodeTable());
  EXPECT_EQ(ReadU32(node + 4), 1u);
  EXPECT_EQ(ReadString(ReadU32(node + 8)), "root");
  // The node holds a duplicate of the name, at another address than the caller's text.
  EXPECT_NE(ReadU32(node + 8), ReadU32(kName));
  EXPECT_EQ(ReadU32(node + 12), 1u);
  EXPECT_EQ(ReadU32(node + 16), 0u);
  EXPECT_EQ(ReadU32(node + 20), 0u);  // parent
  EXPECT_TRUE(Children(node).empty());
  so::NamedTreeNodeDeletingDestroy(node, 1);
}

TEST_F(OnlineMembersNamedTreeNodeTest, ChildrenAreAttachedInOrderAndTheHookRunsOncePerChild) {
  // A subclass whose slot 6 counts the calls.
  const uint32_t node = NewNode();
  // All seven slots are copied first, so calls other than the hook still reach the real methods.
  // Slot 6 lies at 4 * 6 = 24, which the next write replaces.
  for (uint32_t slot = 0; slot < 7; ++slot)
    PlantU32(kTable + 4 * slot, ReadU32(ReadU32(node) + 4 * slot));
  PlantU32(kTable + 24, kHook);
  int hooks = 0;
  RegisterDouble<void(uint32_t)>(kHook, [&](uint32_t object) {
    EXPECT_EQ(object, node);
    ++hooks;
  });
  // Only this node gets the copied table. The children made below keep the ordinary one, so the
  // counter moves for the parent alone.
  PlantU32(node, kTable);
  const uint32_t a = NewNode(), b = NewNode(), c = NewNode();
  EXPECT_TRUE(so::NamedTreeNodeAddChild(node, a));
  EXPECT_EQ(ReadU32(a + 20), node);
  EXPECT_EQ(hooks, 1);
  EXPECT_TRUE(so::NamedTreeNodeAddChild(node, b));
  EXPECT_TRUE(so::NamedTreeNodeAddChild(node, c));
  EXPECT_EQ(Children(node), (std::vector<uint32_t>{a, b, c}));
  EXPECT_EQ(hooks, 3);
  // The destructor detaches every child; the children themselves live on.
  so::NamedTreeNodeDeletingDestroy(node, 1);
  for (uint32_t child : {a, b, c}) {
    EXPECT_EQ(ReadU32(child + 20), 0u);
    // The parent's end leaves the child's count at 1, the child's own. The child is therefore
    // still alive and is deleted here by the test.
    EXPECT_EQ(ReadU32(child + 4), 1u);
    so::NamedTreeNodeDeletingDestroy(child, 1);
  }
}

TEST_F(OnlineMembersNamedTreeNodeTest, AChildOfAnotherParentKeepsThatParentWhenTheFirstGoes) {
  const uint32_t first = NewNode(), second = NewNode(), child = NewNode();
  so::NamedTreeNodeAddChild(first, child);
  // The second attach overwrites the child's parent word but does not take the child out of the
  // first node's list.
  so::NamedTreeNodeAddChild(second, child);  // listed by both, its parent the second
  so::NamedTreeNodeDeletingDestroy(first, 1);
  // The first node's destructor walks a list that still names the child, yet clears the parent
  // word only where it names the node being destroyed. Clearing it regardless would cut the child
  // off from the second node.
  EXPECT_EQ(ReadU32(child + 20), second);
  EXPECT_EQ(Children(second), std::vector<uint32_t>{child});
  so::NamedTreeNodeDeletingDestroy(second, 1);
  EXPECT_EQ(ReadU32(child + 20), 0u);
  so::NamedTreeNodeDeletingDestroy(child, 1);
}

TEST_F(OnlineMembersNamedTreeNodeTest, BothClassesAnswerTheNodeIdentityAndItsBase) {
  const uint32_t node = NewNode();
  const uint32_t derived = core::FrameworkNew(40, 0, 0);
  so::NamedTreeNodeDerivedInit(derived, kName);
  // The derived class has two further words, at +32 and +36, which its own construction sets to
  // zero.
  EXPECT_EQ(ReadU32(derived + 32), 0u);
  EXPECT_EQ(ReadU32(derived + 36), 0u);
  for (uint32_t object : {node, derived}) {
    const uint32_t type = vdk::guest::CallMethod<uint32_t(uint32_t)>(3, object);
    // Slot 3 gives the same type id for both classes: the derived one has no identity of its own,
    // so the type test cannot tell them apart.
    EXPECT_EQ(type, so::GetTypeId());
    auto is_kind = [object](uint32_t id) {
      return vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(4, object, id);
    };
    // Slot 4 accepts the node's id and the id of its base, and refuses a different named object
    // type and zero.
    EXPECT_EQ(is_kind(so::GetTypeId()), 1u);
    EXPECT_EQ(is_kind(collections::NamedObjectType()), 1u);
    EXPECT_EQ(is_kind(collections::TypedNamedObjectGetType(0)), 0u);
    EXPECT_EQ(is_kind(0), 0u);
  }
  so::NamedTreeNodeDeletingDestroy(node, 1);
  // The destructor gives back the object's address even when flag 1 has freed the block, so the
  // result may be compared but not read through.
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(0, derived, 1u), derived);
}

TEST_F(OnlineMembersNamedTreeNodeTest, TheDeletingDestructorWithFlagZeroKeepsTheMemory) {
  const uint32_t node = NewNode();
  // Flag 0 tears the node down but leaves the block allocated, which is why its fields can be read
  // below and why the test must free it itself.
  EXPECT_EQ(so::NamedTreeNodeDeletingDestroy(node, 0), node);
  EXPECT_EQ(ReadU32(node + 24), 0u);  // the children list's head freed
  EXPECT_EQ(ReadU32(node + 4), 0u);
  core::FrameworkDelete(node);
}

TEST_F(OnlineMembersNamedTreeNodeTest, TheDerivedDestructorPutsItsOwnTableBackFirst) {
  const uint32_t derived = core::FrameworkNew(40, 0, 0);
  so::NamedTreeNodeDerivedInit(derived, kName);
  EXPECT_EQ(ReadU32(derived), so::NamedTreeNodeDerivedTable());
  // Flag 0 again, so that the emptied list can be seen in the block before it is freed.
  so::NamedTreeNodeDerivedDeletingDestroy(derived, 0);
  EXPECT_EQ(ReadU32(derived + 24), 0u);
  core::FrameworkDelete(derived);
}

}  // namespace
