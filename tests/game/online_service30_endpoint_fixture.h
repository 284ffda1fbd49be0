// OnlineService30RequestEndpointTest: OnlineService30ServingTest whose requests are routed to a
// request endpoint (remote_calls/request_endpoint.h) instead of the framework host, with a live
// framework root and the instance's protocol registry held for the case (the registry's hold on
// the root is released by a counting double). The endpoint is deleted again at the end.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "game/online_service30_serving_fixture.h"
#include "online/client_proxies/hosts/protocol_host_tables.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/foundation/objects/ref_counted.h"
#include "online/remote_calls/protocol_registry.h"
#include "online/remote_calls/remote_calls_request_records.h"
#include "online/remote_calls/request_endpoint.h"

class OnlineService30RequestEndpointTest : public OnlineService30ServingTest {
 public:
  static constexpr uint32_t kRootTable = 0x82930200;
  static constexpr uint32_t kRequestEndpointSize = 100;

 protected:
  void SetUp() override {
    namespace on = tavo::online;
    OnlineService30ServingTest::SetUp();
    // The registry holds a reference on the root: the root gets a class whose release counts down.
    PlantU32(kRootTable + 4, on::foundation::kRefCountedAddRefEntry.kAddress);
    PlantU32(kRootTable + 8, TestDouble(12));
    RegisterDouble<void(uint32_t)>(TestDouble(12), [this](uint32_t root) {
      PlantU32(root + 4, ReadU32(root + 4) - 1);
    });
    PlantU32(kRoot, kRootTable);
    registry_ = on::remote_calls::AcquireProtocolRegistry();
    ASSERT_NE(registry_, 0u);
    endpoint_ = Allocate(kRequestEndpointSize);
    on::remote_calls::ConstructRequestEndpoint(endpoint_, 0);
    routing_host_ = endpoint_;
  }
  void TearDown() override {
    namespace on = tavo::online;
    on::client_proxies::DeleteFrameworkProtocolHost(endpoint_, 1);
    on::foundation::RefCountedReleaseCall(registry_);
    PlantU32(kRoot, 0);
    OnlineService30ServingTest::TearDown();
  }

  uint32_t registry_ = 0;
  uint32_t endpoint_ = 0;
};
