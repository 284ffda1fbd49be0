// The network layer as the network tests run it: reaching loopback alone, name lookups timed out
// after 3 s, Winsock and the secure network layer started; and everything a case may have
// replaced (resolver, time source, options) put back at the end.
#pragma once

#include <gtest/gtest.h>

#include <vdkruntime/net/exports.h>
#include <vdkruntime/net/options.h>

inline void StartLoopbackNetwork() {
  vdk::net::NetworkOptions options;
  options.reach = vdk::net::ReachabilityPolicy{};  // loopback alone
  options.dns_timeout_ms = 3000;
  vdk::net::SetNetworkOptions(options);
  ASSERT_EQ(vdk::net::NetDll_WSAStartup(1, 0x0202, 0), 0u);
  ASSERT_EQ(vdk::net::NetDll_XNetStartup(1, 0), 0);
}

inline void StopLoopbackNetwork() {
  vdk::net::NetDll_XNetCleanup(1);
  vdk::net::NetDll_WSACleanup(1);
  vdk::net::SetHostResolver(nullptr);
  vdk::net::SetTimeSource(nullptr);
  vdk::net::SetNetworkOptions(std::nullopt);
}
