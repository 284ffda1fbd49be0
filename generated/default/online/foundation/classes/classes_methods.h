// The method entries of the foundation's small classes: the run of the foundation's block that
// the small-members group takes (online_methods.h), numbered here once for all of its classes.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::foundation {

inline constexpr vdk::own::Block kSmallMemberMethods = MethodRun(42, MethodGroup::kSmallMembers);

using SmallDeletingDestructor = uint32_t(uint32_t object, uint32_t flags);

// The platform file: slot 0 and its four operations.
inline constexpr vdk::guest::Entry<kSmallMemberMethods.Address(0), SmallDeletingDestructor>
    kPlatformFileDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kSmallMemberMethods.Address(1),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kPlatformFileReadAtEntry;
inline constexpr vdk::guest::Entry<kSmallMemberMethods.Address(2),
                                   uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>
    kPlatformFileWriteAtEntry;
inline constexpr vdk::guest::Entry<kSmallMemberMethods.Address(3), uint32_t(uint32_t)>
    kPlatformFileGetSizeEntry;
inline constexpr vdk::guest::Entry<kSmallMemberMethods.Address(4), uint32_t(uint32_t)>
    kPlatformFileCloseEntry;

// Slot 0 of the small classes, one entry each, from entry 5 in the order of SmallClass
// (class_tables.h).
inline constexpr uint32_t kSmallClassDestructorFirst = 5;

// The dual-base object's counted part: AddRef and Release of its base; slot 0 its own.
inline constexpr uint32_t kDualBaseCountedDestructorEntry = 40;

// CloseAndDeleteObject, the deleter holders' function (owner, address of the object pointer).
inline constexpr vdk::guest::Entry<kSmallMemberMethods.Address(41), void(uint32_t, uint32_t)>
    kCloseAndDeleteObjectEntry;

}  // namespace tavo::online::foundation
