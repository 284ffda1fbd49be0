// The display globals the display set-up fills and their accessors read, and the values of the
// two descriptions it hands to the renderer (the renderer's own view-group and view records).
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::engine::game {

// The main view's id (view group x 16 + slot).
inline constexpr vdk::GuestPtr<vdk::be_u16> kMainViewId{0x82CA7778};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDisplayFlag{0x82CA7880};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDisplayHeight{0x82CA7884};
inline constexpr vdk::GuestPtr<vdk::be_u32> kDisplayWidth{0x82CA7888};
inline constexpr vdk::GuestPtr<vdk::be_u16> kMainViewGroup{0x82CA788C};
// The camera cell the main view draws through (0 until the camera code stores a camera).
inline constexpr vdk::GuestPtr<vdk::be_u32> kMainCameraCell{0x82CA7890};
// Zero: the main view group owns the display (a word of the image's data).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSharedDisplayWord{0x82BC90BC};

// The view-group description: its display parameters.
inline constexpr uint32_t kMainGroupDisplayParameter = 16;
inline constexpr uint32_t kMainGroupDisplayParameterB = 10;
// The view description: the whole group (percent), the inner rectangle the whole view
// (thousandths), at the group's origin.
inline constexpr uint32_t kMainViewPercent = 100;
inline constexpr uint32_t kMainViewThousandths = 1000;

}  // namespace tavo::engine::game
