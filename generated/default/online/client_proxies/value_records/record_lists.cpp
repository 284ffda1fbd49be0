// The byte, address and address-value lists and the address-pair record.
#include "online/client_proxies/value_records/record_lists.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/client_proxies/value_records/client_proxies_value_records.h"
#include "online/client_proxies/value_records/value_record_classes.h"
#include "online/client_proxies/value_records/value_record_fields.h"
#include "online/collections/container_lists.h"
#include "online/connection_manager/address_lists/address_lists.h"
#include "online/connection_manager/endpoint_address/endpoint_address.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/fields/string_fields.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/network/address_texts.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::client_proxies {
namespace {

using vdk::guest::At;
using vdk::guest::StackLocal;

// Handles three kinds of guest-memory list (bytes, endpoint addresses, and address-value records)
// and two record classes, one pairing an address with a number and one holding a byte list between
// two addresses. Lists go on the wire as a count followed by the elements; reading clears the
// list, checks the count against what the message still holds, then appends element by element.
// Walks go through ElementsOf, which gives element addresses in a host vector. The list of
// address-value records must destroy its elements before its nodes, whereas byte lists can drop
// their nodes directly. Lists and records must be constructed before use.
constexpr auto kAddressValueSlots = ValueRecordSlots<AddressValueEntries>();
constinit const foundation::FrameworkClass kAddressValueClass{"AddressValueRecord",
                                                              kAddressValueSlots};
constinit const foundation::FrameworkConstantText kAddressValueName{kAddressValueTypeName};
constexpr auto kAddressPairSlots = ValueRecordSlots<AddressPairEntries>();
constinit const foundation::FrameworkClass kAddressPairClass{"AddressPairRecord",
                                                             kAddressPairSlots};
constinit const foundation::FrameworkConstantText kAddressPairName{kAddressPairTypeName};

// Offsets for the calls that take a field's guest address. The record's own fields are otherwise
// reached through At.
constexpr uint32_t kAddress = offsetof(AddressValueRecord, address);
constexpr uint32_t kValue = offsetof(AddressValueRecord, value);
constexpr uint32_t kPairFirst = offsetof(AddressPairRecord, first);
constexpr uint32_t kPairMiddle = offsetof(AddressPairRecord, middle);
constexpr uint32_t kPairSecond = offsetof(AddressPairRecord, second);

// The addresses of the elements a list's walk meets, in order.
template <typename Element>
std::vector<uint32_t> ElementsOf(uint32_t list) {
  // The result is a host-side vector of guest addresses, not copies of the elements. The addresses
  // are only good while the list's nodes exist, so they must not be used after the list is
  // cleared.
  return connection_manager::OwnedListElements<Element>(list);
}

// WriteWordField reads from a guest address, so the count is first placed in a guest stack slot. A
// list of three elements puts the word 3 in front of its elements.
bool WriteCount(uint32_t message, size_t count) {
  StackLocal<vdk::be_u32> word;
  *word = static_cast<uint32_t>(count);
  return WriteWordField(message, word.address());
}

// A list's count, taken only when the message still holds `count` elements of at least
// `element_size` bytes each; otherwise the stream's error flag is set and nothing is read.
bool ReadListCount(uint32_t message, uint32_t element_size, uint32_t& count) {
  // The check is only a lower bound: with an element size of 8 and a count of 3, at least 24 bytes
  // must remain. Elements that take more than the minimum can still fail when they are read later,
  // so callers check each read too.
  return protocol_types::ReadElementCount(message, element_size, count);
}

}  // namespace

// --- Byte lists -----------------------------------------------------------------------------

bool ConstructByteList(uint32_t list) {
  vdk::guest::Enter<"ConstructByteList">();
  return collections::ContainerListInit(list);
}

// Bytes own nothing, so the nodes can be dropped without visiting the elements.
void ClearByteList(uint32_t list) {
  vdk::guest::Enter<"ClearByteList">();
  collections::ContainerListClear(list);
}

void DestroyByteList(uint32_t list) {
  vdk::guest::Enter<"DestroyByteList">();
  collections::ContainerListDestroy(list);
}

bool AppendByteToList(uint32_t list, uint8_t value) {
  vdk::guest::Enter<"AppendByteToList">();
  // The insertion copies from guest memory, so the byte needs a guest stack slot; a host variable
  // has no guest address to pass.
  StackLocal<vdk::be_u8> element;
  *element = value;
  // The list's head is given as the insertion position. A result of 0 means no node was made, and
  // the caller gets false.
  return collections::ContainerListInsert(list, At<strings::LinkedList>(list).head,
                                          element.address(), kByteListElementSize) != 0;
}

// Counts by walking the list instead of reading its size field, so the cost grows with the list's
// length.
uint32_t ByteListCount(uint32_t list) {
  return static_cast<uint32_t>(ElementsOf<vdk::be_u8>(list).size());
}

bool ByteListEquals(uint32_t a, uint32_t b) {
  vdk::guest::Enter<"ByteListEquals">();
  // The stored sizes settle most unequal cases without a walk. The two walks are then compared
  // again by length, because the loop indexes both vectors with the same i.
  if (At<strings::LinkedList>(a).size != At<strings::LinkedList>(b).size) return false;
  const std::vector<uint32_t> first = ElementsOf<vdk::be_u8>(a);
  const std::vector<uint32_t> second = ElementsOf<vdk::be_u8>(b);
  if (first.size() != second.size()) return false;
  // Order matters: 1, 2, 3 against 1, 3, 2 passes both size checks and fails at i = 1.
  for (size_t i = 0; i < first.size(); ++i) {
    if (At<vdk::be_u8>(first[i]) != At<vdk::be_u8>(second[i])) return false;
  }
  return true;
}

void AssignByteList(uint32_t list, uint32_t other) {
  vdk::guest::Enter<"AssignByteList">();
  // Without this test, assigning a list to itself would be a needless clear and rebuild of the
  // same bytes.
  if (list == other) return;
  // The source bytes are held on the host before the target is cleared, so from there on the copy
  // no longer depends on the source's nodes.
  std::vector<uint8_t> bytes;
  for (uint32_t element : ElementsOf<vdk::be_u8>(other))
    bytes.push_back(At<vdk::be_u8>(element));
  ClearByteList(list);
  for (uint8_t value : bytes) {
    // When a node cannot be added the copy ends, and the list holds the bytes appended up to then.
    if (!AppendByteToList(list, value)) return;
  }
}

bool WriteByteList(uint32_t message, uint32_t list) {
  vdk::guest::Enter<"WriteByteList">();
  const std::vector<uint32_t> elements = ElementsOf<vdk::be_u8>(list);
  // The count comes from the same walk that supplies the elements, so the number announced and the
  // number of writes attempted agree.
  bool written = WriteCount(message, elements.size());
  for (uint32_t element : elements)
    written &= WriteByteField(message, element);
  return written;
}

bool ReadByteList(uint32_t message, uint32_t list) {
  vdk::guest::Enter<"ReadByteList">();
  // Clearing comes before the count is read, so a rejected count leaves an empty list and not the
  // earlier contents.
  ClearByteList(list);
  uint32_t count = 0;
  if (!ReadListCount(message, kByteListElementWireSize, count)) return false;
  // Sized only after ReadListCount has accepted the count, which limits this allocation to what
  // the message can actually hold.
  std::vector<uint8_t> bytes(count);
  // All bytes are taken in one read before any is appended, so a failed read adds nothing to the
  // list.
  if (!serialisation::StreamReadHostBytes(message, bytes)) return false;
  for (uint8_t value : bytes) {
    if (!AppendByteToList(list, value)) return false;
  }
  return true;
}

// --- Address lists --------------------------------------------------------------------------

bool WriteAddressList(uint32_t message, uint32_t list) {
  vdk::guest::Enter<"WriteAddressList">();
  const std::vector<uint32_t> addresses = ElementsOf<shared_objects::EndpointAddressRecord>(list);
  bool written = WriteCount(message, addresses.size());
  // Writing goes on after a failed address; the failure shows only in the final result.
  for (uint32_t address : addresses)
    written &= protocol_types::WriteAddressField(message, address);
  return written;
}

bool ReadAddressList(uint32_t message, uint32_t list) {
  vdk::guest::Enter<"ReadAddressList">();
  connection_manager::ClearAddressList(list);
  uint32_t count = 0;
  if (!ReadListCount(message, kAddressListElementWireSize, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // Each pass builds a temporary address on the guest stack for the reader to fill, and the list
    // receives its own copy of it.
    StackLocal<shared_objects::EndpointAddressRecord> address;
    connection_manager::ConstructEndpointAddress(address.address());
    // The append runs only if the read succeeded, so a half-read address never enters the list.
    const bool read = protocol_types::ReadAddressField(message, address.address()) &&
                      connection_manager::AppendAddressCopy(list, address.address());
    // The temporary is destroyed before the result is tested, so the early return does not skip
    // its cleanup. If the second of three addresses fails, the list keeps the first and the
    // function returns false.
    connection_manager::DestroyEndpointAddress(address.address());
    if (!read) return false;
  }
  return true;
}

// --- Address-value records and their list ---------------------------------------------------

constinit const protocol_types::ClassKind kAddressValueKind{&kAddressValueName, 0,
                                                            &protocol_types::kDataRecordKind};

// Gives generic value-record code what it needs to create and copy this class. The object is
// constant and shared by all calls.
const ValueRecordClass& AddressValueClass() {
  static constexpr ValueRecordClass kValueClass{
      &AddressValueTable, kAddressValueKind, sizeof(AddressValueRecord),
      &ConstructAddressValueRecord, &AssignAddressValueRecord};
  return kValueClass;
}

uint32_t AddressValueTable() {
  return kAddressValueClass.Table();
}

uint32_t ConstructAddressValueRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructAddressValueRecord">();
  protocol_types::RecordInterfaceInit(record);
  // The class's table replaces whatever the root initialisation left, and the embedded address is
  // then constructed in place before anything can assign to it.
  At<AddressValueRecord>(record).root.table = AddressValueTable();
  connection_manager::ConstructEndpointAddress(record + kAddress);
  At<AddressValueRecord>(record).value = 0;
  return record;
}

void DestroyAddressValueRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyAddressValueRecord">();
  // This class's table is restored before the address is torn down; the root is taken down last,
  // in the reverse of construction.
  At<AddressValueRecord>(record).root.table = AddressValueTable();
  connection_manager::DestroyEndpointAddress(record + kAddress);
  protocol_types::RecordRootDestroy(record);
}

uint32_t DeleteAddressValueRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(AddressValueEntries::kDelete);
  // The embedded address has to be destroyed while the record's memory is still there, since the
  // next call may free it.
  DestroyAddressValueRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(AddressValueEntries::kDelete, DeleteAddressValueRecord);

uint32_t AssignAddressValueRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(AddressValueEntries::kAssign);
  connection_manager::AssignEndpointAddress(record + kAddress, other + kAddress);
  At<AddressValueRecord>(record).value = static_cast<uint32_t>(At<AddressValueRecord>(other).value);
  return record;
}
VDK_GUEST_FUNCTION(AddressValueEntries::kAssign, AssignAddressValueRecord);

uint32_t AddressValueRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(AddressValueEntries::kEquals);
  // The address is compared first; the number is looked at only when the addresses match.
  if (shared_objects::EndpointAddressEquals(record + kAddress, other + kAddress) == 0) return 0;
  return At<AddressValueRecord>(record).value == At<AddressValueRecord>(other).value ? 1u : 0u;
}
VDK_GUEST_FUNCTION(AddressValueEntries::kEquals, AddressValueRecordsEqual);

bool WriteAddressValueRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"WriteAddressValueRecord">();
  // Address first, then the number, and ReadAddressValueRecord relies on that order. The number is
  // still written if the address fails, with false returned.
  bool written = protocol_types::WriteAddressField(message, record + kAddress);
  written &= WriteWordField(message, record + kValue);
  return written;
}

bool ReadAddressValueRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"ReadAddressValueRecord">();
  // Both reads are attempted, so a false result may come with one of the two fields already
  // changed.
  bool read = protocol_types::ReadAddressField(message, record + kAddress);
  read &= ReadWordField(message, record + kValue);
  return read;
}

uint32_t AddressValueRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(AddressValueEntries::kWrite);
  return WriteAddressValueRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(AddressValueEntries::kWrite, AddressValueRecordWriteTo);

uint32_t AddressValueRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(AddressValueEntries::kRead);
  return ReadAddressValueRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(AddressValueEntries::kRead, AddressValueRecordReadFrom);

bool ConstructAddressValueList(uint32_t list) {
  vdk::guest::Enter<"ConstructAddressValueList">();
  return collections::ContainerListInit(list);
}

void ClearAddressValueList(uint32_t list) {
  vdk::guest::Enter<"ClearAddressValueList">();
  // Each record is destroyed while its node still exists. Clearing the container first would leave
  // the embedded addresses without their destructor and the collected element addresses pointing
  // at released nodes.
  for (uint32_t record : ElementsOf<AddressValueRecord>(list))
    DestroyAddressValueRecord(record);
  collections::ContainerListClear(list);
}

void DestroyAddressValueList(uint32_t list) {
  vdk::guest::Enter<"DestroyAddressValueList">();
  // The container's own teardown is not given the element type, so the records are destroyed here
  // beforehand.
  ClearAddressValueList(list);
  collections::ContainerListDestroy(list);
}

bool AppendAddressValue(uint32_t list, uint32_t record) {
  vdk::guest::Enter<"AppendAddressValue">();
  // The node takes the record's bytes; its own record is then built over them.
  const uint32_t node = collections::ContainerListInsert(list, At<strings::LinkedList>(list).head,
                                                         record, sizeof(AddressValueRecord));
  // No node was made, so there is nothing to construct or undo, and the source record is
  // untouched.
  if (node == 0) return false;
  // The insertion returns the node, and the record begins kListElement bytes into it.
  const uint32_t element = node + strings::kListElement;
  ConstructAddressValueRecord(element);
  // Assignment needs a properly constructed target. Working straight on the copied bytes would
  // treat the source's address state as if it belonged to the new element.
  AssignAddressValueRecord(element, record);
  return true;
}

uint32_t AddressValueListCount(uint32_t list) {
  return static_cast<uint32_t>(ElementsOf<AddressValueRecord>(list).size());
}

bool WriteAddressValueList(uint32_t message, uint32_t list) {
  vdk::guest::Enter<"WriteAddressValueList">();
  const std::vector<uint32_t> records = ElementsOf<AddressValueRecord>(list);
  // As with the other lists, the count precedes the records and is taken from the same walk.
  bool written = WriteCount(message, records.size());
  for (uint32_t record : records)
    written &= WriteAddressValueRecord(message, record);
  return written;
}

bool ReadAddressValueList(uint32_t message, uint32_t list) {
  vdk::guest::Enter<"ReadAddressValueList">();
  // The old records are destroyed at the start, so they are gone even if the count is then
  // refused.
  ClearAddressValueList(list);
  uint32_t count = 0;
  if (!ReadListCount(message, kAddressValueElementWireSize, count)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    StackLocal<AddressValueRecord> record;
    // A full record is constructed for each pass, since the reader fills existing fields and the
    // append copies from a live record.
    ConstructAddressValueRecord(record.address());
    const bool read = ReadAddressValueRecord(message, record.address()) &&
                      AppendAddressValue(list, record.address());
    // Runs on success and failure alike, before the return below. The list has its own copy by
    // then, so destroying the temporary does not affect it.
    DestroyAddressValueRecord(record.address());
    if (!read) return false;
  }
  return true;
}

// --- Address-pair records -------------------------------------------------------------------

constinit const protocol_types::ClassKind kAddressPairKind{&kAddressPairName, 0,
                                                           &protocol_types::kDataRecordKind};

// The same form of descriptor as AddressValueClass, with this record's size and functions, so both
// classes can be handled by the same generic code.
const ValueRecordClass& AddressPairClass() {
  static constexpr ValueRecordClass kValueClass{
      &AddressPairTable, kAddressPairKind, sizeof(AddressPairRecord), &ConstructAddressPairRecord,
      &AssignAddressPairRecord};
  return kValueClass;
}

uint32_t AddressPairTable() {
  return kAddressPairClass.Table();
}

uint32_t ConstructAddressPairRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructAddressPairRecord">();
  protocol_types::RecordInterfaceInit(record);
  At<AddressPairRecord>(record).root.table = AddressPairTable();
  // The two addresses and the byte list are constructed in the order they have on the wire, and
  // DestroyAddressPairRecord undoes them in reverse.
  connection_manager::ConstructEndpointAddress(record + kPairFirst);
  ConstructByteList(record + kPairMiddle);
  connection_manager::ConstructEndpointAddress(record + kPairSecond);
  return record;
}

void DestroyAddressPairRecord(uint32_t record) {
  vdk::guest::Enter<"DestroyAddressPairRecord">();
  At<AddressPairRecord>(record).root.table = AddressPairTable();
  connection_manager::DestroyEndpointAddress(record + kPairSecond);
  // The byte list is released between the two addresses; the root follows once all three members
  // are gone.
  DestroyByteList(record + kPairMiddle);
  connection_manager::DestroyEndpointAddress(record + kPairFirst);
  protocol_types::RecordRootDestroy(record);
}

uint32_t DeleteAddressPairRecord(uint32_t record, uint32_t flags) {
  vdk::guest::Enter(AddressPairEntries::kDelete);
  DestroyAddressPairRecord(record);
  return protocol_types::DeleteRecordInterface(record, flags);
}
VDK_GUEST_FUNCTION(AddressPairEntries::kDelete, DeleteAddressPairRecord);

uint32_t AssignAddressPairRecord(uint32_t record, uint32_t other) {
  vdk::guest::Enter(AddressPairEntries::kAssign);
  connection_manager::AssignEndpointAddress(record + kPairFirst, other + kPairFirst);
  // The list is copied byte by byte into nodes of its own, so later changes to one record's bytes
  // do not show in the other.
  AssignByteList(record + kPairMiddle, other + kPairMiddle);
  connection_manager::AssignEndpointAddress(record + kPairSecond, other + kPairSecond);
  return record;
}
VDK_GUEST_FUNCTION(AddressPairEntries::kAssign, AssignAddressPairRecord);

uint32_t AddressPairRecordsEqual(uint32_t record, uint32_t other) {
  vdk::guest::Enter(AddressPairEntries::kEquals);
  if (shared_objects::EndpointAddressEquals(record + kPairFirst, other + kPairFirst) == 0) {
    return 0;
  }
  // The byte list is compared only after the first addresses match, and the second addresses only
  // after both. Swapping first and second therefore gives a different record unless the two
  // addresses are equal.
  if (!ByteListEquals(record + kPairMiddle, other + kPairMiddle)) return 0;
  // The address comparison's result is passed on unchanged, with nonzero meaning equal.
  return shared_objects::EndpointAddressEquals(record + kPairSecond, other + kPairSecond);
}
VDK_GUEST_FUNCTION(AddressPairEntries::kEquals, AddressPairRecordsEqual);

bool WriteAddressPairRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"WriteAddressPairRecord">();
  bool written = protocol_types::WriteAddressField(message, record + kPairFirst);
  // The list brings its own count, which is how the reader knows where the bytes end and the
  // second address begins.
  written &= WriteByteList(message, record + kPairMiddle);
  written &= protocol_types::WriteAddressField(message, record + kPairSecond);
  return written;
}

bool ReadAddressPairRecord(uint32_t message, uint32_t record) {
  vdk::guest::Enter<"ReadAddressPairRecord">();
  bool read = protocol_types::ReadAddressField(message, record + kPairFirst);
  // Unlike the addresses around it, the list is emptied before its bytes are read, so on failure
  // its earlier contents are lost. The second address is still attempted afterwards, and the
  // result stays false.
  read &= ReadByteList(message, record + kPairMiddle);
  read &= protocol_types::ReadAddressField(message, record + kPairSecond);
  return read;
}

// Adapts the free form to the slot's argument order, record before message, and gives guest
// callers 1 or 0.
uint32_t AddressPairRecordWriteTo(uint32_t record, uint32_t message) {
  vdk::guest::Enter(AddressPairEntries::kWrite);
  return WriteAddressPairRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(AddressPairEntries::kWrite, AddressPairRecordWriteTo);

// A 0 here does not mean the record is unchanged: fields read before or after the failing one keep
// their new values.
uint32_t AddressPairRecordReadFrom(uint32_t record, uint32_t message) {
  vdk::guest::Enter(AddressPairEntries::kRead);
  return ReadAddressPairRecord(message, record) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(AddressPairEntries::kRead, AddressPairRecordReadFrom);

}  // namespace tavo::online::client_proxies
