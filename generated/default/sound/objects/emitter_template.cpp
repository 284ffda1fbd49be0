// SoundEmitterTemplate: construction and teardown, the child set, the named values, instances and
// the class's registration.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "sound/framework/descriptors/class_descriptors_api.h"
#include "sound/framework/classes/class_records_api.h"
#include "sound/framework/ids/id_refs_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/tree/ordered_containers_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/objects/sound_object_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/framework/tree/sound_tree_api.h"
#include "sound/framework/objects/string_property_object_api.h"
#include "sound/objects/emitter_template_api.h"
#include "sound/objects/emitter_template_internal.h"
#include "sound/objects/template_listing_internal.h"
#include "sound/playback/emitter/child_set_api.h"
#include "sound/playback/parameters/parameter_registry_api.h"
#include "sound/playback/emitter/sound_emitter_api.h"
#include "sound/values/value_types_records.h"

namespace tavo::sound::objects {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

namespace {

// Slot 7 of a data object: its new instance.
inline constexpr vdk::guest::Method<7, uint32_t(uint32_t object)> kDataObjectCreateInstance;

EmitterTemplatePtr Template(uint32_t address) {
  return EmitterTemplatePtr{address};
}

// A refused insertion is a present key unless the tree gave back its end (no node, no head).
EmitterInsert InsertOutcome(vdk::GuestPtr<fw::SoundTree> tree,
                            const fw::SoundTreeInsertResult& result) {
  // The inserted flag is tested first because a successful insertion also returns a node. Without
  // it, the head as node means that nothing was stored; another node is the element already
  // holding that key.
  if (result.inserted) return EmitterInsert::kInserted;
  return result.node == tree->head ? EmitterInsert::kNoMemory : EmitterInsert::kPresent;
}

// The element of a named-value node: the name, then the value object's address.
struct NamedValueElement {
  fw::SoundString name;
  vdk::be_u32 value;
};
// Eight bytes with a 4-byte value leaves one word for the name. SoundEmitterTemplateFindNamedValue
// relies on this when it searches with a single word as its key.
VDK_RECORD_SIZE(NamedValueElement, 8);

}  // namespace

// A child element is a handle word; a copy holds one more reference on its record.
bool EmitterChildCopy(uint32_t element, uint32_t source) {
  const uint32_t record = At<vdk::be_u32>(source);
  At<vdk::be_u32>(element) = record;
  // The word has just been copied as it stands, so two handles now name the record. Without this
  // count, releasing either one would take away the reference the other relies on.
  fw::SoundRefAddCount(GuestPtr<fw::SoundRef>{record});
  return true;
}

// Counterpart of EmitterChildCopy: gives back the one reference the element holds. The element's
// own memory is not freed here.
void EmitterChildDestroy(uint32_t element) {
  fw::SoundIdRefRelease(GuestPtr<fw::SoundIdRef>{element});
}

// Builds the object in place over memory the caller supplies, base first, and returns the same
// address. Both trees exist before the registry setter is called on the object.
uint32_t SoundEmitterTemplateConstruct(uint32_t memory) {
  vdk::guest::Enter(kSoundEmitterTemplateConstruct);
  fw::kStringPropertyObjectConstruct(GuestPtr<fw::StringPropertyObject>{memory});
  const EmitterTemplatePtr t = Template(memory);
  // Written after the base constructor has run on the same address, so that this class's table is
  // the one that stays in the first word.
  At<vdk::be_u32>(memory) = kSoundEmitterTemplateTable;
  t->is_3d = 1;
  fw::SoundTreeConstruct(ChildSet(t), kEmitterChildSet, false);
  fw::SoundTreeConstruct(NamedValues(t), fw::kSoundNameWordMap, false);
  t->curve = *kDefaultDistanceCurve;  // the words as they are
  // Cleared before the setter runs, so the setter cannot meet a leftover word from the raw block
  // as an earlier registry.
  t->parameter_registry = 0;
  fw::kSoundEmitterTemplateSetRegistry(memory, playback::kGetSoundParameterRegistry());
  return memory;
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateConstruct, SoundEmitterTemplateConstruct);

// Undoes the construction in reverse: named values, child set, then base. Each tree is destroyed
// with the same descriptor it was constructed with; the two must stay paired.
void SoundEmitterTemplateDestruct(uint32_t emitter_template) {
  vdk::guest::Enter(kSoundEmitterTemplateDestruct);
  const EmitterTemplatePtr t = Template(emitter_template);
  At<vdk::be_u32>(emitter_template) = kSoundEmitterTemplateTable;
  // Has to come before the tree is destroyed: the nodes hold the addresses of the value objects,
  // and this walk needs them to delete the objects.
  SoundEmitterTemplateDeleteNamedValues(emitter_template);
  fw::SoundTreeDestroy(NamedValues(t), fw::kSoundNameWordMap);
  fw::SoundTreeDestroy(ChildSet(t), kEmitterChildSet);
  fw::kStringPropertyObjectDestruct(GuestPtr<fw::StringPropertyObject>{emitter_template});
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateDestruct, SoundEmitterTemplateDestruct);

uint32_t SoundEmitterTemplateDelete(uint32_t emitter_template, uint32_t flags) {
  vdk::guest::Enter(kSoundEmitterTemplateDelete);
  SoundEmitterTemplateDestruct(emitter_template);
  // Only bit 0 decides: flags 1 or 3 free the block, 0 or 2 just destroy the object in place.
  // After a free the returned address is a mere number and must not be followed.
  if ((flags & 1u) != 0) fw::kSoundFree(emitter_template);
  return emitter_template;
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateDelete, SoundEmitterTemplateDelete);

uint32_t SoundEmitterTemplateGetClassEntry(uint32_t emitter_template) {
  vdk::guest::Enter(kSoundEmitterTemplateGetClassEntry);
  (void)emitter_template;
  return fw::kGetSoundEmitterTemplateClassEntry();
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateGetClassEntry, SoundEmitterTemplateGetClassEntry);

// The block comes from kSoundAlloc to match the kSoundFree in SoundEmitterTemplateDelete. A failed
// allocation gives 0 and no constructor runs.
uint32_t SoundEmitterTemplateCreate() {
  vdk::guest::Enter(kSoundEmitterTemplateCreate);
  const uint32_t block = fw::kSoundAlloc(sizeof(SoundEmitterTemplate));
  if (block == 0) return 0;
  return SoundEmitterTemplateConstruct(block);
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateCreate, SoundEmitterTemplateCreate);

// Without an emitter there is nothing to report or to route to: 0 at once. A child whose
// template is not loaded, or that makes no instance, gets no route.
uint32_t SoundEmitterTemplateCreateInstance(uint32_t emitter_template) {
  vdk::guest::Enter(kSoundEmitterTemplateCreateInstance);
  const uint32_t block = fw::kSoundAlloc(kSoundEmitterSize);
  if (block == 0) return 0;
  const uint32_t emitter = playback::kSoundEmitterConstruct(block, emitter_template);
  if (emitter == 0) return 0;
  // Called before the loop below, so at this point none of the template's children has been routed
  // to the emitter yet.
  fw::kSoundObjectNotifyCreated(emitter_template, emitter);
  const uint32_t route_set = emitter + kSoundEmitterRouteSetOffset;
  const GuestPtr<fw::SoundTree> children = ChildSet(Template(emitter_template));
  uint32_t node = fw::SoundTreeBegin(children);
  // Two limits end the walk: reaching the head, or using up the count read at the start. With a
  // count of 3 at most three children are visited, even if the links never lead back to the head.
  for (uint32_t left = children->count; node != children->head && left != 0; --left) {
    const GuestPtr<fw::SoundRef> record{At<vdk::be_u32>(fw::SoundTreeElement(node))};
    const uint32_t child = record->object;
    // The call goes through slot 7 of the child's own table, so the child's class decides what
    // instance is made. It needs a real object, hence the test for 0 first.
    const uint32_t instance = child == 0 ? 0 : kDataObjectCreateInstance(child);
    if (instance != 0) {
      playback::kChildSetAttachSlot(route_set, instance, 0, 0, 1, emitter);
      playback::kChildSetPin(route_set, instance);
    }
    node = fw::SoundTreeNext(node);
  }
  return emitter;
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateCreateInstance, SoundEmitterTemplateCreateInstance);

void SoundEmitterTemplateListChildren(uint32_t emitter_template, uint32_t objects,
                                      uint32_t object_capacity, uint32_t ids,
                                      uint32_t id_capacity) {
  vdk::guest::Enter(kSoundEmitterTemplateListChildren);
  const GuestPtr<fw::SoundTree> children = ChildSet(Template(emitter_template));
  uint32_t node = fw::SoundTreeBegin(children);
  uint32_t left = children->count;
  // The callback yields one record address per call and keeps its place in node and left, captured
  // by reference. Once the head is reached or the count is spent, it returns 0 on every further
  // call.
  ListHandleTargets(objects, object_capacity, ids, id_capacity, [&]() -> uint32_t {
    if (node == children->head || left == 0) return 0;
    const uint32_t record = At<vdk::be_u32>(fw::SoundTreeElement(node));
    // The record was read before this step, so the cursor can already stand on the next child when
    // the callback returns.
    node = fw::SoundTreeNext(node);
    --left;
    return record;
  });
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateListChildren, SoundEmitterTemplateListChildren);

// The id is the address of a SoundId, not the id itself. A temporary handle serves as the element
// to insert; an id already in the set yields kPresent and leaves the set as it was.
EmitterInsert EmitterTemplateAddChild(EmitterTemplatePtr t, uint32_t id) {
  vdk::guest::StackLocal<fw::SoundIdRef> temporary;
  fw::SoundIdRefInit(temporary.ptr(), GuestPtr<fw::SoundId>{id});
  const GuestPtr<fw::SoundTree> children = ChildSet(t);
  const EmitterInsert outcome =
      InsertOutcome(children, fw::SoundTreeInsert(children, kEmitterChildSet, temporary.address()));
  // Released whatever the outcome, since the temporary belongs to this call. A stored child keeps
  // its record through the set's own copy of the handle.
  fw::SoundIdRefRelease(temporary.ptr());
  return outcome;
}

// Guest form of EmitterTemplateAddChild. It returns nothing, so the difference between inserted,
// present and no memory is available only to callers of the host form.
void SoundEmitterTemplateAddChild(uint32_t emitter_template, uint32_t id) {
  vdk::guest::Enter(kSoundEmitterTemplateAddChild);
  EmitterTemplateAddChild(Template(emitter_template), id);
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateAddChild, SoundEmitterTemplateAddChild);

void SoundEmitterTemplateRemoveChild(uint32_t emitter_template, uint32_t id) {
  vdk::guest::Enter(kSoundEmitterTemplateRemoveChild);
  const GuestPtr<fw::SoundTree> children = ChildSet(Template(emitter_template));
  vdk::guest::StackLocal<fw::SoundIdRef> temporary;
  fw::SoundIdRefInit(temporary.ptr(), GuestPtr<fw::SoundId>{id});
  const uint32_t node = fw::SoundTreeFind(children, kEmitterChildSet, temporary.address());
  // The handle was needed only as the search key. The node found belongs to the set, so it stays
  // valid after this release.
  fw::SoundIdRefRelease(temporary.ptr());
  // An id that is not in the set makes the search return the head, which is the tree's end and
  // must never be erased.
  if (node != children->head) fw::SoundTreeErase(children, kEmitterChildSet, node);
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateRemoveChild, SoundEmitterTemplateRemoveChild);

void SoundEmitterTemplateClearChildren(uint32_t emitter_template) {
  vdk::guest::Enter(kSoundEmitterTemplateClearChildren);
  fw::SoundTreeClear(ChildSet(Template(emitter_template)), kEmitterChildSet);
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateClearChildren, SoundEmitterTemplateClearChildren);

// On kInserted the template takes over the value object and later deletes it in
// SoundEmitterTemplateDeleteNamedValues. On kPresent the earlier value stays under the name, and
// on kPresent or kNoMemory the new one is not stored, so it remains the caller's.
EmitterInsert EmitterTemplateAddNamedValue(EmitterTemplatePtr t, uint32_t value, uint32_t name) {
  vdk::guest::StackLocal<NamedValueElement> element;
  fw::kSoundStringFromCString(element.ptr().Field(&NamedValueElement::name), name);
  element->value = value;
  const GuestPtr<fw::SoundTree> named = NamedValues(t);
  const EmitterInsert outcome =
      InsertOutcome(named, fw::SoundTreeInsert(named, fw::kSoundNameWordMap, element.address()));
  fw::kSoundStringRelease(element.ptr().Field(&NamedValueElement::name));
  return outcome;
}

void SoundEmitterTemplateAddNamedValue(uint32_t emitter_template, uint32_t value, uint32_t name) {
  vdk::guest::Enter(kSoundEmitterTemplateAddNamedValue);
  EmitterTemplateAddNamedValue(Template(emitter_template), value, name);
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateAddNamedValue, SoundEmitterTemplateAddNamedValue);

// Works in two passes: first each value object is deleted, then the nodes are cleared. Between the
// two the nodes hold addresses of deleted objects, so nothing may look up a named value until the
// clear is done.
void SoundEmitterTemplateDeleteNamedValues(uint32_t emitter_template) {
  vdk::guest::Enter(kSoundEmitterTemplateDeleteNamedValues);
  const GuestPtr<fw::SoundTree> named = NamedValues(Template(emitter_template));
  uint32_t node = fw::SoundTreeBegin(named);
  for (uint32_t left = named->count; node != named->head && left != 0; --left) {
    const uint32_t value = At<NamedValueElement>(fw::SoundTreeElement(node)).value;
    // A name may be stored with value 0; there is no object to delete then, and its node goes with
    // the clear. Deleting the object leaves the node intact, so stepping on from it is still
    // valid.
    if (value != 0) values::kValueObjectDelete(value, 1);
    node = fw::SoundTreeNext(node);
  }
  fw::SoundTreeClear(named, fw::kSoundNameWordMap);
}
VDK_GUEST_FUNCTION(kSoundEmitterTemplateDeleteNamedValues, SoundEmitterTemplateDeleteNamedValues);

// Compares ids node by node instead of searching the tree, so no temporary handle is made and no
// reference count changes. The cost grows with the number of children.
bool SoundEmitterTemplateHasChild(EmitterTemplatePtr t, GuestPtr<fw::SoundId> id) {
  vdk::guest::Enter<"SoundEmitterTemplateHasChild">();
  const GuestPtr<fw::SoundTree> children = ChildSet(t);
  uint32_t node = fw::SoundTreeBegin(children);
  for (uint32_t left = children->count; node != children->head && left != 0; --left) {
    const GuestPtr<fw::SoundRef> record{At<vdk::be_u32>(fw::SoundTreeElement(node))};
    // Both halves must match: a child with high 1 and low 2 is not found by an id with high 1 and
    // low 3.
    if (record->id.high == id->high && record->id.low == id->low) return true;
    node = fw::SoundTreeNext(node);
  }
  return false;
}

// Returns 0 for an unknown name and also for a name stored with value 0; the two look alike to the
// caller. A value returned stays owned by the template and must not be deleted by the caller.
uint32_t SoundEmitterTemplateFindNamedValue(EmitterTemplatePtr t, uint32_t name) {
  vdk::guest::Enter<"SoundEmitterTemplateFindNamedValue">();
  const GuestPtr<fw::SoundTree> named = NamedValues(t);
  vdk::guest::StackLocal<vdk::be_u32> key;
  *key = name;
  // The key is one word in place of a whole element, so no SoundString has to be built and
  // released for a lookup.
  const uint32_t node = fw::SoundTreeFind(named, fw::kSoundNameWordMap, key.address());
  if (node == named->head) return 0;
  return At<NamedValueElement>(fw::SoundTreeElement(node)).value;
}

void RegisterSoundEmitterTemplateClass() {
  vdk::guest::Enter<"RegisterSoundEmitterTemplateClass">();
  // The size given here is the one SoundEmitterTemplateCreate allocates, and the parent record
  // matches the base that the constructor builds first. The create function is passed as its guest
  // address.
  fw::kRegisterSoundClass(kSoundEmitterTemplateClass.address(), fw::kEmitterTemplateClassName,
                          sizeof(SoundEmitterTemplate), kSoundEmitterTemplateVersion,
                          fw::kStringPropertyObjectClassRecord.address(),
                          kSoundEmitterTemplateCreate.kAddress, 0);
}

}  // namespace tavo::sound::objects
