// SoundDataTemplate: construction and teardown, its buffers and accessors, the reference list,
// instances, the header record and the instance constructors, and the class's registration.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/descriptors/object_descriptors_api.h"
#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/data_template_api.h"
#include "sound/objects/data_template_internal.h"
#include "sound/objects/template_listing_internal.h"

namespace tavo::sound::objects {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

DataTemplatePtr Template(uint32_t address) {
  return DataTemplatePtr{address};
}

GuestPtr<fw::SoundList> References(DataTemplatePtr t) {
  return t.Field(&SoundDataTemplate::references);
}

// Overlays a list node on guest memory at the given address. Callers test the sentinel for 0
// first, since a list without a sentinel has no node to look at.
fw::SoundListNode& ListNode(uint32_t node) {
  return At<fw::SoundListNode>(node);
}

// The handle word a list node holds.
GuestPtr<fw::SoundIdRef> NodeHandle(uint32_t node) {
  // The list stores a handle as a plain word, the address of its id record. Viewing that word in
  // place lets a release act on the node's own handle, dropping the count that
  // DataTemplateAppendRef added for it.
  return GuestPtr<fw::SoundIdRef>{static_cast<uint32_t>(node + offsetof(fw::SoundListNode, value))};
}

// Erases every reference (each handle released, each node freed), bounded by the count so a
// damaged list cannot loop.
void EraseAllReferences(DataTemplatePtr t) {
  const GuestPtr<fw::SoundList> list = References(t);
  const uint32_t sentinel = list->sentinel;
  if (sentinel == 0) return;
  uint32_t node = ListNode(sentinel).next;
  // The bound is taken once, before the first erase, so it doesn't depend on how the list's count
  // changes during the loop.
  for (uint32_t left = list->count; node != sentinel && left != 0; --left) {
    // The handle lies inside the node, so it must be released before SoundListErase frees that
    // node. The erase then gives the node to go on with, as the old one can't be read any more.
    fw::SoundIdRefRelease(NodeHandle(node));
    node = fw::SoundListErase(list, node);
  }
}

// The map the header owns: keys and values are plain words.
GuestPtr<fw::SoundTree> HeaderMap(uint32_t header) {
  return GuestPtr<fw::SoundTree>{static_cast<uint32_t>(header + offsetof(SoundDataHeader, map))};
}

}  // namespace

// Bytes the data buffer needs: the data's offset plus its length, so whatever precedes the data is
// counted too. An offset word of 0x40 and a length word of 0x100 give 0x140. The no-data marker
// gives 0 whatever the length word holds.
uint32_t DataTemplateDataSize(DataTemplatePtr t) {
  const uint32_t offset = t->header.format[kSoundDataOffsetWord];
  if (offset == kSoundNoDataOffset) return 0;
  return offset + t->header.format[kSoundDataLengthWord];
}

// Appends a reference to the id and returns false when the list can't take another node.
// Duplicates aren't looked for, so adding an id twice makes two nodes, each with its own count.
bool DataTemplateAppendRef(DataTemplatePtr t, GuestPtr<fw::SoundId> id) {
  vdk::guest::StackLocal<fw::SoundIdRef> temporary;
  fw::SoundIdRefInit(temporary.ptr(), id);
  const GuestPtr<fw::SoundRef> record = temporary->record;
  const bool appended = fw::SoundListPushBack(References(t), record.address());
  // This count belongs to the new node. It is added before the temporary handle lets go, so the
  // record stays referenced throughout; after a failed append, only the temporary's own reference
  // is given back.
  if (appended) fw::SoundRefAddCount(record);
  fw::SoundIdRefRelease(temporary.ptr());
  return appended;
}

uint32_t SoundDataHeaderConstruct(uint32_t header) {
  vdk::guest::Enter(kSoundDataHeaderConstruct);
  // Clearing has to come first: it covers the whole header, including the map and the offset word
  // set below.
  fw::SoundMemSet(header, 0, sizeof(SoundDataHeader));
  GuestPtr<SoundDataHeader> h{header};
  // Marks the header as having no data, so DataTemplateDataSize answers 0 until a real offset is
  // stored.
  h->format[kSoundDataOffsetWord] = kSoundNoDataOffset;
  fw::SoundTreeConstruct(HeaderMap(header), fw::kSoundUnsignedWordMap, false);
  return header;
}
VDK_GUEST_FUNCTION(kSoundDataHeaderConstruct, SoundDataHeaderConstruct);

void SoundDataHeaderDestroyMap(uint32_t header) {
  vdk::guest::Enter(kSoundDataHeaderDestroyMap);
  fw::SoundTreeDestroy(HeaderMap(header), fw::kSoundUnsignedWordMap);
}
VDK_GUEST_FUNCTION(kSoundDataHeaderDestroyMap, SoundDataHeaderDestroyMap);

uint32_t SoundDataInstanceConstruct(uint32_t memory, uint32_t owner) {
  vdk::guest::Enter(kSoundDataInstanceConstruct);
  fw::SoundMemSet(memory, 0, sizeof(SoundDataInstance));
  fw::kSoundObjectConstruct(memory, owner, fw::kGetClassInfoWithMessages1004());
  // Written after the base constructor, so the finished object answers through the instance's own
  // method table whatever the base left in the first word.
  At<vdk::be_u32>(memory) = kSoundDataInstanceTable;
  return memory;
}
VDK_GUEST_FUNCTION(kSoundDataInstanceConstruct, SoundDataInstanceConstruct);

// Builds a template in a block the caller has already checked for 0. The fields are set one by one
// and the block is not cleared as a whole, so a newly added field needs its own initial value
// here.
uint32_t SoundDataTemplateConstruct(uint32_t memory) {
  vdk::guest::Enter(kSoundDataTemplateConstruct);
  fw::kStringPropertyObjectConstruct(GuestPtr<fw::StringPropertyObject>{memory});
  const DataTemplatePtr t = Template(memory);
  t->has_data = 0;
  At<vdk::be_u32>(t.address()) = kSoundDataTemplateTable;
  // This pointer and the data pointer must start at 0, because SoundDataTemplateFreeBuffers frees
  // whatever non-zero address it finds in them.
  t->table = 0;
  kSoundDataHeaderConstruct(t.Field(&SoundDataTemplate::header).address());
  fw::SoundListConstruct(References(t));
  t->data = 0;
  t->mode = 0;
  return memory;
}
VDK_GUEST_FUNCTION(kSoundDataTemplateConstruct, SoundDataTemplateConstruct);

void SoundDataTemplateDestruct(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateDestruct);
  const DataTemplatePtr t = Template(data_template);
  // Puts this class's method table back for the duration of the teardown, which runs in reverse:
  // the template's own parts first, the base last.
  At<vdk::be_u32>(t.address()) = kSoundDataTemplateTable;
  kSoundDataTemplateFreeBuffers(data_template);
  // The handles are released while their nodes still exist; only then is the list itself
  // destroyed.
  EraseAllReferences(t);
  fw::SoundListDestroy(References(t));
  SoundDataHeaderDestroyMap(t.Field(&SoundDataTemplate::header).address());
  fw::kStringPropertyObjectDestruct(GuestPtr<fw::StringPropertyObject>{data_template});
}
VDK_GUEST_FUNCTION(kSoundDataTemplateDestruct, SoundDataTemplateDestruct);

uint32_t SoundDataTemplateDelete(uint32_t data_template, uint32_t flags) {
  vdk::guest::Enter(kSoundDataTemplateDelete);
  SoundDataTemplateDestruct(data_template);
  // Bit 0 asks for the block to be freed as well. With it set, the returned address is only a
  // value and must not be dereferenced.
  if ((flags & 1u) != 0) fw::kSoundFree(data_template);
  return data_template;
}
VDK_GUEST_FUNCTION(kSoundDataTemplateDelete, SoundDataTemplateDelete);

uint32_t SoundDataTemplateCreate() {
  vdk::guest::Enter(kSoundDataTemplateCreate);
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundDataTemplate));
  if (block == 0) return 0;
  return SoundDataTemplateConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundDataTemplateCreate, SoundDataTemplateCreate);

uint32_t GetSoundDataTemplateClassEntry() {
  vdk::guest::Enter(kGetSoundDataTemplateClassEntry);
  return kSoundDataTemplateClass.address();
}
VDK_GUEST_FUNCTION(kGetSoundDataTemplateClassEntry, GetSoundDataTemplateClassEntry);

uint32_t SoundDataTemplateGetClassEntry(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateGetClassEntry);
  (void)data_template;
  return kGetSoundDataTemplateClassEntry();
}
VDK_GUEST_FUNCTION(kSoundDataTemplateGetClassEntry, SoundDataTemplateGetClassEntry);

// Reports the stored flag, not whether a buffer exists: allocating or freeing the buffers leaves
// has_data as it was.
uint32_t SoundDataTemplateHasData(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateHasData);
  return Template(data_template)->has_data;
}
VDK_GUEST_FUNCTION(kSoundDataTemplateHasData, SoundDataTemplateHasData);

void SoundDataTemplateSetMode(uint32_t data_template, uint32_t value) {
  vdk::guest::Enter(kSoundDataTemplateSetMode);
  const DataTemplatePtr t = Template(data_template);
  // Bits 3 to 15 are kept, the rest cleared, then the value is merged in unmasked. A mode of
  // 0x000D set to 2 becomes 0x0008 | 2 = 0x000A.
  t->mode = (t->mode & 0x0000FFF8u) | value;
}
VDK_GUEST_FUNCTION(kSoundDataTemplateSetMode, SoundDataTemplateSetMode);

uint32_t SoundDataTemplateGetDataSize(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateGetDataSize);
  return DataTemplateDataSize(Template(data_template));
}
VDK_GUEST_FUNCTION(kSoundDataTemplateGetDataSize, SoundDataTemplateGetDataSize);

void SoundDataTemplateSetData(uint32_t data_template, uint32_t source) {
  vdk::guest::Enter(kSoundDataTemplateSetData);
  const DataTemplatePtr t = Template(data_template);
  // The length comes from the header as it stands now, so the offset and length words must be
  // those AllocBuffers sized the buffer from, and the source must hold that many bytes. Without a
  // buffer nothing is copied.
  if (t->data != 0) fw::kSoundMemCopy(t->data, source, DataTemplateDataSize(t));
}
VDK_GUEST_FUNCTION(kSoundDataTemplateSetData, SoundDataTemplateSetData);

// The template keeps ownership of the buffer. The address is 0 when there is none, and goes stale
// at the next AllocBuffers, FreeBuffers or destruction.
uint32_t SoundDataTemplateGetData(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateGetData);
  return Template(data_template)->data;
}
VDK_GUEST_FUNCTION(kSoundDataTemplateGetData, SoundDataTemplateGetData);

// Zeroing each pointer after its free makes a repeated call harmless, which matters because
// AllocBuffers and the destructor both call this.
void SoundDataTemplateFreeBuffers(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateFreeBuffers);
  const DataTemplatePtr t = Template(data_template);
  if (t->data != 0) {
    fw::kSoundFree(t->data);
    t->data = 0;
  }
  if (t->table != 0) {
    fw::kSoundFree(t->table);
    t->table = 0;
  }
}
VDK_GUEST_FUNCTION(kSoundDataTemplateFreeBuffers, SoundDataTemplateFreeBuffers);

void SoundDataTemplateSetTable(uint32_t data_template, uint32_t source) {
  vdk::guest::Enter(kSoundDataTemplateSetTable);
  const DataTemplatePtr t = Template(data_template);
  const uint32_t count = t->header.table_count;
  // A table that could not be allocated receives nothing.
  if (count != 0 && t->table != 0) fw::kSoundMemCopy(t->table, source, 2 * count);
}
VDK_GUEST_FUNCTION(kSoundDataTemplateSetTable, SoundDataTemplateSetTable);

// The reverse of SoundDataTemplateSetTable. The destination needs room for twice the header's
// count in bytes, and is left untouched when there is no table.
void SoundDataTemplateCopyTable(DataTemplatePtr data_template, uint32_t destination) {
  vdk::guest::Enter<"SoundDataTemplateCopyTable">();
  const uint32_t count = data_template->header.table_count;
  if (count != 0 && data_template->table != 0) {
    fw::kSoundMemCopy(destination, data_template->table, 2 * count);
  }
}

// Sizes both buffers from the header, so the header has to be filled in first. The old buffers go
// before anything is allocated, so a zero size or a refused allocation leaves that pointer at 0,
// which the setters check.
void SoundDataTemplateAllocBuffers(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateAllocBuffers);
  const DataTemplatePtr t = Template(data_template);
  kSoundDataTemplateFreeBuffers(data_template);
  const uint32_t size = DataTemplateDataSize(t);
  if (size != 0) t->data = fw::kSoundAlloc(size);
  const uint32_t count = t->header.table_count;
  // Twice a count from data wraps at 32 bits: such a table is not allocated.
  if (count != 0 && count <= 0x7FFFFFFFu) t->table = fw::kSoundAlloc(2 * count);
}
VDK_GUEST_FUNCTION(kSoundDataTemplateAllocBuffers, SoundDataTemplateAllocBuffers);

uint32_t SoundDataTemplateCreateInstance(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateCreateInstance);
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundDataInstance));
  const uint32_t instance = block == 0 ? 0 : kSoundDataInstanceConstruct(block, data_template);
  // The notification is sent even when allocation failed, with an instance of 0.
  fw::kSoundObjectNotifyCreated(data_template, instance);
  return instance;
}
VDK_GUEST_FUNCTION(kSoundDataTemplateCreateInstance, SoundDataTemplateCreateInstance);

void SoundDataTemplateListRefs(uint32_t data_template, uint32_t objects, uint32_t object_capacity,
                               uint32_t ids, uint32_t id_capacity) {
  vdk::guest::Enter(kSoundDataTemplateListRefs);
  const GuestPtr<fw::SoundList> list = References(Template(data_template));
  const uint32_t sentinel = list->sentinel;
  uint32_t node = sentinel == 0 ? 0 : static_cast<uint32_t>(ListNode(sentinel).next);
  uint32_t left = list->count;
  // The callback hands out one id record per call in list order, then 0 on every call after the
  // end. It stops at the sentinel or when the count runs out, and adds no references to the
  // records.
  ListHandleTargets(objects, object_capacity, ids, id_capacity, [&]() -> uint32_t {
    if (sentinel == 0 || node == sentinel || left == 0) return 0;
    const uint32_t record = ListNode(node).value;
    node = ListNode(node).next;
    --left;
    return record;
  });
}
VDK_GUEST_FUNCTION(kSoundDataTemplateListRefs, SoundDataTemplateListRefs);

void SoundDataTemplateAddRef(uint32_t data_template, uint32_t id) {
  vdk::guest::Enter(kSoundDataTemplateAddRef);
  DataTemplateAppendRef(Template(data_template), GuestPtr<fw::SoundId>{id});
}
VDK_GUEST_FUNCTION(kSoundDataTemplateAddRef, SoundDataTemplateAddRef);

// Removes only the first node whose id matches in both halves; an id added twice needs two calls.
// An id that isn't in the list changes nothing.
void SoundDataTemplateRemoveRef(uint32_t data_template, uint32_t id) {
  vdk::guest::Enter(kSoundDataTemplateRemoveRef);
  const GuestPtr<fw::SoundList> list = References(Template(data_template));
  const GuestPtr<fw::SoundId> wanted{id};
  const uint32_t sentinel = list->sentinel;
  if (sentinel == 0) return;
  uint32_t node = ListNode(sentinel).next;
  for (uint32_t left = list->count; node != sentinel && left != 0; --left) {
    const GuestPtr<fw::SoundRef> record{ListNode(node).value};
    if (record->id.high == wanted->high && record->id.low == wanted->low) {
      // Release comes before erase because the handle is part of the node, and the loop ends here
      // since the node can no longer supply its next link.
      fw::SoundIdRefRelease(NodeHandle(node));
      fw::SoundListErase(list, node);
      return;
    }
    node = ListNode(node).next;
  }
}
VDK_GUEST_FUNCTION(kSoundDataTemplateRemoveRef, SoundDataTemplateRemoveRef);

// Empties the list but keeps its sentinel, so references can be added again afterwards.
void SoundDataTemplateClearRefs(uint32_t data_template) {
  vdk::guest::Enter(kSoundDataTemplateClearRefs);
  EraseAllReferences(Template(data_template));
}
VDK_GUEST_FUNCTION(kSoundDataTemplateClearRefs, SoundDataTemplateClearRefs);

void RegisterSoundDataTemplateClass() {
  vdk::guest::Enter<"RegisterSoundDataTemplateClass">();
  // The factory is given as the guest address of SoundDataTemplateCreate, and the parent is the
  // string property object, whose constructor and destructor the template's own ones call.
  fw::kRegisterSoundClass(kSoundDataTemplateClass.address(), kSoundDataTemplateClassName,
                          sizeof(SoundDataTemplate), kSoundDataTemplateVersion,
                          fw::kStringPropertyObjectClassRecord.address(),
                          kSoundDataTemplateCreate.kAddress, 0);
}

}  // namespace tavo::sound::objects
