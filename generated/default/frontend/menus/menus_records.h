// The front end's words that other subsystems read and set.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::frontend::menus {

// The front-end value is the word at 0x8287611C while the word at 0x82876108 is set.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrontEndValueGate{0x82876108};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrontEndValue{0x8287611C};
// Set by a script's request.
inline constexpr vdk::GuestPtr<vdk::be_u32> kFrontEndRequestFlag{0x8287612C};

}  // namespace tavo::frontend::menus
