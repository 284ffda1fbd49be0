// The thirty-method service's lists: u32 values and id-string entries.
#include "online/remote_calls/service30_lists.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "online/call_handlers/thirty_method_service/call_handlers_value_records.h"
#include "online/foundation/buffers/buffers_records.h"
#include "online/call_handlers/thirty_method_service/id_string_entries.h"
#include "online/client_proxies/calls/call_values.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_lists_walk.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/small_types/holder_factory.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::remote_calls {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// The most u32 values a list read or write moves with one stream operation.
constexpr uint32_t kU32ListRun = 64;

// Takes the element addresses in one complete walk before the caller acts on them. The writers use
// the size of this vector as the count they send, and the vector stays valid only as long as the
// list's nodes do.
std::vector<uint32_t> ElementsOf(uint32_t list) {
  return connection_manager::OwnedListElements<vdk::be_u32>(list);
}

// The stream takes its data from a guest address, so the value is first placed in a word on the
// guest stack. No byte order is changed here. The three list writers send their count through
// this.
bool WriteWord(uint32_t stream, uint32_t value) {
  StackLocal<vdk::be_u32> word;
  *word = value;
  return serialisation::StreamWrite(stream, word.address(), 4, 1);
}

}  // namespace

bool ConstructU32List(uint32_t list) {
  vdk::guest::Enter<"ConstructU32List">();
  return collections::ContainerListInit(list);
}

void ClearU32List(uint32_t list) {
  vdk::guest::Enter<"ClearU32List">();
  // The values own nothing, so the nodes can go without a visit to their elements, unlike in the
  // other two lists.
  collections::ContainerListClear(list);
}

void DestroyU32List(uint32_t list) {
  vdk::guest::Enter<"DestroyU32List">();
  collections::ContainerListDestroy(list);
}

bool AppendToU32List(uint32_t list, uint32_t value) {
  vdk::guest::Enter<"AppendToU32List">();
  StackLocal<vdk::be_u32> word;
  *word = value;
  // Inserting at the head node puts the new node at the end of the walk, so appends keep wire
  // order.
  const uint32_t head = At<strings::LinkedList>(list).head;
  return collections::ContainerListInsert(list, head, word.address(), 4) != 0;
}

std::vector<uint32_t> U32ListValues(uint32_t list) {
  std::vector<uint32_t> values;
  for (const uint32_t element : ElementsOf(list)) values.push_back(At<vdk::be_u32>(element));
  return values;
}

bool WriteU32List(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"WriteU32List">();
  const std::vector<uint32_t> elements = ElementsOf(list);
  // A failed count does not stop the values from being tried; the result just stays false.
  bool written = WriteWord(stream, static_cast<uint32_t>(elements.size()));
  // The values go out in runs gathered on the guest stack, one stream write a run. A run the
  // message does not take (a write leaves the message as it was when it fails) is written value
  // by value, so the message gets exactly the values a write of each alone would give it.
  StackLocal<std::array<vdk::be_u32, kU32ListRun>> run;
  for (size_t done = 0; done < elements.size();) {
    // A list of 150 values goes out as runs of 64, 64 and 22. The loop condition keeps n at 1 or
    // more, and an empty list writes its count alone.
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(elements.size() - done, kU32ListRun));
    // The values lie in separate nodes, so they are gathered into one block before a single stream
    // write can take them.
    for (uint32_t i = 0; i < n; ++i) (*run)[i] = At<vdk::be_u32>(elements[done + i]);
    if (!serialisation::StreamWrite(stream, run.address(), 4, n)) {
      for (uint32_t i = 0; i < n; ++i)
        written &= serialisation::StreamWrite(stream, run.address() + 4 * i, 4, 1);
    }
    done += n;
  }
  // A refused run does not by itself make this false: only the count or a value that failed when
  // written alone does.
  return written;
}

bool ReadU32List(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"ReadU32List">();
  // Comes before the count is read, so a count that fails leaves an empty list and not the old
  // values.
  ClearU32List(list);
  uint32_t count = 0;
  // Bounds the loop by the message: with 10 bytes left, a count of 3 would need 12 and is refused
  // before any storage is taken.
  if (!protocol_types::ReadElementCount(stream, kU32ListElementWireSize, count)) return false;
  // The values come in runs read on the guest stack, one stream read a run, then appended in
  // order. The result is the one of reading and appending value by value: a run that reads short
  // keeps the values that came whole; a value the list does not take ends the read with the
  // stream just past that value.
  StackLocal<std::array<vdk::be_u32, kU32ListRun>> run;
  // Read once for the whole loop, because inserting values does not replace the head node.
  const uint32_t head = At<strings::LinkedList>(list).head;
  for (uint32_t done = 0; done < count;) {
    const uint32_t n = std::min(count - done, kU32ListRun);
    // A reference to the stream's own field, not a copy: it shows the new position after the read,
    // and assigning to it below moves the stream.
    auto& position = At<foundation::MessageStreamRecord>(stream).position;
    const uint32_t start = position;
    const bool whole = serialisation::StreamRead(stream, run.address(), 4, n);
    const uint32_t end = position;
    // Counts the values that arrived whole. A short read that moves the position from 100 to 110
    // gives 10 / 4 = 2, and the odd two bytes are dropped. The test of end against start keeps the
    // unsigned subtraction from wrapping.
    const uint32_t came = whole ? n : end >= start ? std::min(n, (end - start) / 4) : 0;
    for (uint32_t i = 0; i < came; ++i) {
      if (collections::ContainerListInsert(list, head, run.address() + 4 * i, 4) == 0) {
        // Gives back the values read ahead but not used. With n = 64 and the insert failing at i =
        // 9, the position becomes end - 216, which is start + 40, just past the tenth value. After
        // a short read the position is left alone.
        if (whole) position = end - 4 * (n - i - 1);
        return false;
      }
    }
    // Tested after the appends, so the whole values of a short run stay in the list although the
    // read fails.
    if (!whole) return false;
    done += n;
  }
  return true;
}

// --- Id-string lists ---------------------------------------------------------------------

bool ConstructIdStringList(uint32_t list) {
  vdk::guest::Enter<"ConstructIdStringList">();
  return collections::ContainerListInit(list);
}

void ClearIdStringList(uint32_t list) {
  vdk::guest::Enter<"ClearIdStringList">();
  // The entries live inside the nodes, so they must be destroyed while the nodes still exist;
  // clearing first would leave these addresses pointing at released storage.
  for (const uint32_t entry : IdStringListEntries(list)) call_handlers::DestroyIdStringEntry(entry);
  collections::ContainerListClear(list);
}

void DestroyIdStringList(uint32_t list) {
  vdk::guest::Enter<"DestroyIdStringList">();
  // The container's own destroy is not given the element type, so the entries have to be destroyed
  // before it runs.
  ClearIdStringList(list);
  collections::ContainerListDestroy(list);
}

bool AppendToIdStringList(uint32_t list, uint32_t entry) {
  vdk::guest::Enter<"AppendToIdStringList">();
  StackLocal<call_handlers::IdStringEntry> blank;
  // The node starts as an all-zero entry and is filled by the copy below. Inserting the caller's
  // bytes directly would leave two entries holding the same string, and both are destroyed later.
  vdk::crt::Memset(blank.address(), 0, sizeof(call_handlers::IdStringEntry));
  const uint32_t head = At<strings::LinkedList>(list).head;
  const uint32_t node = collections::ContainerListInsert(list, head, blank.address(),
                                                         sizeof(call_handlers::IdStringEntry));
  if (node == 0) return false;
  // Skips the node's two links to reach the element. The caller's entry is only copied, so the
  // caller still has to destroy it.
  call_handlers::CopyIdStringEntry(node + strings::kListElement, entry);
  return true;
}

std::vector<uint32_t> IdStringListEntries(uint32_t list) {
  return connection_manager::OwnedListElements<call_handlers::IdStringEntry>(list);
}

bool WriteIdStringList(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"WriteIdStringList">();
  const std::vector<uint32_t> entries = IdStringListEntries(list);
  bool written = WriteWord(stream, static_cast<uint32_t>(entries.size()));
  // The &= form evaluates its right side even after a failure, so the remaining entries are still
  // written and one failure makes the result false.
  for (const uint32_t entry : entries) written &= call_handlers::WriteIdStringEntry(stream, entry);
  return written;
}

bool ReadIdStringList(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"ReadIdStringList">();
  ClearIdStringList(list);
  uint32_t count = 0;
  // An entry takes at least 6 bytes, so 20 bytes left allow a count of 3 at most.
  if (!protocol_types::ReadElementCount(stream, kIdStringListElementWireSize, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    StackLocal<call_handlers::IdStringEntry> entry;
    call_handlers::ConstructIdStringEntry(entry.address());
    // The append is skipped when the read fails, so a half-read entry never enters the list.
    const bool read = call_handlers::ReadIdStringEntry(stream, entry.address()) &&
                      AppendToIdStringList(list, entry.address());
    // Needed on both paths: the list holds its own copy, and a failed read may have left part of
    // an entry behind.
    call_handlers::DestroyIdStringEntry(entry.address());
    if (!read) return false;
  }
  return true;
}

// --- Holder lists -------------------------------------------------------------------------

bool ConstructHolderList(uint32_t list) {
  vdk::guest::Enter<"ConstructHolderList">();
  return collections::ContainerListInit(list);
}

void ClearHolderList(uint32_t list) {
  vdk::guest::Enter<"ClearHolderList">();
  // Deletes the objects while their holders are still in the nodes; once the nodes are gone,
  // nothing would lead to the objects.
  for (const uint32_t holder : HolderListElements(list)) protocol_types::DestroyOwningPointer(holder);
  collections::ContainerListClear(list);
}

void DestroyHolderList(uint32_t list) {
  vdk::guest::Enter<"DestroyHolderList">();
  ClearHolderList(list);
  collections::ContainerListDestroy(list);
}

bool AppendToHolderList(uint32_t list, uint32_t object) {
  vdk::guest::Enter<"AppendToHolderList">();
  StackLocal<protocol_types::OwningPointerRecord> holder;
  // From here the object is owned on every path, so a caller must not delete it afterwards,
  // whichever answer it gets.
  protocol_types::ConstructOwningPointer(holder.address(), object);
  const uint32_t head = At<strings::LinkedList>(list).head;
  // The insert copies the holder's bytes, so for a moment two holders name one object; the local
  // one has to let go before it is destroyed.
  const uint32_t node = collections::ContainerListInsert(
      list, head, holder.address(), sizeof(protocol_types::OwningPointerRecord));
  if (node != 0) {
    // The node's copy is the owner now.
    protocol_types::ConstructOwningPointer(holder.address(), 0);
  }
  // After a successful insert the holder is 0 and has nothing to delete; after a failed one it
  // still holds the object and deletes it.
  protocol_types::DestroyOwningPointer(holder.address());
  return node != 0;
}

std::vector<uint32_t> HolderListElements(uint32_t list) {
  return connection_manager::OwnedListElements<protocol_types::OwningPointerRecord>(list);
}

bool WriteHolderList(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"WriteHolderList">();
  const std::vector<uint32_t> holders = HolderListElements(list);
  bool written = WriteWord(stream, static_cast<uint32_t>(holders.size()));
  for (const uint32_t holder : holders) {
    written &= client_proxies::WriteDataObjectParameter(stream, protocol_types::OwnedObject(holder));
  }
  return written;
}

bool ReadHolderList(uint32_t stream, uint32_t list) {
  vdk::guest::Enter<"ReadHolderList">();
  ClearHolderList(list);
  uint32_t count = 0;
  // The size of 0 means the bytes left put no limit on the count, so the loop needs the position
  // check at its end.
  if (!protocol_types::ReadElementCount(stream, 0, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    StackLocal<protocol_types::OwningPointerRecord> holder;
    protocol_types::ConstructOwningPointer(holder.address(), 0);
    // Kept to tell whether the object took any bytes. If the third object of an announced 1000
    // takes none, it is still appended and the read ends false; with a count of 3 it ends true.
    const uint32_t before = At<foundation::MessageStreamRecord>(stream).position;
    // Both tests are needed: the factory's answer alone does not show that the stream is still
    // without an error.
    const bool read = protocol_types::FillHolderFromFactory(holder.address(), stream) &&
                      At<foundation::MessageStreamRecord>(stream).error == 0;
    const uint32_t object = read ? protocol_types::OwnedObject(holder.address()) : 0;
    // Overwrites the holder without deleting, so the destroy on the next line cannot take the
    // object that the list is about to own. After a failed read the holder keeps what it has and
    // the destroy deletes it.
    if (read) protocol_types::ConstructOwningPointer(holder.address(), 0);  // handed on below
    protocol_types::DestroyOwningPointer(holder.address());
    // No cleanup is needed when the append fails, because AppendToHolderList has then deleted the
    // object itself.
    if (!read || !AppendToHolderList(list, object)) return false;
    // An object that took no bytes would let a forged count run on without end: it is the last.
    if (At<foundation::MessageStreamRecord>(stream).position == before) return i + 1 == count;
  }
  return true;
}

}  // namespace tavo::online::remote_calls
