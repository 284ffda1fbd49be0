// The image's result codes of the curve step and the rounded-corner follow.
#pragma once

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::queries {

// A control point missing (the curve step), before the start of the corner path.
inline constexpr vdk::GuestPtr<vdk::be_f32> kCurveMissingPoint{0x82009A5C};
// The corner path: a control point missing, a degenerate corner plane, a zero corner angle.
inline constexpr vdk::GuestPtr<vdk::be_f32> kCornerMissingPoint{0x82015038};
inline constexpr vdk::GuestPtr<vdk::be_f32> kCornerDegeneratePlane{0x8201503C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kCornerZeroAngle{0x82015040};

}  // namespace tavo::script::queries
