// Type descriptors: stateless objects, one class per value type, through which the framework
// handles values of a type without knowing it: the type's name and the tests of names against
// it, comparison, writing and reading of values, and the making of further descriptors. A
// descriptor is only its class identity (4 bytes). Every class derives from the base descriptor,
// which derives from the marshalled records' root (protocol_types/record_roots/data_record.h), and fills the
// root's slot order (protocol_types::RecordSlot) with its own operations:
//   0 deleting destructor (descriptor, flags)      1 factory (descriptor) -> new descriptor
//   2 type name (out FrameworkString, descriptor)  3 first operation (descriptor, arg) -> descriptor
//   4 comparison (value, value) -> bool            5, 6 write, read (value, message)
//   7 exact name test (descriptor, name)           8 kind test (descriptor, name): own or base name
//   9, 10 write, read (message, value)
// The classes: the base; the byte block (values are PooledBuffers: compared by size and bytes,
// written as their bytes with no count, read as every byte left in the message, so a byte block
// can only be a message's last value); two value types without data (every two values equal,
// nothing written or read); three further descriptors of the service (C, D, E) with the base's
// operations under names of their own. A name test takes a FrameworkString; a null text compares
// as the empty text.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::call_handlers {

// The descriptors' entries: subsystem 53's text run, 0 to 47 (48 to 63 are the tests').
inline constexpr vdk::own::Block kTypeDescriptorMethods = MethodRun(53, MethodGroup::kText);
inline constexpr uint32_t kFirstTypeDescriptorTestEntry = 48;

enum class TypeDescriptorClass : uint32_t {
  kBase = 0,
  kByteBlock,
  kEmptyValueA,
  kEmptyValueB,
  kDescriptorC,
  kDescriptorD,
  kDescriptorE,
};
inline constexpr uint32_t kTypeDescriptorClassCount = 7;
inline constexpr uint32_t kTypeDescriptorSize = 4;

// The type names (our own texts; none empty, all different).
inline constexpr const char* kTypeDescriptorNames[kTypeDescriptorClassCount] = {
    "type descriptor",    "byte block",         "empty value a",     "empty value b",
    "type descriptor c", "type descriptor d", "type descriptor e"};

uint32_t TypeDescriptorTable(TypeDescriptorClass kind);
// The class of a descriptor by its class identity; false when it is no descriptor class.
bool TypeDescriptorClassOf(uint32_t descriptor, TypeDescriptorClass& kind);

// The base's class, then the class of `kind`. Returns the descriptor.
uint32_t ConstructTypeDescriptor(uint32_t descriptor, TypeDescriptorClass kind);
// Its class again, then the base's, then the records' root's.
void DestroyTypeDescriptor(uint32_t descriptor);
// Slot 0 of every class: the destructor, then FrameworkDelete when bit 0 of `flags` is set.
uint32_t DeleteTypeDescriptor(uint32_t descriptor, uint32_t flags);

// Slot 1 of the base (and of every class without a factory of its own): a new base descriptor
// (FrameworkNew), 0 when its block is refused.
uint32_t CreateTypeDescriptor(uint32_t descriptor);
// Slot 1 of EmptyValueB / DescriptorE: a new descriptor of that class, the base's first operation
// applied to it with `creator`; 0 (and nothing else) when its block is refused.
uint32_t CreateEmptyValueDescriptorB(uint32_t creator);
uint32_t CreateTypeDescriptorE(uint32_t creator);

// Slot 2: the FrameworkString at `out` built from the class's type name. Returns `out`.
uint32_t TypeDescriptorGetTypeName(uint32_t out, uint32_t descriptor);
// Slot 7: the name is the class's own type name (HasTypeName).
uint32_t TypeDescriptorHasTypeName(uint32_t descriptor, uint32_t name);
// Slot 8: the name is the class's own type name or the base's (own first).
uint32_t TypeDescriptorIsKindOfTypeName(uint32_t descriptor, uint32_t name);

// Slot 3 of the base: nothing; the descriptor. The empty-value descriptors' (and E's): the base's
// with the same argument, then the descriptor.
uint32_t TypeDescriptorFirst(uint32_t descriptor, uint32_t argument);
uint32_t EmptyValueFirst(uint32_t descriptor, uint32_t argument);
// Slot 4 of the base and the empty-value descriptors: 1.
uint32_t TypeDescriptorValuesEqual(uint32_t a, uint32_t b);
// The base's second and third no-ops (its write and read, both orders): nothing, 1.
uint32_t TypeDescriptorNoOp(uint32_t a, uint32_t b);
// Slots 5 and 6 of the empty-value descriptors: the base's no-ops with the arguments swapped.
uint32_t EmptyValueWrite(uint32_t value, uint32_t message);
uint32_t EmptyValueRead(uint32_t value, uint32_t message);

// The byte block's comparison (PooledBufferEquals), write (the buffer's bytes appended with no
// count; 1 when bytes went in) and read (the buffer emptied, then every byte left; 1), and the
// (value, message) forms of slots 5 and 6.
uint32_t ByteBlockValuesEqual(uint32_t a, uint32_t b);
uint32_t ByteBlockWrite(uint32_t message, uint32_t value);
uint32_t ByteBlockRead(uint32_t message, uint32_t value);
uint32_t ByteBlockWriteTo(uint32_t value, uint32_t message);
uint32_t ByteBlockReadFrom(uint32_t value, uint32_t message);

// --- The service's description blocks -------------------------------------------------------

// The service's own built-in description block (our own text: the built-in block phrase with the
// letter S), copied into guest memory on first use in a framework generation; 0 when refused.
inline constexpr uint32_t kServiceDescriptionBlockLength = 17416;
uint32_t ServiceDescriptionBlock();
// Hands the built-in blocks to the calling thread's instance's block registry, in this order:
// block A; the protocol data blocks (A twice, then the protocol block); blocks A and B; block A;
// the service's own block. Each hand-over does nothing without a registry.
void SubmitServiceDescriptionBlocks();

}  // namespace tavo::online::call_handlers
