// Text routines of the UI text subsystem (localized text and fonts) that the caption calls; not
// yet declared by their owner (frontend/ui). Move them to frontend/ui/ui_api.h when the owner
// declares them.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::effects::behaviours::pending {

// ResetTextStyle: the text-drawing style globals back to their defaults.
inline constexpr vdk::guest::Entry<0x82225C00, void()> kResetTextStyle;
// MeasureText: r3 the text, r4 and r5 addresses of two f32 results (the first the extent along the
// line).
inline constexpr vdk::guest::Entry<0x82226768, void(uint32_t text, uint32_t first,
                                                    uint32_t second)>
    kMeasureText;
// DrawTextColoured: r3 target, r4 text, f1 x, f2 y, f3 a third float, r8 the colour word.
inline constexpr vdk::guest::Entry<0x82225ED8, void(uint32_t target, uint32_t text, float x,
                                                    float y, float third, uint32_t colour)>
    kDrawTextColoured;

}  // namespace tavo::effects::behaviours::pending
