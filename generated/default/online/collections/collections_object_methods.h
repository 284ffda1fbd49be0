// The method entries of the collections subsystem's objects and results: the run of its block
// that the objects-and-results group takes (online_methods.h), numbered here once for all of its
// classes so that no two methods share an address.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/entry_set.h>

#include "online/online_methods.h"

namespace tavo::online::collections {

inline constexpr vdk::own::Block kObjectMethods = MethodRun(45, MethodGroup::kObjectsAndResults);

using DeletingDestructorSignature = uint32_t(uint32_t object, uint32_t flags);
using GetTypeSignature = uint32_t(uint32_t object);
using IsOfTypeSignature = uint32_t(uint32_t object, uint32_t type);

// Named objects.
inline constexpr vdk::guest::Entry<kObjectMethods.Address(0), DeletingDestructorSignature>
    kNamedObjectDeleteEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(1), GetTypeSignature>
    kNamedObjectGetTypeEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(2), IsOfTypeSignature>
    kNamedObjectIsOfTypeEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(3), uint32_t(uint32_t object)>
    kNamedObjectAnswerOneEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(4), DeletingDestructorSignature>
    kTypedNamedObjectDeleteEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(5), GetTypeSignature>
    kTypedNamedObjectGetTypeEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(6), IsOfTypeSignature>
    kTypedNamedObjectIsOfTypeEntry;

// String-holding records and text values.
inline constexpr vdk::guest::Entry<kObjectMethods.Address(7), DeletingDestructorSignature>
    kTextPairRecordDeleteEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(8), DeletingDestructorSignature>
    kTextValueDeleteEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(9), DeletingDestructorSignature>
    kNamedWordDeleteEntry;

// Small shared classes.
inline constexpr vdk::guest::Entry<kObjectMethods.Address(10), DeletingDestructorSignature>
    kFileHolderDeleteEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(11), DeletingDestructorSignature>
    kGlobalTripleOwnerDeleteEntry;

// The single-member string setters and the lone-string release, for the tables of the classes
// that own them.
inline constexpr vdk::guest::Entry<kObjectMethods.Address(12), void(uint32_t record, uint32_t name)>
    kSetNameTakingStringEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(13),
                                   void(uint32_t record, uint32_t name, uint32_t value)>
    kSetNameAndValueEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(14), void(uint32_t record, uint32_t text)>
    kSetTextEntry;
inline constexpr vdk::guest::Entry<kObjectMethods.Address(15), void(uint32_t object)>
    kReleaseLoneStringEntry;
inline constexpr vdk::guest::EntrySet<kReleaseLoneStringEntry, kObjectMethods.Address(16)>
    kReleaseLoneStringEntries;

// The classes' type identities: addresses of the run that hold no function, compared only.
inline constexpr uint32_t kNamedObjectType = kObjectMethods.Address(62);
inline constexpr uint32_t kTypedNamedObjectType = kObjectMethods.Address(63);

}  // namespace tavo::online::collections
