// NamedObject and TypedNamedObject: construction, destruction and the type identities.
#include "online/collections/named_objects.h"

#include <array>

#include <vdk/guest/guest.h>
#include <vdk/guest/method.h>

#include "online/collections/collections_object_methods.h"
#include "online/collections/collections_objects_records.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/objects_records.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::collections {
namespace {

using vdk::guest::At;

// Builds and tears down two reference-counted classes in guest memory, the second derived from the
// first, and answers type questions about them. Both share one record layout and one slot order,
// so a call through an object's table reaches the right class's version. Construction runs base
// first and then puts the derived table in; destruction runs the other way, ending in the
// reference-counted base. The deleting destructors add the optional freeing of storage on top of
// the plain ones.
constexpr std::array<uint32_t, 6> kNamedObjectSlots{kNamedObjectDeleteEntry.kAddress,
                                                    foundation::kRefCountedAddRefEntry.kAddress,
                                                    foundation::kRefCountedReleaseEntry.kAddress,
                                                    kNamedObjectGetTypeEntry.kAddress,
                                                    kNamedObjectIsOfTypeEntry.kAddress,
                                                    kNamedObjectAnswerOneEntry.kAddress};
// Same slot order as the base table: the deleting destructor and the two type slots are replaced,
// while add-reference, release and the last slot stay shared. A slot added to one table must be
// added to the other at the same index.
constexpr std::array<uint32_t, 6> kTypedNamedObjectSlots{
    kTypedNamedObjectDeleteEntry.kAddress,        foundation::kRefCountedAddRefEntry.kAddress,
    foundation::kRefCountedReleaseEntry.kAddress, kTypedNamedObjectGetTypeEntry.kAddress,
    kTypedNamedObjectIsOfTypeEntry.kAddress,      kNamedObjectAnswerOneEntry.kAddress};
constinit const foundation::FrameworkClass kNamedObjectClass{"NamedObject", kNamedObjectSlots};
constinit const foundation::FrameworkClass kTypedNamedObjectClass{"TypedNamedObject",
                                                                  kTypedNamedObjectSlots};

inline constexpr vdk::guest::Method<kGetObjectTypeSlot, uint32_t(uint32_t)> kGetObjectType;
inline constexpr vdk::guest::Method<kIsObjectOfTypeSlot, uint32_t(uint32_t, uint32_t)>
    kIsObjectOfType;

NamedObjectRecord& Object(uint32_t object) {
  return At<NamedObjectRecord>(object);
}

uint32_t NameField(uint32_t object) {
  return object + offsetof(NamedObjectRecord, name);
}

// Bit 0 of a deleting destructor's flags: the storage goes back as FrameworkDelete does.
uint32_t FreeWhenAsked(uint32_t object, uint32_t flags) {
  // Runs after the destructor body, since the name and the base part must still be readable while
  // they are torn down.
  if ((flags & foundation::kDeleteStorage) != 0) core_runtime::FrameworkDelete(object);
  return object;
}

}  // namespace

// --- NamedObject ----------------------------------------------------------------------------

uint32_t NamedObjectTable() {
  return kNamedObjectClass.Table();
}

uint32_t NamedObjectInit(uint32_t object, uint32_t name) {
  vdk::guest::Enter<"NamedObjectInit">();
  NamedObjectRecord& record = Object(object);
  record.table = NamedObjectTable();
  // The new object starts with one reference, which belongs to whoever constructed it.
  record.count = 1;
  // `name` is the address of a string word, so the word is loaded first and the text it points to
  // is copied; the object keeps its own copy. NamedObjectSetName hands the address itself to
  // StringAssign instead.
  strings::DuplicateString(NameField(object), At<vdk::be_u32>(name));
  record.value = 1;
  record.aux_word = 0;
  record.link = 0;
  return object;
}

void NamedObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"NamedObjectDestroy">();
  NamedObjectRecord& record = Object(object);
  // A derived destructor ends here too, so the table is set back to this class before its parts
  // go.
  record.table = NamedObjectTable();
  // The link is just dropped, with no release call on what it referred to.
  if (record.link != 0) record.link = 0;
  strings::StringDestroy(NameField(object));
  // The base part goes last, after the name held by this class has been released.
  foundation::RefCountedDestroy(object);
}

uint32_t NamedObjectDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"NamedObjectDelete">();
  NamedObjectDestroy(object);
  return FreeWhenAsked(object, flags);
}
VDK_GUEST_FUNCTION(kNamedObjectDeleteEntry, NamedObjectDelete);

void NamedObjectSetName(uint32_t object, uint32_t name) {
  vdk::guest::Enter<"NamedObjectSetName">();
  // Needs a constructed object, because the assignment works on the string already in the name
  // field.
  strings::StringAssign(NameField(object), name);
}

uint32_t NamedObjectAnswerOne(uint32_t /*object*/) {
  vdk::guest::Enter<"NamedObjectAnswerOne">();
  return 1;
}
VDK_GUEST_FUNCTION(kNamedObjectAnswerOneEntry, NamedObjectAnswerOne);

uint32_t NamedObjectType() {
  return kNamedObjectType;
}

uint32_t NamedObjectGetType(uint32_t /*object*/) {
  vdk::guest::Enter<"NamedObjectGetType">();
  return kNamedObjectType;
}
VDK_GUEST_FUNCTION(kNamedObjectGetTypeEntry, NamedObjectGetType);

uint32_t NamedObjectIsOfType(uint32_t /*object*/, uint32_t type) {
  vdk::guest::Enter<"NamedObjectIsOfType">();
  return type == kNamedObjectType ? 1 : 0;
}
VDK_GUEST_FUNCTION(kNamedObjectIsOfTypeEntry, NamedObjectIsOfType);

// --- TypedNamedObject -----------------------------------------------------------------------

uint32_t TypedNamedObjectTable() {
  return kTypedNamedObjectClass.Table();
}

uint32_t TypedNamedObjectInit(uint32_t object, uint32_t name) {
  vdk::guest::Enter<"TypedNamedObjectInit">();
  // The base constructor stores its own table, so the derived table has to be written after it; in
  // the other order the object would answer as a plain NamedObject and be deleted as one.
  NamedObjectInit(object, name);
  Object(object).table = TypedNamedObjectTable();
  Object(object).link = 0;
  return object;
}

void TypedNamedObjectDestroy(uint32_t object) {
  vdk::guest::Enter<"TypedNamedObjectDestroy">();
  Object(object).table = TypedNamedObjectTable();
  // The base destructor does the releasing; this class holds nothing further of its own to free.
  NamedObjectDestroy(object);
}

uint32_t TypedNamedObjectDelete(uint32_t object, uint32_t flags) {
  vdk::guest::Enter<"TypedNamedObjectDelete">();
  TypedNamedObjectDestroy(object);
  return FreeWhenAsked(object, flags);
}
VDK_GUEST_FUNCTION(kTypedNamedObjectDeleteEntry, TypedNamedObjectDelete);

// Takes no object and gives the constant of TypedNamedObject; GetObjectTypeCall is the one that
// asks a particular object.
uint32_t GetObjectType() {
  return kTypedNamedObjectType;
}

uint32_t TypedNamedObjectGetType(uint32_t /*object*/) {
  vdk::guest::Enter<"TypedNamedObjectGetType">();
  return kTypedNamedObjectType;
}
VDK_GUEST_FUNCTION(kTypedNamedObjectGetTypeEntry, TypedNamedObjectGetType);

uint32_t TypedNamedObjectIsOfType(uint32_t /*object*/, uint32_t type) {
  vdk::guest::Enter<"TypedNamedObjectIsOfType">();
  // Accepts its own type and its base's. The relation runs one way: a TypedNamedObject answers 1
  // for kNamedObjectType, but a NamedObject answers 0 for kTypedNamedObjectType.
  return type == kTypedNamedObjectType || type == kNamedObjectType ? 1 : 0;
}
VDK_GUEST_FUNCTION(kTypedNamedObjectIsOfTypeEntry, TypedNamedObjectIsOfType);

uint32_t GetObjectTypeCall(uint32_t object) {
  // Goes through the object's table, so the result follows the class whose table is in place; the
  // object must be constructed and not yet destroyed.
  return kGetObjectType(object);
}

bool IsObjectOfType(uint32_t object, uint32_t type) {
  // The slot answers with a guest word, and any nonzero value counts as yes.
  return kIsObjectOfType(object, type) != 0;
}

}  // namespace tavo::online::collections
