// A name lookup for the host-side clients of the network layer (the HTTP transfers' libcurl),
// so that their names are looked up as the guest's are: through the layer's resolver
// (CurrentHostResolver), with the lookup time-out and the reachability policy of options.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vdk::net {

struct HostLookupResult {
  // 0; kWsaHostNotFound for a name the resolver does not know or whose addresses the policy does
  // not reach; kWsaEtimedout when the resolver did not answer within the time-out (its late
  // answer is dropped); kWsaEnobufs while too many lookups are still waiting for their resolver.
  uint32_t error = 0;
  std::vector<uint32_t> addresses;  // host byte order, reachable ones, at most kDnsMaxAddresses
};

// Blocks until the answer or the time-out. A dotted IPv4 address is its own answer (no resolver
// call), still checked against the policy.
HostLookupResult LookUpHostName(const std::string& name);

}  // namespace vdk::net
