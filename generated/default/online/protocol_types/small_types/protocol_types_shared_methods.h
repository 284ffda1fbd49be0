// The method entries of the protocol data types' small shared classes: the run of subsystem 51
// that the objects-and-results group takes (online_methods.h), numbered here once. Entries 48 to
// 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::protocol_types {

inline constexpr vdk::own::Block kSharedTypeMethods =
    MethodRun(51, MethodGroup::kObjectsAndResults);
inline constexpr uint32_t kFirstSharedTypeTestEntry = 48;

using SharedDeleteSignature = uint32_t(uint32_t object, uint32_t flags);

// The two data-less interface classes' deleting destructors (slot 0).
inline constexpr vdk::guest::Entry<kSharedTypeMethods.Address(0), SharedDeleteSignature>
    kDeleteInterfaceBaseAEntry;
inline constexpr vdk::guest::Entry<kSharedTypeMethods.Address(1), SharedDeleteSignature>
    kDeleteInterfaceBaseBEntry;
// Entries 2 and 3 are free (the default holder factory is the prototype registry's class).
// The default range probes (functions of no arguments answering a u32).
inline constexpr vdk::guest::Entry<kSharedTypeMethods.Address(4), uint32_t()>
    kDefaultRangeProbeAEntry;
inline constexpr vdk::guest::Entry<kSharedTypeMethods.Address(5), uint32_t()>
    kDefaultRangeProbeBEntry;
// Entries 6 to 47 are free for the run's topics.

}  // namespace tavo::online::protocol_types
