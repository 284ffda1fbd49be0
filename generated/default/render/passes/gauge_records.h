// The screen gauges' layout rectangles and constants in the console image, and the records the
// drawers lay out with.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::render::passes {

// A rectangle (x0, y0, x1, y1): a texture rectangle (u from x0 to x1, v from y0 to y1) and a
// layout box relative to the gauge's reference rectangle in the same units.
struct GaugeRect {
  vdk::be_f32 x0;
  vdk::be_f32 y0;
  vdk::be_f32 x1;
  vdk::be_f32 y1;
};
VDK_RECORD_SIZE(GaugeRect, 16);

// Gauge A: the reference rectangle R (also the right frame piece), the middle and left frame
// pieces, the icon's texture and box, the sector's box, texture centre and texture extent, the
// bar's right and left segment boxes and the three segment textures.
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeReference{0x82838B4C};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeAFrameMiddle{0x82838B3C};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeAFrameLeft{0x82838B2C};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeAIcon{0x82838B9C};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeAIconBox{0x82838BAC};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeASectorBox{0x82838BDC};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeASectorCentre{0x82838BEC};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeASectorExtent{0x82838B8C};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeABarRightBox{0x82838BBC};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeABarLeftBox{0x82838BCC};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeABarRight{0x82838B7C};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeABarMiddle{0x82838B6C};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeABarLeft{0x82838B5C};

// Gauge B: its frame reference Q (also the right frame piece), the middle and left pieces, the
// five icons and the icon box, the bar's right segment box, the box whose x0 places the bar's
// left end, and the three segment textures.
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBFrameRight{0x82838C14};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBFrameMiddle{0x82838C04};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBFrameLeft{0x82838BF4};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBIcons{0x82838C78};
inline constexpr uint32_t kGaugeBIconCount = 5;
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBIconBox{0x82838CC8};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBBarRightBox{0x82838C54};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBBarLeftEnd{0x82838C64};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBBarRight{0x82838C44};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBBarMiddle{0x82838C34};
inline constexpr vdk::GuestPtr<GaugeRect> kGaugeBBarLeft{0x82838C24};

// Floats of the image: the gauge height, the two stretch factors, the sector's start angle, sweep
// factor and step, and (a double) the angle of its first rim vertex.
inline constexpr vdk::GuestPtr<vdk::be_f32> kGaugeHeight{0x82009E5C};
inline constexpr vdk::GuestPtr<vdk::be_f32> kGaugeStretchFactor{0x82010A98};
inline constexpr vdk::GuestPtr<vdk::be_f32> kGaugeSectorStart{0x82010A90};
inline constexpr vdk::GuestPtr<vdk::be_f32> kGaugeSectorSweep{0x82010A94};
inline constexpr vdk::GuestPtr<vdk::be_f32> kGaugeSectorStep{0x82010A80};
inline constexpr vdk::GuestPtr<vdk::be_f64> kGaugeSectorFirstAngle{0x82010A88};
// At most this many rim steps of the sector (14 fan vertices).
inline constexpr uint32_t kGaugeSectorSteps = 12;
// The fan vertices whose constant fields a refill writes.
inline constexpr uint32_t kGaugeFanRefill = 16;

}  // namespace tavo::render::passes
