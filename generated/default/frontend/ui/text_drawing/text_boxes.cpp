// Text boxes: the integer rectangle a text will cover on a view from a point, and the box of an
// overlay slot's text on the view the slot belongs to.
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "frontend/ui/text/fonts_api.h"
#include "frontend/ui/overlay_slots/overlay_slots.h"
#include "frontend/ui/text_drawing/text_blocks_api.h"
#include "frontend/ui/text_drawing/text_blocks_internal.h"
#include "frontend/ui/text_drawing/text_blocks_records.h"
#include "frontend/ui/text/text_markup_api.h"
#include "frontend/ui/text_records.h"

namespace tavo::frontend::ui {
namespace {

// One box edge into its output word; an output that names no guest memory is left alone.
void StoreEdge(uint32_t output, int32_t value) {
  if (vdk::guest::HoldsBytes(output, 4)) vdk::guest::At<vdk::be_s32>(output) = value;
}

}  // namespace

void ComputeTextBox(uint32_t view, uint32_t text, uint32_t left, uint32_t top, uint32_t right,
                    uint32_t bottom, int32_t x, int32_t y) {
  vdk::guest::Enter<"ComputeTextBox">();
  ResetGlobalTextScales();
  if (text == 0) return;
  *kCurrentTextView = view;
  ApplyTextAspectCorrection(view);
  kTextStyle->font = 0;
  vdk::guest::StackLocal<vdk::be_f32> measured_width;
  vdk::guest::StackLocal<vdk::be_f32> measured_height;
  // Through the entry: the title box measures here, and its tests answer the measurement there.
  kMeasureText(text, measured_width.address(), measured_height.address());
  const float w = *measured_width;
  const float h = *measured_height;
  const vdk::GuestPtr<TextViewRecord> v{view};
  const float view_width = static_cast<float>(int32_t{v->width});
  const float view_height = static_cast<float>(int32_t{v->height});
  const float unit = *kTextBoxUnit;

  // The edges are single-precision values, each truncated on its own: the right edge starts
  // from the left edge before its truncation (a right-aligned box ends at x).
  float left_edge = static_cast<float>(x);
  if (TextByte(text) == '\\' && TextByte(text + 1) == 'j') {
    const uint8_t code = TextByte(text + 2);
    if (code == 'c') {
      left_edge = static_cast<float>(x) - w * *kBoxCentringFactor / view_width;
    } else if (code == 'r') {
      left_edge = static_cast<float>(x) - w * unit / view_width;
    }
  }
  const int32_t box_left = vdk::ppc::ConvertToInt32TowardZero(left_edge);
  const int32_t box_top =
      vdk::ppc::ConvertToInt32TowardZero(static_cast<float>(y) - h * unit / view_height);
  const int32_t box_right =
      vdk::ppc::ConvertToInt32TowardZero(left_edge + w * unit / view_width);
  StoreEdge(left, box_left);
  StoreEdge(top, box_top);
  StoreEdge(right, box_right);
  StoreEdge(bottom, y);
  ResetGlobalTextScales();
}

void GetOverlaySlotTextBox(uint32_t slot, uint32_t left, uint32_t top, uint32_t right,
                           uint32_t bottom) {
  vdk::guest::Enter(kGetOverlaySlotTextBox);
  // A script built-in passes the slot as it got it: one past the table writes nothing.
  if (slot >= kOverlaySlotCount) return;
  const uint32_t address = kOverlaySlotTable + kOverlaySlotSize * slot;
  const vdk::GuestPtr<TextDescriptor> s{address};
  const uint32_t text = s->text;
  if (text == 0) return;
  const uint8_t number = vdk::guest::At<vdk::be_u8>(address + offsetof(OverlaySlot, view));
  uint32_t view = kDefaultViewRecord;
  if (number != kDefaultViewNumber) {
    // A view number with no view record of the engine has no box.
    if (number >= kEngineViewRecordCount) return;
    view = kEngineViewRecords + kEngineViewRecordBytes * number;
  }
  const float factor = *kSlotBoxFactor;
  const int32_t x = vdk::ppc::ConvertToInt32TowardZero(float{s->x} * factor);
  const int32_t y = vdk::ppc::ConvertToInt32TowardZero(float{s->y} * factor);
  ComputeTextBox(view, text, left, top, right, bottom, x, y);
}
// also: StartUiElementRoutines
VDK_GUEST_FUNCTION(kGetOverlaySlotTextBox, GetOverlaySlotTextBox);

}  // namespace tavo::frontend::ui
