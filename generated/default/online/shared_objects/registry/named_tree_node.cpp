/*
 * Builds, links and tears down named objects that form a tree. A node lists its children as plain
 * words and each child's link word points back to its parent; neither direction takes a reference,
 * so attaching a child does not keep it alive. Construction runs from the named-object base
 * outwards, each level writing its own class table over the previous one, and destruction runs
 * back down to that base. The derived class adds two words and otherwise shares the node's
 * behaviour, type identity included.
 */
#include "online/shared_objects/registry/named_tree_node.h"

#include <array>
#include <cstddef>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>

#include "online/collections/collections_object_methods.h"
#include "online/collections/container_lists.h"
#include "online/collections/named_objects.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/serialisation/teardown/small_destructors.h"
#include "online/shared_objects/member_lists_internal.h"
#include "online/shared_objects/shared_objects_member_records.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/containers/container_accessors.h"
#include "online/strings/containers/container_walks.h"

namespace tavo::online::shared_objects {

namespace {

using vdk::guest::At;

constexpr std::array<uint32_t, 7> kNamedTreeNodeSlots{
    kNamedTreeNodeDeletingDestroyEntry.kAddress,  foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress, kNamedTreeNodeGetTypeIdEntry.kAddress,
    kNamedTreeNodeIsKindOfEntry.kAddress,         collections::kNamedObjectAnswerOneEntry.kAddress,
    serialisation::kNoOperationEntry.kAddress};
// Differs from the node's slots only in 0 and 3; the order is the slot numbering and has to stay
// the same in both arrays.
constexpr std::array<uint32_t, 7> kNamedTreeNodeDerivedSlots{
    kNamedTreeNodeDerivedDeletingDestroyEntry.kAddress,
    foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress,
    kNamedTreeNodeDerivedGetTypeIdEntry.kAddress,
    kNamedTreeNodeIsKindOfEntry.kAddress,
    collections::kNamedObjectAnswerOneEntry.kAddress,
    serialisation::kNoOperationEntry.kAddress};
constinit const foundation::FrameworkClass kNamedTreeNodeClass{"NamedTreeNode",
                                                               kNamedTreeNodeSlots};
constinit const foundation::FrameworkClass kNamedTreeNodeDerivedClass{"NamedTreeNodeDerived",
                                                                      kNamedTreeNodeDerivedSlots};

NamedTreeNodeRecord& Node(uint32_t node) {
  return At<NamedTreeNodeRecord>(node);
}

uint32_t Children(uint32_t node) {
  return node + offsetof(NamedTreeNodeRecord, children);
}

}  // namespace

uint32_t NamedTreeNodeTable() {
  return kNamedTreeNodeClass.Table();
}

uint32_t NamedTreeNodeDerivedTable() {
  return kNamedTreeNodeDerivedClass.Table();
}

uint32_t NamedTreeNodeInit(uint32_t node, uint32_t name) {
  vdk::guest::Enter<"NamedTreeNodeInit">();
  collections::NamedObjectInit(node, name);
  // Has to follow NamedObjectInit, so that the node's slots are the ones left in place.
  Node(node).base.table = NamedTreeNodeTable();
  collections::ContainerListInit(Children(node));
  return node;
}

uint32_t NamedTreeNodeDerivedInit(uint32_t node, uint32_t name) {
  vdk::guest::Enter<"NamedTreeNodeDerivedInit">();
  // Leaves the plain node's table in the object, which the next line replaces. The block must be
  // large enough for the derived record, since the two words lie beyond the node part.
  NamedTreeNodeInit(node, name);
  At<NamedTreeNodeDerivedRecord>(node).node.base.table = NamedTreeNodeDerivedTable();
  At<NamedTreeNodeDerivedRecord>(node).words[0] = 0;
  At<NamedTreeNodeDerivedRecord>(node).words[1] = 0;
  return node;
}

bool NamedTreeNodeAddChild(uint32_t node, uint32_t child) {
  vdk::guest::Enter<"NamedTreeNodeAddChild">();
  // A child that is not a readable node (0 among them) is refused before anything is written.
  if (!vdk::guest::Holds<NamedTreeNodeRecord>(child)) return false;
  // The append comes first because it can be refused; the child's link is written only once the
  // child is listed, so a refusal leaves both nodes as they were.
  if (ListAppendWord(Children(node), child) == 0) return false;
  Node(child).base.link = node;
  // Called after list and link are both written, so the handler sees the finished attachment. A
  // node whose slot 6 cannot be read skips the call and the child stays attached.
  if (strings::MethodSlotReadable(node, kOnChildrenChangedSlot))
    vdk::guest::CallMethod<void(uint32_t)>(kOnChildrenChangedSlot, node);
  return true;
}

void NamedTreeNodeDestroy(uint32_t node) {
  vdk::guest::Enter<"NamedTreeNodeDestroy">();
  // The search serves as a plain walk: the callback answers false for each child, so no match ends
  // it early. It has to run before the list is destroyed.
  strings::FindInWordList(Children(node), [node](uint32_t child) {
    // A child added to A and then to B is still in A's list but links to B, so destroying A leaves
    // that link alone. A child listed twice is cleared on the first visit and skipped on the
    // second.
    if (vdk::guest::Holds<NamedTreeNodeRecord>(child) && Node(child).base.link == node)
      Node(child).base.link = 0;
    return false;
  });
  collections::ContainerListDestroy(Children(node));
  collections::NamedObjectDestroy(node);
}

void NamedTreeNodeDerivedDestroy(uint32_t node) {
  vdk::guest::Enter<"NamedTreeNodeDerivedDestroy">();
  // A further subclass may have left its own table here; from this point the object answers as the
  // derived node again.
  Node(node).base.table = NamedTreeNodeDerivedTable();
  NamedTreeNodeDestroy(node);
}

uint32_t NamedTreeNodeDeletingDestroy(uint32_t node, uint32_t flags) {
  vdk::guest::Enter(kNamedTreeNodeDeletingDestroyEntry);
  NamedTreeNodeDestroy(node);
  // The flags matter only here: the node is already destroyed, and they decide whether its storage
  // goes too.
  return strings::DeletePlainObject(node, flags);
}
VDK_GUEST_FUNCTION(kNamedTreeNodeDeletingDestroyEntry, NamedTreeNodeDeletingDestroy);

uint32_t NamedTreeNodeDerivedDeletingDestroy(uint32_t node, uint32_t flags) {
  vdk::guest::Enter(kNamedTreeNodeDerivedDeletingDestroyEntry);
  NamedTreeNodeDerivedDestroy(node);
  return strings::DeletePlainObject(node, flags);
}
VDK_GUEST_FUNCTION(kNamedTreeNodeDerivedDeletingDestroyEntry, NamedTreeNodeDerivedDeletingDestroy);

uint32_t GetTypeId() {
  return kNamedTreeNodeType;
}

uint32_t NamedTreeNodeGetTypeId(uint32_t /*node*/) {
  vdk::guest::Enter(kNamedTreeNodeGetTypeIdEntry);
  return kNamedTreeNodeType;
}
VDK_GUEST_FUNCTION(kNamedTreeNodeGetTypeIdEntry, NamedTreeNodeGetTypeId);

// Gives the same identity as the plain node, so a type id cannot tell the two classes apart.
uint32_t NamedTreeNodeDerivedGetTypeId(uint32_t /*node*/) {
  vdk::guest::Enter(kNamedTreeNodeDerivedGetTypeIdEntry);
  return kNamedTreeNodeType;
}
VDK_GUEST_FUNCTION(kNamedTreeNodeDerivedGetTypeIdEntry, NamedTreeNodeDerivedGetTypeId);

// Sits in slot 4 of both classes and never looks at the node, so a subclass with an identity of
// its own needs its own version.
uint32_t IsKindOf(uint32_t /*node*/, uint32_t type_id) {
  vdk::guest::Enter(kNamedTreeNodeIsKindOfEntry);
  return type_id == kNamedTreeNodeType || type_id == collections::NamedObjectType() ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kNamedTreeNodeIsKindOfEntry, IsKindOf);

}  // namespace tavo::online::shared_objects
