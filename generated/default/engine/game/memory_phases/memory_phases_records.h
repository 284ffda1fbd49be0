// Guest state of the memory phases.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

inline constexpr uint32_t kPhaseStackEntries = 16;
struct PhaseStack {
  vdk::be_u32 entries[kPhaseStackEntries];  // saved phases, oldest first
};
VDK_RECORD_SIZE(PhaseStack, 64);

inline constexpr vdk::GuestPtr<PhaseStack> kPhaseStack{0x82BFE4A0};
// The number of pushes not yet popped; beyond 16 the extra pushes are counted here but not stored.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPhaseStackDepth{0x82875DFC};
// Non-zero: memory phase 2 may be entered (set by the level-data loader).
inline constexpr vdk::GuestPtr<vdk::be_u8> kPhase2Enabled{0x82875E0F};
// The enable flag as it stood when the current level load began.
inline constexpr vdk::GuestPtr<vdk::be_u8> kPhase2WasEnabled{0x82875E10};
// 1: memory phase 2 uses channel pair 3 (channels 6, 7); any other value: pair 2 (4, 5).
inline constexpr vdk::GuestPtr<vdk::be_u32> kAltChannelMode{0x82836F3C};

}  // namespace tavo::engine::game
