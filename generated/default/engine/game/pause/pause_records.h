// Guest state of pausing and of the controller pause.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// The scene's global transform update stamp as it was at the last pause.
inline constexpr vdk::GuestPtr<vdk::be_s32> kSavedTransformStamp{0x82875E00};

// The controller pause: the pad (1 to 4) that last needed attention (0: none yet), 1 while this
// module paused the game and must resume it, and 1 while the check asks for the pause.
inline constexpr vdk::GuestPtr<vdk::be_u32> kAttentionPad{0x828761BC};
inline constexpr vdk::GuestPtr<vdk::be_u8> kPausedByController{0x828761C0};
inline constexpr vdk::GuestPtr<vdk::be_u8> kControllerPauseLatch{0x828761C1};

}  // namespace tavo::engine::game
