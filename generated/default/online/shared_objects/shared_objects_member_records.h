// Records of the shared objects' registries, trees and small classes: the object registry, the
// named tree node and its subclass, the address pair table, the locked
// value, the locked object, the pooled reference holder, the owning pointer vector, the vector
// holder and the other small holders whose members are torn down here.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

#include "online/collections/collections_objects_records.h"
#include "online/core_runtime/allocation/allocation_records.h"
#include "online/core_runtime/numbers/numbers_records.h"
#include "online/strings/strings_container_records.h"

namespace tavo::online::shared_objects {

// Observers (a list of observer pointers in ascending order of level, each observer {class
// identity, signed level}, slot 1 OnObjectEvent), two words of the observer list, the removal
// stack (a list of object pointers, pushed and popped at its end) and the stack switch.
struct ObjectRegistryRecord {
  strings::LinkedList observers;
  vdk::be_u32 observer_words[2];
  strings::LinkedList removal_stack;
  vdk::be_u8 stack_switch;
  vdk::Pad<3> pad;
};
VDK_RECORD_SIZE(ObjectRegistryRecord, 28);
VDK_RECORD_OFFSET(ObjectRegistryRecord, removal_stack, 16);
VDK_RECORD_OFFSET(ObjectRegistryRecord, stack_switch, 24);

// A named object with a parent (the named-object base's link word, not a counted reference) and
// its children in attachment order (a list of node pointers).
struct NamedTreeNodeRecord {
  collections::NamedObjectRecord base;
  strings::LinkedList children;
};
VDK_RECORD_SIZE(NamedTreeNodeRecord, 32);
VDK_RECORD_OFFSET(NamedTreeNodeRecord, children, 24);
// The subclass the framework's factory builds: two words of its own, 0 at construction.
struct NamedTreeNodeDerivedRecord {
  NamedTreeNodeRecord node;
  vdk::be_u32 words[2];
};
VDK_RECORD_SIZE(NamedTreeNodeDerivedRecord, 40);

// An element of a list of lists: it begins with an intrusive list {first, last, end, count}.
inline constexpr uint32_t kIntrusiveListCountOffset = 12;

// A map of address pair entries (strings::AddressTranslationElement: first address, second
// address, value), unique by the first address, then the tag every entry written receives.
struct AddressPairTableRecord {
  strings::OrderedTree map;
  vdk::be_u32 tag;
};
VDK_RECORD_SIZE(AddressPairTableRecord, 12);

// A 32-bit value guarded by a lock object (tag 0x40000000).
struct LockedValueRecord {
  vdk::be_u32 value;
  core_runtime::CriticalSectionObject lock;
};
VDK_RECORD_SIZE(LockedValueRecord, 24);
inline constexpr uint32_t kLockedValueLockTag = 0x40000000;

// A polymorphic object with one word and a pointer to its critical-section block.
struct LockedObjectRecord {
  vdk::be_u32 table;
  vdk::be_u32 word;
  vdk::be_u32 section;
};
VDK_RECORD_SIZE(LockedObjectRecord, 12);

// The pooled reference holder (a block of the 192-byte pool): the reference-counted base, a
// counted reference to its owner in its tenth word, then a socket-address block.
inline constexpr uint32_t kPooledRefHolderOwnerOffset = 36;

// A vector of pointers to polymorphic objects it owns.
struct OwningPointerVectorRecord {
  strings::Vector items;
};
VDK_RECORD_SIZE(OwningPointerVectorRecord, 12);

// A polymorphic object holding one vector whose elements need no destruction.
struct VectorHolderRecord {
  vdk::be_u32 table;
  strings::Vector items;
};
VDK_RECORD_SIZE(VectorHolderRecord, 16);

// An operation holder: the held asynchronous operation (a counted reference) and the framework
// core that scheduled it.
struct OperationHolderRecord {
  vdk::be_u32 operation;
  vdk::be_u32 core;
};
VDK_RECORD_SIZE(OperationHolderRecord, 8);

// The connection layer's named list record: its class identity, an embedded named object, then an
// embedded list holder.
inline constexpr uint32_t kNamedListRecordObjectOffset = 4;
inline constexpr uint32_t kNamedListRecordHolderOffset = 28;

// A polymorphic member holding one list.
struct ListHolderRecord {
  vdk::be_u32 table;
  strings::LinkedList list;
};
VDK_RECORD_SIZE(ListHolderRecord, 12);

// An object holding three intrusive lists {first, last, end, count}, then an ordered map, then
// nothing more that ClearHeldCollections touches (the third list follows the map).
struct HeldCollectionsRecord {
  vdk::be_u32 first_list[4];
  vdk::be_u32 second_list[4];
  strings::OrderedTree map;
  vdk::be_u32 third_list[4];
};
VDK_RECORD_SIZE(HeldCollectionsRecord, 56);
VDK_RECORD_OFFSET(HeldCollectionsRecord, map, 32);
VDK_RECORD_OFFSET(HeldCollectionsRecord, third_list, 40);

// {32-bit value, ByteArray}.
struct KeyedBytesRecord {
  vdk::be_u32 value;
  core_runtime::ByteArrayRecord array;
};
VDK_RECORD_SIZE(KeyedBytesRecord, 24);

// Two containers (each {head, count}) and an owned lock block.
struct LockedContainerPairRecord {
  strings::LinkedList first;
  strings::LinkedList second;
  vdk::be_u32 lock_block;
};
VDK_RECORD_SIZE(LockedContainerPairRecord, 20);

}  // namespace tavo::online::shared_objects
