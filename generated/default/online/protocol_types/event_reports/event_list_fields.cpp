// The list fields of the event-reporting service.
#include "online/protocol_types/event_reports/event_list_fields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/protocol_types/event_reports/event_records.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/event_reports/protocol_types_event_records.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::protocol_types {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Takes a snapshot of the element addresses (inside the nodes, not the nodes themselves) before
// the caller does anything with them. Clearing, counting and writing all go through it, so a list
// with a broken link is handled up to the same element by each.
template <typename Element>
std::vector<uint32_t> ElementsOf(uint32_t list) {
  return connection_manager::OwnedListElements<Element>(list);
}

// Writes from a guest stack word because StreamWrite takes a guest address. The count goes out as
// one 4-byte element, so a list of 3 starts with 03 00 00 00 on the wire.
bool WriteCount(uint32_t stream, size_t count) {
  StackLocal<vdk::be_u32> word;
  *word = static_cast<uint32_t>(count);
  return serialisation::StreamWrite(stream, word.address(), 4, 1);
}

uint32_t ListHead(uint32_t list) {
  return At<strings::LinkedList>(list).head;
}

// A node of zeros at the end of the list, or 0 when the list takes none.
uint32_t NewBlankNode(uint32_t list, uint32_t element_size) {
  // The zeros come from a stack local the size of a queued event, so element_size must not exceed
  // sizeof(QueuedEventRecord).
  StackLocal<QueuedEventRecord> blank;
  vdk::crt::Memset(blank.address(), 0, element_size);
  // Passing the head as the insert position is what puts the new node at the end.
  return collections::ContainerListInsert(list, ListHead(list), blank.address(), element_size);
}

constexpr std::array<uint32_t, 3> kEventTexts{offsetof(ReportedEventRecord, name),
                                              offsetof(ReportedEventRecord, value),
                                              offsetof(ReportedEventRecord, extra)};

}  // namespace

// --- String lists -------------------------------------------------------------------------------

bool ConstructStringList(uint32_t list) {
  vdk::guest::Enter<"ConstructStringList">();
  return collections::ContainerListInit(list);
}

void ClearStringList(uint32_t list) {
  vdk::guest::Enter<"ClearStringList">();
  // The strings have to go first: ContainerListClear gives back the nodes that hold the string
  // words, and the addresses collected here are dead after it.
  for (const uint32_t element : ElementsOf<strings::FrameworkString>(list))
    strings::StringDestroy(element);
  collections::ContainerListClear(list);
}

void DestroyStringList(uint32_t list) {
  vdk::guest::Enter<"DestroyStringList">();
  ClearStringList(list);
  collections::ContainerListDestroy(list);
}

bool AppendStringToList(uint32_t list, uint32_t string) {
  vdk::guest::Enter<"AppendStringToList">();
  StackLocal<strings::FrameworkString> copy;
  // The copy is made on the stack and its word is then carried into the node. Once the insert
  // succeeds the node's element owns the text, so the local is left undestroyed on that path;
  // destroying it would leave the list with a dead string.
  strings::StringCopy(copy.address(), string);
  if (collections::ContainerListInsert(list, ListHead(list), copy.address(),
                                       sizeof(strings::FrameworkString)) != 0)
    return true;
  // No node took the copy, so its text is still owned here and must be released.
  strings::StringDestroy(copy.address());
  return false;
}

uint32_t StringListCount(uint32_t list) {
  return static_cast<uint32_t>(ElementsOf<strings::FrameworkString>(list).size());
}

bool WriteStringListField(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"WriteStringListField">();
  const std::vector<uint32_t> elements = ElementsOf<strings::FrameworkString>(list);
  bool written = WriteCount(stream, elements.size());
  // The &= does not short-circuit: after a failed element the remaining ones are still attempted,
  // and one failure makes the result false.
  for (const uint32_t element : elements) written &= WriteStringField(stream, element);
  return written;
}

bool ReadStringListField(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"ReadStringListField">();
  ClearStringList(list);
  uint32_t count = 0;
  if (!ReadElementCount(stream, kStringListElementWireSize, count))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Each round builds a fresh empty string, so a field of count 0, which leaves its target
    // alone, appends an empty text and not the previous element's.
    StackLocal<strings::FrameworkString> text;
    strings::StringInitEmpty(text.address());
    const bool read = ReadStringField(stream, text.address()) &&
                      AppendStringToList(list, text.address());
    // AppendStringToList stores its own copy, so the local is destroyed whether or not the read
    // and the append worked.
    strings::StringDestroy(text.address());
    if (!read) return false;
  }
  return true;
}

// --- Event lists --------------------------------------------------------------------------------

bool ConstructEventRecordList(uint32_t list) {
  vdk::guest::Enter<"ConstructEventRecordList">();
  return collections::ContainerListInit(list);
}

void ClearEventRecordList(uint32_t list) {
  vdk::guest::Enter<"ClearEventRecordList">();
  for (const uint32_t element : ElementsOf<QueuedEventRecord>(list))
    DestroyListedEventRecord(element);
  collections::ContainerListClear(list);
}

void DestroyEventRecordList(uint32_t list) {
  vdk::guest::Enter<"DestroyEventRecordList">();
  ClearEventRecordList(list);
  collections::ContainerListDestroy(list);
}

bool AppendEventRecord(uint32_t list, uint32_t record) {
  vdk::guest::Enter<"AppendEventRecord">();
  // The node is linked while still all zeros and the record is then copy-constructed in place.
  // Nothing needs undoing when no node can be had, since no string has been copied yet.
  const uint32_t node = NewBlankNode(list, sizeof(QueuedEventRecord));
  if (node == 0) return false;
  CopyQueuedEventRecordInto(node + strings::kListElement, record);
  return true;
}

uint32_t EventRecordListCount(uint32_t list) {
  return static_cast<uint32_t>(ElementsOf<QueuedEventRecord>(list).size());
}

bool WriteEventListField(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"WriteEventListField">();
  const std::vector<uint32_t> elements = ElementsOf<QueuedEventRecord>(list);
  bool written = WriteCount(stream, elements.size());
  for (const uint32_t element : elements) written &= WriteEventRecord(stream, element);
  return written;
}

bool ReadEventListField(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"ReadEventListField">();
  ClearEventRecordList(list);
  uint32_t count = 0;
  // With 30 bytes left, a count of 2 passes (2 x 14 = 28) and a count of 3 (42) is refused before
  // any node is made.
  if (!ReadElementCount(stream, kEventRecordLeastWireSize, count))
    return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Each event is read straight into its node: its texts start null and take their storage as
    // they are read (one block each), and a text of count 0 then becomes the empty text, as a
    // default-built record's would stay.
    const uint32_t node = NewBlankNode(list, sizeof(QueuedEventRecord));
    if (node == 0) return false;
    const uint32_t element = node + strings::kListElement;
    // ReadEventRecord fills only the wire fields, so the class must be set here. Call id and tag
    // keep the zeros of the blank node.
    At<QueuedEventRecord>(element).event.table = QueuedEventRecordTable();
    const bool read = ReadEventRecord(stream, element);
    for (const uint32_t text : kEventTexts) {
      // Runs after a failed read too, so every text is a built string by the time the record is
      // destroyed below.
      if (At<strings::FrameworkString>(element + text).chars == 0)
        strings::StringInitEmpty(element + text);
    }
    if (!read) {
      // Only the event that failed is taken out. Its strings are destroyed before the erase,
      // because the erase gives back the node they are reached through.
      DestroyListedEventRecord(element);
      collections::ContainerListErase(list, node);
      return false;
    }
  }
  return true;
}

}  // namespace tavo::online::protocol_types
