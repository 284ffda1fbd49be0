// WithServiceProxies<Base>: a fixture base whose service proxies (of a given class and protocol
// id, bound to a sending connection) are destroyed at teardown, before the base's own teardown.
#pragma once

#include <cstdint>
#include <vector>

#include "online/client_proxies/endpoints/endpoint_object_methods.h"
#include "online/client_proxies/endpoints/protocol_endpoints.h"
#include "online/client_proxies/small_protocols/service_proxies.h"

template <typename Base>
class WithServiceProxies : public Base {
 protected:
  void TearDown() override {
    for (const uint32_t proxy : proxies_)
      tavo::online::client_proxies::DestroyServiceProtocolClient(proxy);
    Base::TearDown();
  }
  // A proxy of the class `kind` for protocol `id` (60 bytes), sending on `connection`.
  uint32_t NewServiceProxy(tavo::online::client_proxies::ServiceProxyClass kind, uint16_t id,
                           uint32_t connection) {
    namespace cp = tavo::online::client_proxies;
    const uint32_t proxy = this->Allocate(60);
    cp::ConstructServiceProxy(proxy, id, kind);
    cp::SetBoundCall(proxy, connection);
    proxies_.push_back(proxy);
    return proxy;
  }

  std::vector<uint32_t> proxies_;
};
