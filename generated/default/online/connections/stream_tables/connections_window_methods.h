// The method entries of the transport's table topics: the run of subsystem 49 that the
// collections-and-values group takes (online_methods.h), numbered here once.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::connections {

inline constexpr vdk::own::Block kTransportTableMethods =
    MethodRun(49, MethodGroup::kCollectionsAndValues);

// The built-in type-8 stream (type_eight_stream.h): its deleting destructor, its receive entry
// and its tick, and the deleting destructor of its plain base.
inline constexpr vdk::guest::Entry<kTransportTableMethods.Address(0),
                                   uint32_t(uint32_t stream, uint32_t flags)>
    kDeleteTypeEightStreamEntry;
inline constexpr vdk::guest::Entry<kTransportTableMethods.Address(1),
                                   uint32_t(uint32_t stream, uint32_t packet)>
    kTypeEightStreamPacketEntry;
inline constexpr vdk::guest::Entry<kTransportTableMethods.Address(2), void(uint32_t stream)>
    kTypeEightStreamTickEntry;
inline constexpr vdk::guest::Entry<kTransportTableMethods.Address(3),
                                   uint32_t(uint32_t stream, uint32_t flags)>
    kDeleteStreamBaseEntry;

}  // namespace tavo::online::connections
