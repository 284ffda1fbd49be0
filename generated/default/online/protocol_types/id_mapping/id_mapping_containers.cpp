// The id-mapping service's containers and their message fields.
#include "online/protocol_types/id_mapping/id_mapping_containers.h"

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/collections/container_lists.h"
#include "online/collections/container_trees.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/objects/objects_records.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/id_mapping/protocol_types_id_mapping_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/serialisation/streams/stream_values.h"
#include "online/strings/containers/container_walks.h"
#include "online/strings/containers/ordered_tree_search.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// A container's count goes first on the wire but is known only after its one walk: a zero word
// is written where it goes and set to the count of the entries the walk met.
bool WriteCountPlace(uint32_t stream, uint32_t& count_at) {
  // The size before the write is the offset of the count's place, so it has to be taken first. In
  // a stream of 10 bytes, count_at is 10, the count fills bytes 10 to 13 and the entries follow
  // from 14.
  count_at = foundation::MessageStreamSize(stream);
  // Zero has the same bytes in either order, so the big-endian local needs no conversion here.
  StackLocal<vdk::be_u32> zero;
  *zero = 0;
  return serialisation::StreamWrite(stream, zero.address(), 4, 1);
}
// Called once the entries are written. It looks up the buffer and its data address afresh, so it
// does not depend on an address taken before those writes.
bool SetCount(uint32_t stream, uint32_t count_at, uint32_t count) {
  const uint32_t buffer = foundation::MessageStreamGetBuffer(stream);
  // The sum is made in 64 bits so that it cannot wrap: a count_at of 0xFFFFFFFE plus 4 would be 2
  // in 32 bits and pass. A place that was never written, with nothing after it, also fails here,
  // because the size is then still count_at.
  if (buffer == 0 || uint64_t{count_at} + 4 > foundation::MessageStreamSize(stream)) return false;
  const uint32_t data = At<foundation::PooledBufferView>(buffer).data;
  // These bytes go straight into the buffer, not through StreamWrite, so the little-endian order
  // is made by hand: a count of 0x102 is stored as 02 01 00 00.
  for (uint32_t i = 0; i < 4; ++i)
    At<uint8_t>(data + count_at + i) = static_cast<uint8_t>(count >> (8 * i));
  return true;
}

// --- Lists of one integer width ---------------------------------------------------------------

template <typename Value>
using BigEndian = vdk::be<Value>;

// Puts the value into a big-endian local, the form the nodes hold and ForEachValue reads back, and
// inserts it from there.
template <typename Value>
bool AppendValue(uint32_t list, Value value) {
  StackLocal<BigEndian<Value>> element;
  *element = value;
  // Inserting at the head node puts the element at the end of the list, which keeps the insertion
  // order. A result of 0 means that no node went in.
  return collections::ContainerListInsert(list, At<strings::LinkedList>(list).head,
                                          element.address(), sizeof(Value)) != 0;
}

// Walks by way of FindNodeInList, whose callback answers true to stop. The visitor itself has no
// answer, so it cannot end the walk early.
template <typename Value, typename Visit>
void ForEachValue(uint32_t list, Visit&& visit) {
  strings::FindNodeInList(list, [&visit](uint32_t node) {
    const uint32_t element = node + strings::kListElement;
    // The bytes are checked before they are read. A node whose value is not in held memory ends
    // the walk, and the values behind it are not visited.
    if (!vdk::guest::HoldsBytes(element, sizeof(Value))) return true;
    visit(static_cast<Value>(At<BigEndian<Value>>(element)));
    return false;
  });
}

// Writes the count's place, then the entries, then the count. For three u64 values that is 4 + 24
// = 28 bytes.
template <typename Value>
bool WriteList(uint32_t stream, uint32_t list) {
  uint32_t count_at = 0;
  bool written = WriteCountPlace(stream, count_at);
  uint32_t count = 0;
  strings::FindNodeInList(list, [&](uint32_t node) {
    // Stops at the same point as ForEachValue would. The entry is not counted, so the count never
    // includes a value that was passed over here.
    if (!vdk::guest::HoldsBytes(node + strings::kListElement, sizeof(Value))) return true;
    // A failed write is remembered in `written` but does not stop the walk; the remaining nodes
    // are still tried and counted. The element is handed over as it is stored, with its width.
    written &= serialisation::StreamWrite(stream, node + strings::kListElement, sizeof(Value), 1);
    ++count;
    return false;
  });
  // SetCount stands first so that it runs even when an entry failed to write; with the operands
  // swapped, the count would stay zero in that case.
  return SetCount(stream, count_at, count) && written;
}

// Replaces the list's contents. When an entry fails to read or to insert, the answer is false and
// the entries already read stay in the list, so a caller must not take false to mean an empty
// list.
template <typename Value>
bool ReadList(uint32_t stream, uint32_t list, uint32_t entry_wire_size) {
  collections::ContainerListClear(list);
  uint32_t count = 0;
  // The count comes from the message, so it is held against the bytes that are left before the
  // loop allocates a node per entry. With 20 bytes left and 8-byte entries, a count of 2 passes
  // and a count of 3 does not.
  if (!ReadElementCount(stream, entry_wire_size, count)) return false;
  StackLocal<BigEndian<Value>> element;
  for (uint32_t i = 0; i < count; ++i) {
    if (!serialisation::StreamRead(stream, element.address(), sizeof(Value), 1)) return false;
    // The same local is filled again for each entry, so each value has to be inserted before the
    // next read.
    if (collections::ContainerListInsert(list, At<strings::LinkedList>(list).head,
                                         element.address(), sizeof(Value)) == 0)
      return false;
  }
  return true;
}

// --- Maps keyed by one integer width ----------------------------------------------------------

template <typename Element>
using KeyOf = decltype(Element{}.key.get());

// Gives the key as a host integer. The map order therefore compares numbers, not the stored bytes.
template <typename Element>
auto KeyAt(uint32_t element) {
  return At<Element>(element).key.get();
}

// The two predicates are a pair: this one holds when the searched key sorts before the element,
// ElementBefore when the element sorts before the key. When neither holds, the keys are equal.
// Both compare unsigned, so 0xFFFFFFFF sorts last among u32 keys.
template <typename Element>
auto KeyBefore(KeyOf<Element> key) {
  return [key](uint32_t element) { return key < KeyAt<Element>(element); };
}
// Both predicates capture the key by value, so they stay valid whatever happens to the element it
// was read from.
template <typename Element>
auto ElementBefore(KeyOf<Element> key) {
  return [key](uint32_t element) { return KeyAt<Element>(element) < key; };
}

// The element must be complete before the call, since the whole record of sizeof(Element) bytes is
// handed to the tree along with the key's two predicates.
template <typename Element>
bool InsertElement(uint32_t map, uint32_t element) {
  const auto key = KeyAt<Element>(element);
  // False covers both a key that is already present and an insertion the tree refused. A caller
  // that has to tell them apart looks the key up afterwards, as ReadMap does.
  return collections::ContainerTreeInsertUnique(map, element, sizeof(Element),
                                                KeyBefore<Element>(key),
                                                ElementBefore<Element>(key))
      .inserted;
}

// Returns the address of the element inside its node, or 0 when the key is absent.
template <typename Element>
uint32_t FindElement(uint32_t map, KeyOf<Element> key) {
  // TreeFind takes the predicates in the opposite order to ContainerTreeInsertUnique. Both take an
  // element address and answer a bool, so a swapped pair would still compile.
  const uint32_t node =
      strings::TreeFind(map, ElementBefore<Element>(key), KeyBefore<Element>(key));
  // The end node stands for "not found" and is turned into 0 so that callers can test the result
  // without knowing the tree.
  return node == strings::TreeEnd(map) ? 0u : node + strings::kTreeElement;
}

template <typename Element, typename Visit>
void ForEachElement(uint32_t map, Visit&& visit) {
  strings::ForEachInTree(map, [&visit](uint32_t node) {
    const uint32_t element = node + strings::kTreeElement;
    // An element that is not in held memory is skipped and the walk goes on, unlike the list walk,
    // which ends there.
    if (vdk::guest::HoldsBytes(element, sizeof(Element))) visit(element);
  });
}

// The width of the key itself, 8 or 4 bytes, which is also its width on the wire.
template <typename Element>
uint32_t KeyWidth() {
  return sizeof(KeyOf<Element>);
}
// Taken from the record's layout, so any padding between key and value stays in memory and never
// reaches the wire.
template <typename Element>
constexpr uint32_t ValueOffset() {
  return offsetof(Element, value);
}

// The value of an element on the wire: the u64 and u32 as they are, the bool as one byte.
template <typename Element>
bool WriteValue(uint32_t stream, uint32_t element) {
  const uint32_t value = element + ValueOffset<Element>();
  // A value one byte wide is treated as a bool. An element type with a one-byte number as its
  // value would lose that number here, as anything above 1 is written as 1.
  if constexpr (sizeof(Element{}.value) == 1) {
    // The bool byte as StreamWriteBoolByte writes it (1 or 0), with the write's answer kept.
    StackLocal<vdk::be_u8> byte;
    *byte = At<vdk::be_u8>(value) != 0 ? 1 : 0;
    return serialisation::StreamWrite(stream, byte.address(), 1, 1);
  } else {
    // The value is passed from where it lies in the element; its width tells the stream how many
    // bytes to take.
    return serialisation::StreamWrite(stream, value, sizeof(Element{}.value), 1);
  }
}
template <typename Element>
bool ReadValue(uint32_t stream, uint32_t element) {
  const uint32_t value = element + ValueOffset<Element>();
  if constexpr (sizeof(Element{}.value) == 1) {
    // The raw byte is read straight into the element and then reduced in place, so a wire byte of
    // 7 is stored as 1. On failure the element is not inserted, because ReadMap returns first.
    if (!serialisation::StreamReadByte(stream, value)) return false;
    At<vdk::be_u8>(value) = At<vdk::be_u8>(value) != 0 ? 1 : 0;
    return true;
  } else {
    return serialisation::StreamRead(stream, value, sizeof(Element{}.value), 1);
  }
}

// Same three steps as WriteList. A bool map with two entries takes 4 + 2 * 9 = 22 bytes.
template <typename Element>
bool WriteMap(uint32_t stream, uint32_t map) {
  uint32_t count_at = 0;
  bool written = WriteCountPlace(stream, count_at);
  uint32_t count = 0;
  // An element that ForEachElement skips is neither written nor counted, so the count and the
  // entries stay in step.
  ForEachElement<Element>(map, [&](uint32_t element) {
    // The element's address serves as the key's address, which requires the key to be the first
    // member of every element type. ReadMap relies on the same layout.
    written &= serialisation::StreamWrite(stream, element, KeyWidth<Element>(), 1);
    written &= WriteValue<Element>(stream, element);
    ++count;
  });
  return SetCount(stream, count_at, count) && written;
}

// Replaces the map's contents. As with ReadList, a failure part way leaves the entries read up to
// then in the map.
template <typename Element>
bool ReadMap(uint32_t stream, uint32_t map, uint32_t entry_wire_size) {
  collections::ContainerTreeClear(map);
  uint32_t count = 0;
  // The entry size is the one on the wire: with 30 bytes left and 12-byte entries, a count of 2
  // needs 24 and passes, while 3 would need 36 and is refused.
  if (!ReadElementCount(stream, entry_wire_size, count)) return false;
  StackLocal<Element> element;
  for (uint32_t i = 0; i < count; ++i) {
    // Key before value, as WriteMap lays them out. With the entries 5 -> 1 and 5 -> 2, both are
    // consumed, the map ends with the single entry 5 -> 1 and the read still answers true.
    if (!serialisation::StreamRead(stream, element.address(), KeyWidth<Element>(), 1) ||
        !ReadValue<Element>(stream, element.address()))
      return false;
    // A repeated key keeps its first value; a refused insertion (a damaged map) ends the read.
    if (!InsertElement<Element>(map, element.address()) &&
        FindElement<Element>(map, KeyAt<Element>(element.address())) == 0)
      return false;
  }
  return true;
}

// Builds the element on the guest stack and inserts it. A present key keeps its old value, so this
// cannot be used to update an entry.
template <typename Element, typename Value>
bool InsertEntry(uint32_t map, KeyOf<Element> key, Value value) {
  StackLocal<Element> element;
  // The element starts from its default, so nothing left on the stack shows through in a member
  // that is not set below.
  At<Element>(element.address()) = Element{};
  At<Element>(element.address()).key = key;
  At<Element>(element.address()).value = value;
  return InsertElement<Element>(map, element.address());
}

}  // namespace

// --- Lists ------------------------------------------------------------------------------------

bool ConstructUInt64List(uint32_t list) {
  vdk::guest::Enter<"ConstructUInt64List">();
  return collections::ContainerListInit(list);
}
void ClearUInt64List(uint32_t list) {
  vdk::guest::Enter<"ClearUInt64List">();
  collections::ContainerListClear(list);
}
void DestroyUInt64List(uint32_t list) {
  vdk::guest::Enter<"DestroyUInt64List">();
  collections::ContainerListDestroy(list);
}
bool AppendToUInt64List(uint32_t list, uint64_t value) {
  vdk::guest::Enter<"AppendToUInt64List">();
  return AppendValue<uint64_t>(list, value);
}
void ForEachInUInt64List(uint32_t list, const std::function<void(uint64_t)>& visit) {
  ForEachValue<uint64_t>(list, visit);
}

bool ConstructUInt32List(uint32_t list) {
  vdk::guest::Enter<"ConstructUInt32List">();
  return collections::ContainerListInit(list);
}
void ClearUInt32List(uint32_t list) {
  vdk::guest::Enter<"ClearUInt32List">();
  collections::ContainerListClear(list);
}
void DestroyUInt32List(uint32_t list) {
  vdk::guest::Enter<"DestroyUInt32List">();
  collections::ContainerListDestroy(list);
}
bool AppendToUInt32List(uint32_t list, uint32_t value) {
  vdk::guest::Enter<"AppendToUInt32List">();
  return AppendValue<uint32_t>(list, value);
}
void ForEachInUInt32List(uint32_t list, const std::function<void(uint32_t)>& visit) {
  ForEachValue<uint32_t>(list, visit);
}

uint32_t ContainerCount(uint32_t container) {
  // Reads the head's size word without a walk. A walk that meets a damaged node can yield fewer
  // entries, which is why the writers count for themselves.
  return At<strings::LinkedList>(container).size;
}

// --- Maps -------------------------------------------------------------------------------------

bool ConstructUInt64ToUInt32Map(uint32_t map) {
  vdk::guest::Enter<"ConstructUInt64ToUInt32Map">();
  return collections::ContainerTreeInit(map);
}
void ClearUInt64ToUInt32Map(uint32_t map) {
  vdk::guest::Enter<"ClearUInt64ToUInt32Map">();
  collections::ContainerTreeClear(map);
}
void DestroyUInt64ToUInt32Map(uint32_t map) {
  vdk::guest::Enter<"DestroyUInt64ToUInt32Map">();
  collections::ContainerTreeDestroy(map);
}
bool InsertIntoUInt64ToUInt32Map(uint32_t map, uint64_t key, uint32_t value) {
  vdk::guest::Enter<"InsertIntoUInt64ToUInt32Map">();
  return InsertEntry<UInt64ToUInt32Element>(map, key, value);
}
bool FindInUInt64ToUInt32Map(uint32_t map, uint64_t key, uint32_t& value) {
  vdk::guest::Enter<"FindInUInt64ToUInt32Map">();
  const uint32_t element = FindElement<UInt64ToUInt32Element>(map, key);
  // The value is copied only on a hit, so a default the caller placed in `value` beforehand
  // survives a miss.
  if (element != 0) value = At<UInt64ToUInt32Element>(element).value;
  return element != 0;
}
void ForEachInUInt64ToUInt32Map(uint32_t map,
                                const std::function<void(uint64_t, uint32_t)>& visit) {
  ForEachElement<UInt64ToUInt32Element>(map, [&visit](uint32_t element) {
    visit(At<UInt64ToUInt32Element>(element).key, At<UInt64ToUInt32Element>(element).value);
  });
}

bool ConstructUInt32ToUInt64Map(uint32_t map) {
  vdk::guest::Enter<"ConstructUInt32ToUInt64Map">();
  return collections::ContainerTreeInit(map);
}
void ClearUInt32ToUInt64Map(uint32_t map) {
  vdk::guest::Enter<"ClearUInt32ToUInt64Map">();
  collections::ContainerTreeClear(map);
}
void DestroyUInt32ToUInt64Map(uint32_t map) {
  vdk::guest::Enter<"DestroyUInt32ToUInt64Map">();
  collections::ContainerTreeDestroy(map);
}
bool InsertIntoUInt32ToUInt64Map(uint32_t map, uint32_t key, uint64_t value) {
  vdk::guest::Enter<"InsertIntoUInt32ToUInt64Map">();
  return InsertEntry<UInt32ToUInt64Element>(map, key, value);
}
bool FindInUInt32ToUInt64Map(uint32_t map, uint32_t key, uint64_t& value) {
  vdk::guest::Enter<"FindInUInt32ToUInt64Map">();
  const uint32_t element = FindElement<UInt32ToUInt64Element>(map, key);
  if (element != 0) value = At<UInt32ToUInt64Element>(element).value;
  return element != 0;
}
void ForEachInUInt32ToUInt64Map(uint32_t map,
                                const std::function<void(uint32_t, uint64_t)>& visit) {
  ForEachElement<UInt32ToUInt64Element>(map, [&visit](uint32_t element) {
    visit(At<UInt32ToUInt64Element>(element).key, At<UInt32ToUInt64Element>(element).value);
  });
}

bool ConstructUInt64ToBoolMap(uint32_t map) {
  vdk::guest::Enter<"ConstructUInt64ToBoolMap">();
  return collections::ContainerTreeInit(map);
}
void ClearUInt64ToBoolMap(uint32_t map) {
  vdk::guest::Enter<"ClearUInt64ToBoolMap">();
  collections::ContainerTreeClear(map);
}
void DestroyUInt64ToBoolMap(uint32_t map) {
  vdk::guest::Enter<"DestroyUInt64ToBoolMap">();
  collections::ContainerTreeDestroy(map);
}
bool InsertIntoUInt64ToBoolMap(uint32_t map, uint64_t key, bool value) {
  vdk::guest::Enter<"InsertIntoUInt64ToBoolMap">();
  // The bool is stored as a byte of exactly 1 or 0, the same form ReadValue leaves behind.
  return InsertEntry<UInt64ToBoolElement>(map, key, static_cast<uint8_t>(value ? 1 : 0));
}
bool FindInUInt64ToBoolMap(uint32_t map, uint64_t key, bool& value) {
  vdk::guest::Enter<"FindInUInt64ToBoolMap">();
  const uint32_t element = FindElement<UInt64ToBoolElement>(map, key);
  if (element != 0) value = At<UInt64ToBoolElement>(element).value != 0;
  return element != 0;
}
void ForEachInUInt64ToBoolMap(uint32_t map, const std::function<void(uint64_t, bool)>& visit) {
  ForEachElement<UInt64ToBoolElement>(map, [&visit](uint32_t element) {
    visit(At<UInt64ToBoolElement>(element).key, At<UInt64ToBoolElement>(element).value != 0);
  });
}

// --- Fields -----------------------------------------------------------------------------------

bool WriteUInt64ListField(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"WriteUInt64ListField">();
  return WriteList<uint64_t>(stream, list);
}
bool ReadUInt64ListField(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"ReadUInt64ListField">();
  return ReadList<uint64_t>(stream, list, kUInt64ListEntryWireSize);
}
bool WriteUInt32ListField(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"WriteUInt32ListField">();
  return WriteList<uint32_t>(stream, list);
}
bool ReadUInt32ListField(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"ReadUInt32ListField">();
  return ReadList<uint32_t>(stream, list, kUInt32ListEntryWireSize);
}
bool WriteUInt64ToUInt32MapField(uint32_t stream, uint32_t map) {
  vdk::guest::Enter<"WriteUInt64ToUInt32MapField">();
  return WriteMap<UInt64ToUInt32Element>(stream, map);
}
bool ReadUInt64ToUInt32MapField(uint32_t stream, uint32_t map) {
  vdk::guest::Enter<"ReadUInt64ToUInt32MapField">();
  // The wire size is given separately because an element in memory may be larger than the 8 + 4
  // bytes it takes in a message.
  return ReadMap<UInt64ToUInt32Element>(stream, map, kUInt64ToUInt32EntryWireSize);
}
bool WriteUInt32ToUInt64MapField(uint32_t stream, uint32_t map) {
  vdk::guest::Enter<"WriteUInt32ToUInt64MapField">();
  return WriteMap<UInt32ToUInt64Element>(stream, map);
}
bool ReadUInt32ToUInt64MapField(uint32_t stream, uint32_t map) {
  vdk::guest::Enter<"ReadUInt32ToUInt64MapField">();
  return ReadMap<UInt32ToUInt64Element>(stream, map, kUInt32ToUInt64EntryWireSize);
}
bool WriteUInt64ToBoolMapField(uint32_t stream, uint32_t map) {
  vdk::guest::Enter<"WriteUInt64ToBoolMapField">();
  return WriteMap<UInt64ToBoolElement>(stream, map);
}
bool ReadUInt64ToBoolMapField(uint32_t stream, uint32_t map) {
  vdk::guest::Enter<"ReadUInt64ToBoolMapField">();
  return ReadMap<UInt64ToBoolElement>(stream, map, kUInt64ToBoolEntryWireSize);
}

// --- The containers of each method -------------------------------------------------------------

namespace {
// The members are construct, destroy, write and read, in that order. The writer and the reader
// have the same signature, so exchanging them would compile without complaint.
constexpr IdMappingContainerKind kUInt64ListKind{&ConstructUInt64List, &DestroyUInt64List,
                                                 &WriteUInt64ListField, &ReadUInt64ListField};
constexpr IdMappingContainerKind kUInt32ListKind{&ConstructUInt32List, &DestroyUInt32List,
                                                 &WriteUInt32ListField, &ReadUInt32ListField};
constexpr IdMappingContainerKind kUInt64ToUInt32Kind{
    &ConstructUInt64ToUInt32Map, &DestroyUInt64ToUInt32Map, &WriteUInt64ToUInt32MapField,
    &ReadUInt64ToUInt32MapField};
constexpr IdMappingContainerKind kUInt32ToUInt64Kind{
    &ConstructUInt32ToUInt64Map, &DestroyUInt32ToUInt64Map, &WriteUInt32ToUInt64MapField,
    &ReadUInt32ToUInt64MapField};
constexpr IdMappingContainerKind kUInt64ToBoolKind{&ConstructUInt64ToBoolMap,
                                                   &DestroyUInt64ToBoolMap,
                                                   &WriteUInt64ToBoolMapField,
                                                   &ReadUInt64ToBoolMapField};
constexpr uint32_t kMethodCount = 4;
// Entry i of both tables belongs to method i + 1, so the two must be kept in the same order.
// Method 2 is the only one that takes u32 ids.
constexpr const IdMappingContainerKind* kParameterKinds[kMethodCount] = {
    &kUInt64ListKind, &kUInt32ListKind, &kUInt64ListKind, &kUInt64ListKind};
// Every result is a map; ReadReply depends on that when it uses a tree head as its scratch
// container.
constexpr const IdMappingContainerKind* kResultKinds[kMethodCount] = {
    &kUInt64ToUInt32Kind, &kUInt32ToUInt64Kind, &kUInt64ToBoolKind, &kUInt64ToBoolKind};
uint32_t MethodIndex(uint32_t method) {
  // Maps 1 to 4 onto 0 to 3. Any other number, such as 0 or 5, falls back to index 0, which keeps
  // the table access in range but yields method 1's containers, so callers check the number first
  // if that matters.
  return method >= 1 && method <= kMethodCount ? method - 1 : 0u;
}
}  // namespace

const IdMappingContainerKind& IdMappingParameterKind(uint32_t method) {
  return *kParameterKinds[MethodIndex(method)];
}
const IdMappingContainerKind& IdMappingResultKind(uint32_t method) {
  return *kResultKinds[MethodIndex(method)];
}

}  // namespace tavo::online::protocol_types
