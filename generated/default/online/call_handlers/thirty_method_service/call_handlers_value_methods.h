// The method entries of the thirty-method service's parameter classes: the run of subsystem 53
// that the collections-and-values group takes (online_methods.h), numbered here once. Each entry
// is bound where its function is written. Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::call_handlers {

inline constexpr vdk::own::Block kValueMethods = MethodRun(53, MethodGroup::kCollectionsAndValues);

// The id-string entry's deleting destructor (its only slot).
inline constexpr vdk::guest::Entry<kValueMethods.Address(0),
                                   uint32_t(uint32_t entry, uint32_t flags)>
    kDeleteIdStringEntryEntry;
// The method-7 record's deleting destructors (their only slot): the base class's and the record's.
inline constexpr vdk::guest::Entry<kValueMethods.Address(1),
                                   uint32_t(uint32_t record, uint32_t flags)>
    kDeleteMethod7RecordBaseEntry;
inline constexpr vdk::guest::Entry<kValueMethods.Address(2),
                                   uint32_t(uint32_t record, uint32_t flags)>
    kDeleteMethod7RecordEntry;
// Entries 3 to 47 are free for the parameter classes' topics.

}  // namespace tavo::online::call_handlers
