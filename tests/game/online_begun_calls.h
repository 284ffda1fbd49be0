// OnlineBegunCallsTest: OnlineCallsTest with begun (registered, InProgress) calls whose completion
// callback records each end and whether the master lock was held then, and the result record the
// tests plant at a literal address.
#pragma once

#include <cstdint>
#include <vector>

#include "game/online_call_fields.h"
#include "game/online_calls_fixture.h"
#include "online/connections/calls/call_context.h"
#include "online/core_runtime/locks/lock_order.h"
#include "online/shared_objects/jobs/completion_callbacks.h"

class OnlineBegunCallsTest : public OnlineCallsTest, protected CallFields {
 protected:
  static constexpr uint32_t kResult = 0x82750010;

  uint32_t BegunCall() {
    namespace on = tavo::online;
    const uint32_t call = NewContext();
    EXPECT_TRUE(on::connections::BeginCall(call));
    RegisterDouble<void(uint32_t, uint32_t)>(DoubleAddress(0), [this](uint32_t record, uint32_t) {
      ended_.push_back(record);
      held_master_.push_back(
          on::core_runtime::HoldsLockOfRank(on::core_runtime::LockRank::kMaster));
    });
    PlantU32(kResult, 0);
    on::shared_objects::AddCompletionCallback(call, DoubleAddress(0), kResult, true);
    return call;
  }

  // The result record {code, location 0, line 27}.
  void PlantResult(uint32_t code) {
    PlantU32(kResult, code);
    PlantU32(kResult + 4, 0);
    PlantU32(kResult + 8, 27);
  }

  // Ends a call the case left InProgress, so its table empties.
  void FailIfInProgress(uint32_t call) {
    if (ReadU32(call + kState) == kInProgress)
      tavo::online::connections::MarkCallFailed(call, call + kResultCode);
  }

  std::vector<uint32_t> ended_;
  std::vector<bool> held_master_;
};
