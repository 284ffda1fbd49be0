// The frame step, module initialisation and boot tests: the registered functions installed, then
// recording doubles at the callees' addresses; the engine state block's fields at their offsets.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "support/recorded_calls.h"

class EngineBootFixture : public RecordedCallsTest {
 protected:
  static constexpr uint32_t kBlock = 0x82C06220;
  static constexpr uint32_t kMode = kBlock + 0x000;
  static constexpr uint32_t kEngineModuleByte = 0x82836E18;

  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
  }
  // Each address answers 0 unless it is given again with another answer afterwards.
  void RecordAll(std::initializer_list<uint32_t> addresses) {
    for (const uint32_t address : addresses) RecordCalls(address);
  }
};
