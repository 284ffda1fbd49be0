// OnlineRootTest: the jobs fixture (a driven clock, scripted jobs) with the framework root's
// configuration and one call context at a fixed place: begun (registered in the root's table) and
// ended (Succeeded) by the case.
#pragma once

#include <cstdint>

#include "game/online_jobs_fixture.h"
#include "online/connection_manager/framework/framework_root.h"
#include "online/connections/calls/call_context.h"

class OnlineRootTest : public OnlineJobsTest {
 protected:
  static constexpr uint32_t kCall = 0x82720000;    // a call context, 72 bytes
  static constexpr uint32_t kResult = 0x82720100;  // a FrameworkResult

  void Configure(bool workers, bool thread_safe = true, int32_t shutdown_wait_ms = 30000) {
    tavo::online::connection_manager::FrameworkRootConfiguration configuration;
    configuration.start_worker_threads = workers;
    configuration.thread_safe_locking = thread_safe;
    configuration.shutdown_wait_ms = shutdown_wait_ms;
    tavo::online::connection_manager::SetFrameworkRootConfiguration(configuration);
  }
  void BeginCall() { ASSERT_TRUE(tavo::online::connections::BeginCall(kCall)); }
  void EndCall() {
    PlantU32(kResult, 0x00010001);
    PlantU32(kResult + 4, 0);
    PlantU32(kResult + 8, 0);
    tavo::online::connections::MarkCallSucceeded(kCall, kResult);
  }
  uint32_t CallState() const { return ReadU32(kCall + 12); }
};
