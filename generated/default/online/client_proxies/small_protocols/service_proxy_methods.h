// The method entries of the six small protocols' client proxies (the run of subsystem 52 that the
// HTTP group takes, online_methods.h), numbered here once: each class's clone (endpoint slot 21).
// Entries 48 to 63 are left to test doubles.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::client_proxies {

inline constexpr vdk::own::Block kServiceProxyMethods = MethodRun(52, MethodGroup::kHttp);
inline constexpr uint32_t kFirstServiceProxyTestEntry = 48;

template <uint32_t kIndex>
using ServiceProxyCloneEntry =
    vdk::guest::Entry<kServiceProxyMethods.Address(kIndex), uint32_t(uint32_t proxy)>;

inline constexpr ServiceProxyCloneEntry<0> kCloneFlagServiceProxyEntry;
inline constexpr ServiceProxyCloneEntry<1> kCloneNameListServiceProxyEntry;
inline constexpr ServiceProxyCloneEntry<2> kCloneRecordPostServiceProxyEntry;
inline constexpr ServiceProxyCloneEntry<3> kCloneTextPostServiceProxyEntry;
inline constexpr ServiceProxyCloneEntry<4> kCloneNamedBufferServiceProxyEntry;
inline constexpr ServiceProxyCloneEntry<5> kCloneAddressExchangeServiceProxyEntry;

}  // namespace tavo::online::client_proxies
