// The memory-phase tests' fixture: the phase globals at their literal addresses, and doubles of
// the memory manager's channel-pair entries and the renderer's channel entry recording each call
// in order (a pair selection as Select(pair), a renderer channel as Render(channel)).
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/game/game_api.h"
#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "support/guest_test.h"

namespace tavo::engine::game::test {

inline constexpr uint32_t kPhaseWord = 0x82875DF8;
inline constexpr uint32_t kDepthWord = 0x82875DFC;
inline constexpr uint32_t kStack = 0x82BFE4A0;  // 16 words
inline constexpr uint32_t kEnableFlag = 0x82875E0F;
inline constexpr uint32_t kAltModeWord = 0x82836F3C;

// Calls recorded by the doubles: a channel pair selection is 10 + pair, a renderer channel is
// 100 + channel.
constexpr int Select(int pair) {
  return 10 + pair;
}
constexpr int Render(int channel) {
  return 100 + channel;
}

class EngineMemoryPhasesFixture : public GuestTest {
 protected:
  // Pairs 0..3 have the ids 0, 2, 4 and 6.
  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    RegisterDouble(tavo::engine::memory::kSelectChannelPair0, [this] { Selected(0); });
    RegisterDouble(tavo::engine::memory::kSelectChannelPair1, [this] { Selected(1); });
    RegisterDouble(tavo::engine::memory::kSelectChannelPair2, [this] { Selected(2); });
    RegisterDouble(tavo::engine::memory::kSelectChannelPair3, [this] { Selected(3); });
    RegisterDouble(tavo::engine::memory::kGetChannelPair0Id, [] { return 0u; });
    RegisterDouble(tavo::engine::memory::kGetChannelPair1Id, [] { return 2u; });
    RegisterDouble(tavo::engine::memory::kGetChannelPair2Id, [] { return 4u; });
    RegisterDouble(tavo::engine::memory::kGetChannelPair3Id, [] { return 6u; });
    RegisterDouble(tavo::render::core::kSetRenderMemoryChannel,
                   [this](uint8_t channel) { calls.push_back(Render(channel)); });
    tavo::engine::game::ResetPhaseStackFaults();
  }

  // Called by the pair-selection doubles.
  virtual void Selected(int pair) { calls.push_back(Select(pair)); }

  std::vector<int> calls;
};

}  // namespace tavo::engine::game::test
