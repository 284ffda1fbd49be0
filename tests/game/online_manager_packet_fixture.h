// A connection manager planted for the packet-path tests: zeroed (2,344 bytes), its network host
// base built, the pending and work lists (+1992 / +2000) and a two-entry socket table (+1944)
// created, default payload 969 (+1660), the dispatched and flush meters (+1720 / +1832) started.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>
#include <vdk/guest/guest.h>

#include "online/collections/container_lists.h"
#include "online/connections/network_host/network_host.h"
#include "online/containers/container_allocator.h"
#include "online/core_runtime/statistics/rate_meter.h"
#include "online/strings/timing/framework_clock.h"

inline void PlantPacketPathManager(uint32_t manager) {
  for (uint32_t at = 0; at < 2344; at += 4)
    vdk::guest::At<vdk::be_u32>(manager + at) = 0;
  tavo::online::connections::ConstructNetworkHost(manager);
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(manager + 1992));
  ASSERT_TRUE(tavo::online::collections::ContainerListInit(manager + 2000));
  ASSERT_TRUE(tavo::online::containers::ContainerVectorReserve(manager + 1944, 2, 8));
  vdk::guest::At<vdk::be_u32>(manager + 1660) = 969;
  const uint64_t now = tavo::online::strings::CurrentTime();
  tavo::online::core_runtime::RateMeterRestart(manager + 1720, now, 1000);
  tavo::online::core_runtime::RateMeterRestart(manager + 1832, now, 1000);
}
