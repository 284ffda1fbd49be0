// Small records of the serialisation layer: addressed targets, named record pairs and their
// table, the dual-list record, the owned byte vector's release.
#include "online/serialisation/registries/small_records.h"

#include <cstring>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/logging.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/foundation/sockets/address.h"
#include "online/serialisation/word_key_trees.h"
#include "online/shared_objects/classes/class_teardown.h"
#include "online/strings/containers/lookup_element_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::serialisation {
namespace {

using vdk::guest::At;

// The longest pair name kept: a prefix past it is cut.
constexpr uint32_t kMaxPairName = 255;

// The C text of `text`'s first `kMaxPairName` characters, on the guest stack for `use`.
template <typename Use>
void WithGuestText(const std::string& text, Use&& use) {
  const std::string cut = text.substr(0, kMaxPairName);
  // The frame has room for the cut text and its terminator, so at most 255 + 1 = 256 bytes. It
  // ends with this function, so `use` must not keep the address it is given.
  vdk::guest::StackFrame frame(static_cast<uint32_t>(cut.size()) + 1);
  std::memcpy(vdk::guest::HostOf(frame.locals()), cut.c_str(), cut.size() + 1);
  use(frame.locals());
}

// The characters of the FrameworkString at `string` (at most kMaxPairName of them).
std::string TextOf(uint32_t string) {
  std::string text;
  uint32_t chars = At<strings::FrameworkString>(string).chars;
  // Reading ends at a null pointer, after 255 characters, at the first byte outside guest memory
  // or at the terminator, so unterminated text is cut instead of being read past its memory.
  for (uint32_t i = 0; chars != 0 && i < kMaxPairName && vdk::guest::Holds<uint8_t>(chars + i);
       ++i) {
    const char c = static_cast<char>(At<uint8_t>(chars + i));
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

}  // namespace

uint32_t AddressedTargetCopyInit(uint32_t copy, uint32_t source) {
  vdk::guest::Enter<"AddressedTargetCopyInit">();
  // Both records refer to the same object afterwards, so the copy takes a reference of its own.
  // Whatever `copy` held before is overwritten without a release, so it must be fresh storage.
  const uint32_t object = At<AddressedObject>(source).buffer;
  At<AddressedObject>(copy).buffer = object;
  if (object != 0) foundation::RefCountedAddRefCall(object);
  foundation::CopyAddressBlock(copy + offsetof(AddressedObject, address),
                               source + offsetof(AddressedObject, address));
  return copy;
}

uint32_t NamedRecordPairTableGet(uint32_t table, uint32_t key) {
  vdk::guest::Enter<"NamedRecordPairTableGet">();
  const uint32_t pairs = table + offsetof(NamedRecordPairTableRecord, records);
  if (const uint32_t node = WordTreeFind(pairs, key); node != strings::TreeEnd(pairs)) {
    return At<strings::WordMapElement>(strings::TreeElement(node)).value;
  }
  // The key is appended as an unsigned decimal: prefix "peer" and key 7 give "peer7". A prefix of
  // 250 characters with key 1234567 makes 257, of which WithGuestText passes on the first 255.
  const std::string name = TextOf(table + offsetof(NamedRecordPairTableRecord, name)) +
                           std::to_string(key);
  uint32_t pair = core_runtime::FrameworkAllocate(sizeof(NamedRecordPairRecord),
                                                  core_runtime::AllocationCategory::kObject);
  if (pair != 0) {
    // The pair's constructor takes a FrameworkString, so the host text goes through the guest
    // stack into a temporary one, which is destroyed before the frame holding the characters ends.
    WithGuestText(name, [&](uint32_t text) {
      vdk::guest::StackLocal<strings::FrameworkString> held;
      strings::StringFromCString(held.address(), text);
      NamedRecordPairInit(pair, held.address());
      strings::StringDestroy(held.address());
    });
  }
  vdk::guest::StackLocal<strings::WordMapElement> element;
  element->key = key;
  element->value = pair;
  // The search above found no node for this key, so the insertion adds a new one. The element is a
  // stack temporary, and its size is passed along with its address.
  WordTreeInsert(pairs, element.address(), sizeof(strings::WordMapElement));
  return pair;
}

uint32_t DualListRecordInit(uint32_t record, bool flag) {
  vdk::guest::Enter<"DualListRecordInit">();
  // Only the lists and the flag are written; the two words between the lists, bytes 8 to 15, keep
  // what the storage held.
  collections::ContainerListInit(record + offsetof(DualListRecord, first));
  collections::ContainerListInit(record + offsetof(DualListRecord, second));
  At<DualListRecord>(record).flag = flag ? 1 : 0;
  return record;
}

void OwnedByteVectorRelease(uint32_t owner) {
  vdk::guest::Enter<"OwnedByteVectorRelease">();
  const uint32_t vector = At<vdk::be_u32>(owner);
  if (vector == 0) return;
  strings::Vector& bytes = At<strings::Vector>(vector);
  // Setting the end back to the start leaves no elements for the deletion to deal with, while the
  // start still names the storage.
  bytes.last = bytes.first;
  shared_objects::ByteVectorDelete(vector, 1);
  // Clearing the owner's word makes a repeated release return at the null check above instead of
  // deleting the vector twice.
  At<vdk::be_u32>(owner) = 0;
}

}  // namespace tavo::online::serialisation
