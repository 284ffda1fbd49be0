// Descriptors of the built-in object classes: those answering message 1004, those answering none,
// the sound object's own, and their teardown. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::sound::framework {

// The static descriptors (SoundClassInfo records) and their guard words (bit 0: built).
inline constexpr uint32_t kClassInfoWithMessages1004 = 0x82887A90;
inline constexpr vdk::GuestPtr<vdk::be_u32> kClassInfoWithMessages1004Guard{0x82887ADC};
inline constexpr uint32_t kClassInfoNoMessages = 0x82887AE0;
inline constexpr vdk::GuestPtr<vdk::be_u32> kClassInfoNoMessagesGuard{0x82887B2C};
inline constexpr uint32_t kClassInfoWithMessages1009 = 0x82887C70;
inline constexpr vdk::GuestPtr<vdk::be_u32> kClassInfoWithMessages1009Guard{0x82887CBC};
inline constexpr uint32_t kKeyedSelectorClassInfo = 0x82887CF0;
inline constexpr vdk::GuestPtr<vdk::be_u32> kKeyedSelectorClassInfoGuard{0x82887D3C};

}  // namespace tavo::sound::framework
