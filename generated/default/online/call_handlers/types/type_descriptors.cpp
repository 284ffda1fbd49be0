// Type descriptors: the classes, their operations and the service's description blocks.
#include "online/call_handlers/types/type_descriptors.h"

#include <array>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/buffers/accessors.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/protocol_types/instances/builtin_blocks.h"
#include "online/protocol_types/record_roots/class_kinds.h"
#include "online/protocol_types/instances/data_block_sink.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/fields/field_codecs.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::call_handlers {
namespace {

using vdk::guest::At;

// An entry's index fixes its guest address within the run, and the slot tables below store those
// addresses. Renumbering an entry therefore changes what every table using it holds.
template <uint32_t kIndex, typename Signature>
using DescriptorEntry = vdk::guest::Entry<kTypeDescriptorMethods.Address(kIndex), Signature>;
using TwoWords = uint32_t(uint32_t, uint32_t);
using OneWord = uint32_t(uint32_t);

constexpr DescriptorEntry<0, TwoWords> kDelete;
constexpr DescriptorEntry<1, OneWord> kCreate;
constexpr DescriptorEntry<2, TwoWords> kTypeName;
constexpr DescriptorEntry<3, TwoWords> kFirst;
constexpr DescriptorEntry<4, TwoWords> kEqual;
constexpr DescriptorEntry<5, TwoWords> kNoOp;
constexpr DescriptorEntry<6, TwoWords> kHasName;
constexpr DescriptorEntry<7, TwoWords> kIsKindOf;
constexpr DescriptorEntry<8, TwoWords> kEmptyFirst;
constexpr DescriptorEntry<9, TwoWords> kEmptyWrite;
constexpr DescriptorEntry<10, TwoWords> kEmptyRead;
constexpr DescriptorEntry<11, OneWord> kCreateB;
constexpr DescriptorEntry<12, OneWord> kCreateE;
constexpr DescriptorEntry<13, TwoWords> kBytesEqual;
constexpr DescriptorEntry<14, TwoWords> kBytesWrite;
constexpr DescriptorEntry<15, TwoWords> kBytesRead;
constexpr DescriptorEntry<16, TwoWords> kBytesWriteTo;
constexpr DescriptorEntry<17, TwoWords> kBytesReadFrom;

using Slots = std::array<uint32_t, protocol_types::kRecordSlotCount>;

// The base's slots, then the other classes' as changes of them.
constexpr Slots kBaseSlots{kDelete.kAddress,  kCreate.kAddress,   kTypeName.kAddress,
                           kFirst.kAddress,   kEqual.kAddress,    kNoOp.kAddress,
                           kNoOp.kAddress,    kHasName.kAddress,  kIsKindOf.kAddress,
                           kNoOp.kAddress,    kNoOp.kAddress};
// Slots not listed here keep the base's operations: two values still compare equal, and the
// (message, value) write and read remain no-ops. Only the factory differs between the classes
// built this way.
constexpr Slots EmptyValueSlots(uint32_t create) {
  Slots slots = kBaseSlots;
  slots[protocol_types::kRecordCloneSlot] = create;
  slots[protocol_types::kRecordAssignSlot] = kEmptyFirst.kAddress;
  slots[protocol_types::kRecordWriteSlot] = kEmptyWrite.kAddress;
  slots[protocol_types::kRecordReadSlot] = kEmptyRead.kAddress;
  return slots;
}
// Two pairs of functions are needed because the slots disagree on argument order: the plain write
// and read slots take (value, message), the alternate ones (message, value). Exchanging the pairs
// would treat the buffer as the message. The factory slot is left alone, so a byte block's factory
// makes a base descriptor.
constexpr Slots ByteBlockSlots() {
  Slots slots = kBaseSlots;
  slots[protocol_types::kRecordEqualsSlot] = kBytesEqual.kAddress;
  slots[protocol_types::kRecordWriteSlot] = kBytesWriteTo.kAddress;
  slots[protocol_types::kRecordReadSlot] = kBytesReadFrom.kAddress;
  slots[protocol_types::kRecordWriteAltSlot] = kBytesWrite.kAddress;
  slots[protocol_types::kRecordReadAltSlot] = kBytesRead.kAddress;
  return slots;
}
constexpr Slots kByteBlockSlots = ByteBlockSlots();
// This class takes the base's factory, so calling its slot 1 yields a base descriptor, while B and
// E yield their own class.
constexpr Slots kEmptyASlots = EmptyValueSlots(kCreate.kAddress);
constexpr Slots kEmptyBSlots = EmptyValueSlots(kCreateB.kAddress);
constexpr Slots kDescriptorESlots = EmptyValueSlots(kCreateE.kAddress);

// The order must follow TypeDescriptorClass, because Index picks an element here and
// TypeDescriptorClassOf turns a position back into an enumerator. C and D have the base's
// operations but entries of their own, since the class word is all that distinguishes one
// descriptor from another.
constinit const foundation::FrameworkClass kClasses[kTypeDescriptorClassCount] = {
    {"TypeDescriptor", kBaseSlots},        {"ByteBlockDescriptor", kByteBlockSlots},
    {"EmptyValueDescriptorA", kEmptyASlots}, {"EmptyValueDescriptorB", kEmptyBSlots},
    {"TypeDescriptorC", kBaseSlots},       {"TypeDescriptorD", kBaseSlots},
    {"TypeDescriptorE", kDescriptorESlots}};

// Same order as kClasses: the index found from a descriptor's class word selects its name here and
// its place in kKinds.
constinit const foundation::FrameworkConstantText kNames[kTypeDescriptorClassCount] = {
    foundation::FrameworkConstantText{kTypeDescriptorNames[0]},
    foundation::FrameworkConstantText{kTypeDescriptorNames[1]},
    foundation::FrameworkConstantText{kTypeDescriptorNames[2]},
    foundation::FrameworkConstantText{kTypeDescriptorNames[3]},
    foundation::FrameworkConstantText{kTypeDescriptorNames[4]},
    foundation::FrameworkConstantText{kTypeDescriptorNames[5]},
    foundation::FrameworkConstantText{kTypeDescriptorNames[6]}};

// The shared parent of the six other classes. The middle field is null throughout because these
// classes are tested by name, not by a descriptor address.
constinit const protocol_types::ClassKind kBaseKind{&kNames[0], nullptr, nullptr};
constinit const protocol_types::ClassKind kKinds[kTypeDescriptorClassCount] = {
    {&kNames[0], nullptr, nullptr},
    {&kNames[1], nullptr, &kBaseKind},
    {&kNames[2], nullptr, &kBaseKind},
    {&kNames[3], nullptr, &kBaseKind},
    {&kNames[4], nullptr, &kBaseKind},
    {&kNames[5], nullptr, &kBaseKind},
    {&kNames[6], nullptr, &kBaseKind}};

constexpr uint32_t Index(TypeDescriptorClass kind) {
  return static_cast<uint32_t>(kind);
}

// The class of a descriptor; the base's for a word that names no descriptor class (its
// operations then answer as the base's).
uint32_t IndexOf(uint32_t descriptor) {
  // Left unset on purpose: it is read only when the lookup succeeds, and a failed lookup gives
  // index 0, the base.
  TypeDescriptorClass kind;
  return TypeDescriptorClassOf(descriptor, kind) ? Index(kind) : 0;
}

// Returns 0 without constructing anything when the allocation fails, so callers must test the
// result before using it.
uint32_t NewDescriptor(TypeDescriptorClass kind) {
  const uint32_t descriptor =
      core_runtime::FrameworkNew(kTypeDescriptorSize, core_runtime::kNoSourceFile, 0);
  if (descriptor != 0) ConstructTypeDescriptor(descriptor, kind);
  return descriptor;
}

// A new descriptor of `kind` with the base's first operation applied to it with `creator`.
uint32_t CreateWithCreator(TypeDescriptorClass kind, uint32_t creator) {
  // The base's first operation ignores its argument, so `creator` leaves no trace in the new
  // descriptor.
  const uint32_t descriptor = NewDescriptor(kind);
  if (descriptor != 0) TypeDescriptorFirst(descriptor, creator);
  return descriptor;
}

// The block is filled at compile time and takes up the whole array, with no room kept for a
// terminator. That is why the text below is built from a pointer and an explicit size.
constexpr auto kServiceBlock = [] {
  std::array<char, kServiceDescriptionBlockLength> text{};
  protocol_types::FillBuiltinBlock(text, 0, kServiceDescriptionBlockLength, 'S');
  return text;
}();
constinit const foundation::FrameworkConstantText kServiceBlockText{
    std::string_view(kServiceBlock.data(), kServiceBlock.size())};

}  // namespace

// A kind outside the enumeration, such as 7, gives 0 instead of indexing past the table.
uint32_t TypeDescriptorTable(TypeDescriptorClass kind) {
  return Index(kind) < kTypeDescriptorClassCount ? kClasses[Index(kind)].Table() : 0;
}

// The word is checked to be readable before it is loaded, so null or a stray address answers
// false. `kind` is written only on success.
bool TypeDescriptorClassOf(uint32_t descriptor, TypeDescriptorClass& kind) {
  if (!vdk::guest::Holds<vdk::be_u32>(descriptor)) return false;
  const uint32_t table = At<vdk::be_u32>(descriptor);
  for (uint32_t i = 0; i < kTypeDescriptorClassCount; ++i) {
    // A zero word must not match: without the first test it would equal the table of any class
    // whose Table() gives 0.
    if (table != 0 && table == kClasses[i].Table()) {
      kind = static_cast<TypeDescriptorClass>(i);
      return true;
    }
  }
  return false;
}

// The class word is written base first, then derived, as nested constructors would do it, and the
// last write decides the class. The address is not checked, so it must be a writable block of at
// least four bytes.
uint32_t ConstructTypeDescriptor(uint32_t descriptor, TypeDescriptorClass kind) {
  vdk::guest::Enter<"ConstructTypeDescriptor">();
  At<vdk::be_u32>(descriptor) = TypeDescriptorTable(TypeDescriptorClass::kBase);
  At<vdk::be_u32>(descriptor) = TypeDescriptorTable(kind);
  return descriptor;
}

void DestroyTypeDescriptor(uint32_t descriptor) {
  vdk::guest::Enter<"DestroyTypeDescriptor">();
  // The class is looked up from the word before that word is overwritten. A word that names no
  // descriptor class is replaced by the base's table, so teardown goes on as for a base
  // descriptor.
  At<vdk::be_u32>(descriptor) = kClasses[IndexOf(descriptor)].Table();
  At<vdk::be_u32>(descriptor) = TypeDescriptorTable(TypeDescriptorClass::kBase);
  protocol_types::RecordRootDestroy(descriptor);
}

// Teardown comes first because it still needs the descriptor's class word; the flags are passed to
// the root's deleting step, which may free the block.
uint32_t DeleteTypeDescriptor(uint32_t descriptor, uint32_t flags) {
  vdk::guest::Enter(kDelete);
  DestroyTypeDescriptor(descriptor);
  return protocol_types::DeleteRecordRoot(descriptor, flags);
}
VDK_GUEST_FUNCTION(kDelete, DeleteTypeDescriptor);

uint32_t CreateTypeDescriptor(uint32_t /*descriptor*/) {
  vdk::guest::Enter(kCreate);
  return NewDescriptor(TypeDescriptorClass::kBase);
}
VDK_GUEST_FUNCTION(kCreate, CreateTypeDescriptor);

// `creator` is the descriptor whose factory slot was called. It is not read here, so the new
// object's class comes from this entry and not from the creator's class.
uint32_t CreateEmptyValueDescriptorB(uint32_t creator) {
  vdk::guest::Enter(kCreateB);
  return CreateWithCreator(TypeDescriptorClass::kEmptyValueB, creator);
}
VDK_GUEST_FUNCTION(kCreateB, CreateEmptyValueDescriptorB);

uint32_t CreateTypeDescriptorE(uint32_t creator) {
  vdk::guest::Enter(kCreateE);
  return CreateWithCreator(TypeDescriptorClass::kDescriptorE, creator);
}
VDK_GUEST_FUNCTION(kCreateE, CreateTypeDescriptorE);

// The result string comes first and the descriptor second, unlike the two name tests, which take
// the descriptor first.
uint32_t TypeDescriptorGetTypeName(uint32_t out, uint32_t descriptor) {
  vdk::guest::Enter(kTypeName);
  return strings::StringFromCString(out, kNames[IndexOf(descriptor)].Address());
}
VDK_GUEST_FUNCTION(kTypeName, TypeDescriptorGetTypeName);

// Ancestors do not count here: a byte block answers 1 to "byte block" and 0 to "type descriptor".
uint32_t TypeDescriptorHasTypeName(uint32_t descriptor, uint32_t name) {
  vdk::guest::Enter(kHasName);
  return protocol_types::IsTypeName(kKinds[IndexOf(descriptor)], name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kHasName, TypeDescriptorHasTypeName);

// For descriptor D, "type descriptor d" matches at once and "type descriptor" matches through the
// base, while "type descriptor c" gives 0 because C is a sibling and not an ancestor.
uint32_t TypeDescriptorIsKindOfTypeName(uint32_t descriptor, uint32_t name) {
  vdk::guest::Enter(kIsKindOf);
  return protocol_types::IsKindOfName(kKinds[IndexOf(descriptor)], name) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kIsKindOf, TypeDescriptorIsKindOfTypeName);

uint32_t TypeDescriptorFirst(uint32_t descriptor, uint32_t /*argument*/) {
  vdk::guest::Enter(kFirst);
  return descriptor;
}
VDK_GUEST_FUNCTION(kFirst, TypeDescriptorFirst);

uint32_t EmptyValueFirst(uint32_t descriptor, uint32_t argument) {
  vdk::guest::Enter(kEmptyFirst);
  TypeDescriptorFirst(descriptor, argument);
  return descriptor;
}
VDK_GUEST_FUNCTION(kEmptyFirst, EmptyValueFirst);

// The arguments are values, not descriptors, and neither is looked at. The byte block is the one
// class here that replaces this comparison.
uint32_t TypeDescriptorValuesEqual(uint32_t /*a*/, uint32_t /*b*/) {
  vdk::guest::Enter(kEqual);
  return 1;
}
VDK_GUEST_FUNCTION(kEqual, TypeDescriptorValuesEqual);

// Answers 1, so a caller sees success although the message is untouched. Because it uses neither
// argument, the one function can fill slots of both argument orders.
uint32_t TypeDescriptorNoOp(uint32_t /*a*/, uint32_t /*b*/) {
  vdk::guest::Enter(kNoOp);
  return 1;
}
VDK_GUEST_FUNCTION(kNoOp, TypeDescriptorNoOp);

// The arguments are swapped to the (message, value) order of the operation being forwarded to; the
// swap has no effect while that operation ignores both.
uint32_t EmptyValueWrite(uint32_t value, uint32_t message) {
  vdk::guest::Enter(kEmptyWrite);
  return TypeDescriptorNoOp(message, value);
}
VDK_GUEST_FUNCTION(kEmptyWrite, EmptyValueWrite);

uint32_t EmptyValueRead(uint32_t value, uint32_t message) {
  vdk::guest::Enter(kEmptyRead);
  return TypeDescriptorNoOp(message, value);
}
VDK_GUEST_FUNCTION(kEmptyRead, EmptyValueRead);

uint32_t ByteBlockValuesEqual(uint32_t a, uint32_t b) {
  vdk::guest::Enter(kBytesEqual);
  return foundation::PooledBufferEquals(a, b) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kBytesEqual, ByteBlockValuesEqual);

// The append's outcome is passed on, unlike in the read below, which answers 1 whatever it found.
// No length is written, so the reader cannot tell where the block ends.
uint32_t ByteBlockWrite(uint32_t message, uint32_t value) {
  vdk::guest::Enter(kBytesWrite);
  return protocol_types::AppendBufferBytes(message, value) ? 1u : 0u;
}
VDK_GUEST_FUNCTION(kBytesWrite, ByteBlockWrite);

// Everything left is taken: with 12 bytes remaining, all 12 go into `value` and a field read
// afterwards finds nothing. A byte block must therefore come last in its message.
uint32_t ByteBlockRead(uint32_t message, uint32_t value) {
  vdk::guest::Enter(kBytesRead);
  protocol_types::ReadRemainingBytes(message, value);
  return 1;
}
VDK_GUEST_FUNCTION(kBytesRead, ByteBlockRead);

// Adapter for the plain write slot; it goes through ByteBlockWrite so both argument orders append
// the same bytes and give the same result.
uint32_t ByteBlockWriteTo(uint32_t value, uint32_t message) {
  vdk::guest::Enter(kBytesWriteTo);
  return ByteBlockWrite(message, value);
}
VDK_GUEST_FUNCTION(kBytesWriteTo, ByteBlockWriteTo);

uint32_t ByteBlockReadFrom(uint32_t value, uint32_t message) {
  vdk::guest::Enter(kBytesReadFrom);
  return ByteBlockRead(message, value);
}
VDK_GUEST_FUNCTION(kBytesReadFrom, ByteBlockReadFrom);

uint32_t ServiceDescriptionBlock() {
  return kServiceBlockText.Address();
}

// The length is passed separately because the text carries no count of its own. It must stay the
// constant the block was filled with, or the registry would be given a size that differs from the
// text.
void SubmitServiceDescriptionBlocks() {
  vdk::guest::Enter<"SubmitServiceDescriptionBlocks">();
  protocol_types::SubmitRegistrarBlocks(ServiceDescriptionBlock(), kServiceDescriptionBlockLength);
}

}  // namespace tavo::online::call_handlers
