// Owning lists of named objects.
#include "online/client_proxies/facilities/named_object_lists.h"

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/method.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Removes elements from lists that own their objects, either the first with a given name or all of
// them. Names come from a virtual call that fills a string supplied by the caller, who must
// destroy it afterwards. Clearing is built on removal by name: each pass reads the front element
// anew, asks its name, removes by it and checks that the list became shorter.
inline constexpr uint32_t kNamedObjectDeleteSlot = 0;
inline constexpr uint32_t kNamedObjectNameSlot = 2;

// The object's name into the FrameworkString at `out` (its table is the object's: the result's
// address comes first).
void ObjectName(uint32_t out, uint32_t object) {
  // The text starts as null, so the string never holds leftovers of the stack when the object's
  // method gets it.
  At<strings::FrameworkString>(out).chars = 0;
  vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(
      vdk::guest::MethodAddress(object, kNamedObjectNameSlot), out, object);
}

}  // namespace

bool RemoveNamedObject(uint32_t list, uint32_t name) {
  vdk::guest::Enter<"RemoveNamedObject">();
  // The text is borrowed from the caller's string and must live through the search. It is not read
  // after that, so deleting the object comes after its last use.
  const uint32_t wanted = At<strings::FrameworkString>(name).chars;
  const uint32_t node = strings::FindNodeInList(list, [&](uint32_t candidate) {
    const uint32_t object = At<vdk::be_u32>(candidate + strings::kListElement);
    if (object == 0) return false;
    StackLocal<strings::FrameworkString> own;
    ObjectName(own.address(), object);
    const bool equal = foundation::StringEquals(At<strings::FrameworkString>(own.address()).chars,
                                                wanted);
    // Each candidate's name is a string of its own; it is destroyed on a match and on a mismatch
    // alike, before the walk goes on.
    strings::StringDestroy(own.address());
    return equal;
  });
  if (node == 0) return false;
  // The object's address is taken from the node while the node still exists. The object is deleted
  // first, then the node that held it.
  const uint32_t object = At<vdk::be_u32>(node + strings::kListElement);
  vdk::guest::CallMethod<uint32_t(uint32_t, uint32_t)>(kNamedObjectDeleteSlot, object, 1);
  collections::ContainerListErase(list, node);
  return true;
}

void ClearNamedObjectList(uint32_t list) {
  vdk::guest::Enter<"ClearNamedObjectList">();
  while (At<strings::LinkedList>(list).size != 0) {
    const uint32_t head = At<strings::LinkedList>(list).head;
    // The count alone is not relied on: a list that claims elements but has no readable head ends
    // the loop.
    if (head == 0 || !vdk::guest::Holds<strings::ListNode>(head)) break;
    const uint32_t front = At<strings::ListNode>(head).next;
    // The head node carries no element, and its next is the front. A head that points to itself
    // means an empty ring whatever the count says. The byte check covers the links and the
    // four-byte element word.
    if (front == head || !vdk::guest::HoldsBytes(front, strings::kListElement + 4)) break;
    const uint32_t object = At<vdk::be_u32>(front + strings::kListElement);
    // The old count is the measure of progress: from 3 it must fall to 2 or less. Otherwise the
    // loop would meet the same front element again without end.
    const uint32_t before = At<strings::LinkedList>(list).size;
    bool removed = false;
    if (object == 0) {
      // No object to name or delete: its node goes alone.
      collections::ContainerListErase(list, front);
      removed = At<strings::LinkedList>(list).size < before;
    } else {
      StackLocal<strings::FrameworkString> name;
      ObjectName(name.address(), object);
      // Where several elements share this name, the first match is the front itself, so the
      // element just asked is the one removed.
      removed = RemoveNamedObject(list, name.address()) &&
                At<strings::LinkedList>(list).size < before;
      strings::StringDestroy(name.address());
    }
    if (!removed) {
      VDK_LOG_WARN(foundation::OnlineLog(), "named-object list {:#x}: clearing stopped with {} left",
                   list, static_cast<uint32_t>(At<strings::LinkedList>(list).size));
      return;
    }
  }
}

}  // namespace tavo::online::client_proxies
