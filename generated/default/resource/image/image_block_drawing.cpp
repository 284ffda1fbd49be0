// The image block's progress bar (counted, painted column by column with corner colours blended
// over the surface) and its drawing through the renderer's image hook; the block's view, module
// number, notifications and archive handle.
#include <bit>

#include <vdk/guest/call.h>
#include <vdk/guest/trap.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/time.h>
#include <vdkruntime/trap.h>

#include "engine/game/game_api.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"
#include "resource/image/image_api.h"
#include "script/errors/errors_api.h"

namespace tavo::resource::image {

namespace {

ImageBlock& Block() {
  return *kImageBlock;
}

// The row or column range [first, last] of the bar, clipped to [0, limit): pixels outside the
// surface are never blended, so a rectangle of any size costs no more than the surface.
struct Span {
  // Both ends are inclusive, and first above last is an empty range over which the loops do not
  // run. The 64-bit ends let sums such as left + extent + 1 leave the 32-bit range without
  // wrapping.
  int64_t first, last;
};
// With limit 640 the range -5 to 700 becomes 0 to 639. With limit 0 last becomes -1, so the range
// is empty.
Span Clip(int64_t first, int64_t last, uint32_t limit) {
  if (first < 0) first = 0;
  if (last > int64_t{limit} - 1) last = int64_t{limit} - 1;
  return {first, last};
}

// A record is called when its off switch is 0 and it holds a code address; otherwise it is passed
// over.
void CallNotification(vdk::GuestPtr<NotificationRecord> record) {
  if (record->off_switch == 0 && record->code != 0) vdk::guest::Call<void()>(record->code);
}

// A channel blended as the 32-bit path blends a byte: k2 * (k1 * old * t + (1 - t) * c).
uint32_t BlendChannel(uint32_t old, float keep, float colour) {
  const double k1 = *kYiqForwardScale;
  const float k2 = *tavo::image::kColourByteScale;
  // The two weights share out the result: a larger keep leaves more of the old pixel, a smaller
  // one brings in more of the colour.
  const float rest = *tavo::image::kOne - keep;
  const double mixed = k1 * old * keep + static_cast<double>(rest) * colour;
  // The fraction is cut off, not rounded. The result is not clamped to a byte here;
  // BlendImageBlockPixel keeps its low 8 bits.
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(k2 * mixed));
}

}  // namespace

void AdvanceImageBlockProgress(uint32_t delta) {
  vdk::guest::Enter<"AdvanceImageBlockProgress">();
  ImageBlock& b = Block();
  // The number of columns FillProgressBar can paint, from left + 2 to right - 2. With left 100 and
  // right 303 these are columns 102 to 301, which is 200.
  const uint32_t bar = b.bar_right - b.bar_left - 3;
  if (b.shown == 0) return;
  b.progress_value = b.progress_value + delta;
  if (b.progress_total == 0) {
    vdk::guest::Trap(vdk::trap::kRegisterForm);  // the division by zero's trap; nothing counted
    return;
  }
  // Multiplying before dividing keeps the fraction: value 30 of 120 on a bar of 200 gives 6000 /
  // 120 = 50, while 30 / 120 alone would be 0.
  b.target_extent = b.progress_value * bar / b.progress_total;
  const uint32_t drawn = b.drawn_extent, target = b.target_extent;
  // Small steps wait until they add up to more than a fiftieth of the bar. With a bar of 200 and
  // 50 columns drawn, a target of 54 paints nothing and 55 paints. The first test also keeps the
  // unsigned difference from wrapping.
  if (drawn < target && target - drawn > bar / 50) {
    FillProgressBar(drawn, target);
    DrawImageBlockIfAdvanced();
    // Stored last because DrawImageBlockIfAdvanced draws only while drawn_extent is below
    // target_extent; set earlier, it would suppress that draw.
    b.drawn_extent = target;
  }
}

// Paints just the columns between the two extents. Blending mixes with what the surface already
// holds, so going over a painted column again would change its colour. Extents 50 to 55 with left
// 100 paint columns 152 to 156, right after the 102 to 151 of the first 50.
void FillProgressBar(uint32_t from_extent, uint32_t to_extent) {
  vdk::guest::Enter<"FillProgressBar">();
  if (from_extent >= to_extent) return;
  ImageBlock& b = Block();
  b.surface_pixels = kLockImageSurfaceStub(b.surface_handle);
  const int64_t left = b.bar_left, top = b.bar_top, right = b.bar_right, bottom = b.bar_bottom;
  // The divisor for the corner weights, which add up to the bar's width times its height. A bar of
  // zero width or height never reaches the division, because its column or row range is empty.
  const float area = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(right - left) *
                                                             static_cast<uint32_t>(bottom - top)));
  const ImageColour* corners = b.corner_colours;
  vdk::guest::StackLocal<ImageColour> colour;
  // The inset of 2 keeps the gradient off the border row and one row of plain fill inside it, at
  // the top and at the bottom.
  const Span rows = Clip(top + 2, bottom - 2, b.surface_height);
  int64_t last_column = left + int64_t{to_extent} + 1;
  if (last_column > right - 2) last_column = right - 2;
  const Span columns = Clip(left + int64_t{from_extent} + 2, last_column, b.surface_width);
  for (int64_t y = rows.first; y <= rows.last; ++y) {
    for (int64_t x = columns.first; x <= columns.last; ++x) {
      const auto weight = [](int64_t a, int64_t c) {
        return static_cast<float>(
            static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(c)));
      };
      // Bilinear weights for the corners in the order top left, top right, bottom left, bottom
      // right. For a bar from (100, 20) to (300, 40), the pixel (150, 30) gets 1500, 500, 1500 and
      // 500, which add up to the area of 4000.
      const float w[4] = {weight(right - x, bottom - y), weight(x - left, bottom - y),
                          weight(right - x, y - top), weight(x - left, y - top)};
      float channels[4];
      // The fourth channel is the corner's keep, so the blend strength runs across the bar just as
      // the colours do.
      for (int c = 0; c < 4; ++c) {
        const auto value = [&](int k) {
          return c < 3 ? static_cast<float>(corners[k].value[c])
                       : static_cast<float>(corners[k].keep);
        };
        const float sum = w[0] * value(0) + w[1] * value(1) + w[2] * value(2) + w[3] * value(3);
        channels[c] = sum / area;
      }
      for (int c = 0; c < 3; ++c)
        colour->value[c] = channels[c];
      colour->keep = channels[3];
      BlendImageBlockPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), colour.ptr());
    }
  }
  UnlockImageSurfaceStub(b.surface_handle, vdk::guest::AddressOf(&b.surface_pixels));
}

// Tests the coordinates itself because RedrawProgressBar passes border positions that are not
// clipped. A depth other than 32 or 16 leaves the surface alone, including the 0 that
// LoadImageBlock stores when the creation stub answers.
void BlendImageBlockPixel(int32_t x, int32_t y, ColourRecordPtr colour) {
  vdk::guest::Enter<"BlendImageBlockPixel">();
  const ImageBlock& b = Block();
  const int32_t width = static_cast<int32_t>(b.surface_width);
  const int32_t height = static_cast<int32_t>(b.surface_height);
  if (x < 0 || x >= width || y < 0 || y >= height) return;
  const float keep = colour->keep;
  const uint32_t index = static_cast<uint32_t>(y) * b.surface_width + static_cast<uint32_t>(x);
  if (b.surface_depth == 32) {
    const vdk::GuestPtr<vdk::be_u8> pixel(b.surface_pixels + index * 4);
    // Three bytes of each 4-byte pixel are blended; the fourth keeps its value.
    for (uint32_t k = 0; k < 3; ++k) {
      pixel[k] = static_cast<uint8_t>(BlendChannel(pixel[k], keep, colour->value[k]));
    }
  } else if (b.surface_depth == 16) {
    // A 16-bit surface is described as 5-6-5: each field widened to 8 bits, blended as the byte of
    // the 32-bit layout in its place (blue 0, green 1, red 2), and narrowed back.
    const vdk::GuestPtr<vdk::be_u16> pixel(b.surface_pixels + index * 2);
    const uint32_t v = *pixel;
    struct Field {
      uint32_t shift, bits, byte;
    };
    static constexpr Field kFields[3] = {{0, 5, 0}, {5, 6, 1}, {11, 5, 2}};
    // Can start from zero because the three fields cover all 16 bits, so no part of the old pixel
    // is left out.
    uint32_t result = 0;
    for (const Field& f : kFields) {
      const uint32_t mask = (1u << f.bits) - 1;
      // Widening shifts zeros in at the bottom, so a full 5-bit field of 31 becomes 248, not 255.
      // Narrowing drops the same number of bits: a blended 100 goes back as 12.
      const uint32_t wide = ((v >> f.shift) & mask) << (8 - f.bits);
      const uint32_t blended = BlendChannel(wide, keep, colour->value[f.byte]) & 0xFF;
      result |= ((blended >> (8 - f.bits)) & mask) << f.shift;
    }
    *pixel = static_cast<uint16_t>(result);
  }
}

// Takes the surface from the record table by index and draws it with a fixed size of 640 by 480,
// placed by the block's current view. The calls from the block's own functions pass present as 0,
// so they leave the frame open.
void DrawImageSurface(uint32_t index, uint8_t present) {
  vdk::guest::Enter<"DrawImageSurface">();
  const ImageBlockView& view = *kImageBlockView;
  vdk::guest::StackFrame scratch(kRenderViewBytes);
  render::core::kCopyRenderView(view.first_id, view.view_id, scratch.locals());
  const auto word = [&](uint32_t offset) {
    return vdk::guest::At<vdk::be_u32>(scratch.locals() + offset).get();
  };
  const uint32_t surface =
      vdk::guest::At<vdk::be_u32>(kDrawSurfaceRecords + kDrawSurfaceRecordBytes * index);
  // The view's words are passed in the order 64, 56, 68, 60, not by rising offset;
  // DrawImageBlockSurface uses the same order.
  render::geometry::kEmptyImageHook(surface, 640, 480, word(64), word(56), word(68), word(60), 0);
  if (present != 0) render::core::kEndFrameAndPresent();
}

void DrawImageBlockIfAdvanced() {
  vdk::guest::Enter<"DrawImageBlockIfAdvanced">();
  const ImageBlock& b = Block();
  if (b.shown != 0 && b.drawn_extent < b.target_extent) DrawImageSurface(1, 0);
}

// Draws the block's own surface at its own size, where DrawImageSurface goes through the record
// table. Neither shown nor the handle is tested, so that choice is the caller's.
void DrawImageBlockSurface() {
  vdk::guest::Enter<"DrawImageBlockSurface">();
  const ImageBlock& b = Block();
  const ImageBlockView& view = *kImageBlockView;
  vdk::guest::StackFrame scratch(kRenderViewBytes);
  render::core::kCopyRenderView(view.first_id, view.view_id, scratch.locals());
  const auto word = [&](uint32_t offset) {
    return vdk::guest::At<vdk::be_u32>(scratch.locals() + offset).get();
  };
  render::geometry::kEmptyImageHook(b.surface_handle, b.surface_width, b.surface_height, word(64),
                                    word(56), word(68), word(60), 0);
}

void RefreshImageBlockView() {
  vdk::guest::Enter<"RefreshImageBlockView">();
  const ImageBlockView& view = *kImageBlockView;
  vdk::guest::StackFrame scratch(kRenderViewBytes);
  render::core::kCopyRenderView(view.first_id, view.view_id, scratch.locals());
}

// The drawing functions read the two ids afresh on each call, so a change shows from the next draw
// on.
void SetImageBlockView(int16_t first_id, int16_t view_id, uint32_t value) {
  vdk::guest::Enter<"SetImageBlockView">();
  ImageBlockView& view = *kImageBlockView;
  view.first_id = first_id;
  view.view_id = view_id;
  view.value = value;
}

void RegisterImageBlockModule() {
  vdk::guest::Enter(kRegisterImageModuleC);
  // Registers only while the word still holds the unregistered value, so a repeated call keeps the
  // number that ReportBlockError raises its errors under.
  if (*kImageBlockModule == script::errors::kUnregisteredModule) {
    *kImageBlockModule = script::errors::kInitErrorRecords();
  }
}
VDK_GUEST_FUNCTION(kRegisterImageModuleC, RegisterImageBlockModule);

void NotifyImageListeners() {
  vdk::guest::Enter<"NotifyImageListeners">();
  for (const auto& record : kImageNotifications)
    CallNotification(record);
}

void NotifyProgressListeners() {
  vdk::guest::Enter<"NotifyProgressListeners">();
  for (const auto& record : kProgressNotifications)
    CallNotification(record);
}

uint32_t GetCalendarTime(uint32_t time_cell) {
  vdk::guest::Enter<"GetCalendarTime">();
  return vdk::crt::Time(time_cell);
}

// Only forgets the handle, under the load lock; the archive itself is not closed here.
void ClearImageArchiveHandle() {
  vdk::guest::Enter<"ClearImageArchiveHandle">();
  engine::game::kEnterLoadLock();
  *kImageArchiveHandle = 0;
  engine::game::kLeaveLoadLock();
}

void CloseImageArchive() {
  vdk::guest::Enter<"CloseImageArchive">();
  CloseArchive(kImageArchiveHandle);
}

void EmptyImageBlockHook() {
  vdk::guest::Enter<"EmptyImageBlockHook">();
}

// ---- Reset, reload and the whole bar ------------------------------------------------------------

void ResetImageBlock() {
  vdk::guest::Enter<"ResetImageBlock">();
  ImageBlock& b = Block();
  // A terminator in the first byte empties the name. The surface size, the depth and the progress
  // counts are left as they were.
  b.image_name[0] = 0;
  b.shown = 0;
  if (b.surface_handle != 0) {
    kClearSurfaceHandle(vdk::GuestPtr<vdk::be_u32>(vdk::guest::AddressOf(&b.surface_handle)));
  }
}

// Because the reset comes first, a name that cannot be loaded leaves the block empty instead of
// showing the previous image.
void ReloadImageBlock(uint32_t name) {
  vdk::guest::Enter<"ReloadImageBlock">();
  ResetImageBlock();
  LoadImageBlock(name);
}

// Goes by the surface handle alone, whether or not the block is shown or its bar has advanced.
void DrawImageBlockIfLoaded() {
  vdk::guest::Enter<"DrawImageBlockIfLoaded">();
  if (Block().surface_handle != 0) DrawImageSurface(1, 0);
}

// Paints in layers, each blended over the one before: the plain fill over the whole rectangle, the
// border along its edges, then the gradient up to the current target.
void RedrawProgressBar() {
  vdk::guest::Enter<"RedrawProgressBar">();
  ImageBlock& b = Block();
  // Gives AdvanceImageBlockProgress a total it can divide by.
  if (b.progress_total == 0) b.progress_total = 100;
  b.surface_pixels = kLockImageSurfaceStub(b.surface_handle);
  const int64_t left = b.bar_left, top = b.bar_top, right = b.bar_right, bottom = b.bar_bottom;
  const ColourRecordPtr fill(vdk::guest::AddressOf(&b.fill_colour));
  const ColourRecordPtr border(vdk::guest::AddressOf(&b.border_colour));
  const Span rows = Clip(top, bottom, b.surface_height);
  const Span columns = Clip(left, right, b.surface_width);
  for (int64_t y = rows.first; y <= rows.last; ++y) {
    for (int64_t x = columns.first; x <= columns.last; ++x) {
      BlendImageBlockPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), fill);
    }
  }
  // Leaves out the corner columns, which the side edges below cover; otherwise the corners would
  // be blended with the border colour twice.
  const Span inner = Clip(left + 1, right - 1, b.surface_width);
  for (int64_t x = inner.first; x <= inner.last; ++x) {
    BlendImageBlockPixel(static_cast<int32_t>(x), static_cast<int32_t>(top), border);
    BlendImageBlockPixel(static_cast<int32_t>(x), static_cast<int32_t>(bottom), border);
  }
  for (int64_t y = rows.first; y <= rows.last; ++y) {
    BlendImageBlockPixel(static_cast<int32_t>(left), static_cast<int32_t>(y), border);
    BlendImageBlockPixel(static_cast<int32_t>(right), static_cast<int32_t>(y), border);
  }
  // Unlocked before the gradient because FillProgressBar locks and unlocks the surface itself.
  UnlockImageSurfaceStub(b.surface_handle, vdk::guest::AddressOf(&b.surface_pixels));
  // Starts again from 0, as the plain fill has just covered the gradient painted so far.
  FillProgressBar(0, b.target_extent);
  CallNotification(kProgressNotifications[0]);
}

void EmptyImageBlockOperation() {
  vdk::guest::Enter<"EmptyImageBlockOperation">();
}

}  // namespace tavo::resource::image
