// The renderer's views: the table of view groups, a group's record (up to 16 views) and a view's
// record, with the guard words of the view operations and the renderer module's globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::render::core {

struct Camera;

inline constexpr uint32_t kViewGroupCount = 16;    // group numbers 0 to 15
inline constexpr uint32_t kViewsPerGroup = 16;     // view id = group x 16 + slot
inline constexpr uint16_t kNoViewNumber = 0xFFFF;  // no free group or slot; an invalidated id
// Destroyed view and group records are filled with this byte.
inline constexpr uint8_t kDestroyedRecordFill = 0xCC;

// The group of a view id (id / 16, toward zero) and its slot (the remainder, negative for a
// negative id).
constexpr int32_t ViewGroupOf(int16_t id) {
  return id / static_cast<int32_t>(kViewsPerGroup);
}
constexpr int32_t ViewSlotOf(int16_t id) {
  return id % static_cast<int32_t>(kViewsPerGroup);
}

// The first 96 bytes of a group: what creation copies from a template and CopyRenderViewGroup
// copies out.
struct RenderViewGroupHeader {
  vdk::be_u32 height;  // pixels
  vdk::be_u32 width;
  vdk::be_f32 pixel_factor_x;
  vdk::be_f32 pixel_factor_y;
  vdk::be_u32 word_10;  // 0 at creation
  vdk::be_s32 word_14;  // -1 at creation
  vdk::Pad<4> unused_24;
  vdk::be_u32 requested_width;
  vdk::be_u32 requested_height;
  vdk::be_u32 display_parameter;
  vdk::be_u32 first_handle;   // passed to the display hooks
  vdk::be_u32 second_handle;  // either handle 0 at creation takes the other's value
  vdk::be_u32 primary;        // not 0 for the one group that owns the display
  vdk::be_u32 display_parameter_b;
  vdk::Pad<40> unused_56;
};
VDK_RECORD_SIZE(RenderViewGroupHeader, 96);
VDK_RECORD_OFFSET(RenderViewGroupHeader, pixel_factor_x, 8);
VDK_RECORD_OFFSET(RenderViewGroupHeader, word_14, 20);
VDK_RECORD_OFFSET(RenderViewGroupHeader, requested_width, 28);
VDK_RECORD_OFFSET(RenderViewGroupHeader, requested_height, 32);
VDK_RECORD_OFFSET(RenderViewGroupHeader, display_parameter, 36);
VDK_RECORD_OFFSET(RenderViewGroupHeader, first_handle, 40);
VDK_RECORD_OFFSET(RenderViewGroupHeader, second_handle, 44);
VDK_RECORD_OFFSET(RenderViewGroupHeader, primary, 48);
VDK_RECORD_OFFSET(RenderViewGroupHeader, display_parameter_b, 52);

struct RenderView;

// A view group (192 bytes from the renderer heap).
struct RenderViewGroup {
  RenderViewGroupHeader header;
  vdk::be_ptr<RenderView> views[kViewsPerGroup];  // by slot, 0 = free
  vdk::be_u32 active;                             // set while one of its views is used for drawing
  vdk::Pad<24> unused_164;
  vdk::be_u32 kept_word;  // kept across a rebuild; 0 at creation
};
VDK_RECORD_SIZE(RenderViewGroup, 192);
VDK_RECORD_OFFSET(RenderViewGroup, views, 96);
VDK_RECORD_OFFSET(RenderViewGroup, active, 160);
VDK_RECORD_OFFSET(RenderViewGroup, kept_word, 188);

// A view (116 bytes from the renderer heap): a rectangle of its group in percent of the group's
// size plus a pixel origin, an inner rectangle in thousandths of the view, and its camera cell.
// Copies in and out move the first kRenderViewCopyBytes; the drawing flag stays with the record.
struct RenderView {
  vdk::be_u32 copy_height;  // height and width as at creation
  vdk::be_u32 copy_width;
  vdk::be_u32 height;  // pixels
  vdk::be_u32 width;
  vdk::be_u32 local_top;  // the local rectangle: 0, height, 0, width
  vdk::be_u32 local_bottom;
  vdk::be_u32 local_left;
  vdk::be_u32 local_right;
  vdk::be_s32 top;  // the pixel rectangle in the group, inclusive
  vdk::be_s32 bottom;
  vdk::be_s32 left;
  vdk::be_s32 right;
  vdk::be_u32 width_percent;  // of the group's width
  vdk::be_u32 height_percent;
  vdk::be_s32 inner_top;  // the inner rectangle in group pixels
  vdk::be_s32 inner_bottom;
  vdk::be_s32 inner_left;
  vdk::be_s32 inner_right;
  vdk::be_u32 inner_top_thousandths;  // of the view's height
  vdk::be_u32 inner_bottom_thousandths;
  vdk::be_u32 inner_left_thousandths;  // of the view's width
  vdk::be_u32 inner_right_thousandths;
  vdk::be_s32 origin_x;      // left edge in group pixels
  vdk::be_s32 origin_y;      // top edge
  vdk::be_u32 pass_address;  // the locked surface's pixels during a surface pass, else 0
  vdk::be_s32 pass_pitch;    // its row pitch, else -1
  vdk::be_ptr<vdk::be_ptr<Camera>> camera_cell;  // the word that holds the view's Camera
  vdk::Pad<4> unused_108;
  vdk::be_u32 drawing;  // set during a view pass
};
inline constexpr uint32_t kRenderViewCopyBytes = 112;
VDK_RECORD_SIZE(RenderView, 116);
VDK_RECORD_OFFSET(RenderView, height, 8);
VDK_RECORD_OFFSET(RenderView, top, 32);
VDK_RECORD_OFFSET(RenderView, width_percent, 48);
VDK_RECORD_OFFSET(RenderView, inner_top, 56);
VDK_RECORD_OFFSET(RenderView, inner_top_thousandths, 72);
VDK_RECORD_OFFSET(RenderView, origin_x, 88);
VDK_RECORD_OFFSET(RenderView, pass_address, 96);
VDK_RECORD_OFFSET(RenderView, pass_pitch, 100);
VDK_RECORD_OFFSET(RenderView, camera_cell, 104);
VDK_RECORD_OFFSET(RenderView, drawing, kRenderViewCopyBytes);

// The table of the view groups by number, 0 = none.
struct RenderViewTable {
  vdk::be_ptr<RenderViewGroup> groups[kViewGroupCount];
};
VDK_RECORD_SIZE(RenderViewTable, 64);

// The view operations' guard words: plain marks, not locks. The view table is busy during the
// view operations that write it; the rebuild guard tells a group's destruction to keep its views;
// the request word marks ApplyGroupRequest's stretch.
struct ViewGuardWords {
  vdk::be_u32 view_table_busy;
  vdk::be_u32 group_rebuild_guard;
  vdk::be_u32 group_request_busy;
};
VDK_RECORD_SIZE(ViewGuardWords, 12);

// The renderer module: its error module number, which is also its heap's number. The image
// starts the number at 255 and a "first use" word nonzero; here the number is marked as taken
// and the module as set up instead, both 0 at the start.
struct RendererModuleGlobals {
  vdk::be_u8 number;
  vdk::be_u8 number_taken;  // 0: the number is still the image's 255
  vdk::Pad<2> unused_2;
  vdk::be_u32 set_up;  // 0 until a module set-up has succeeded
};
VDK_RECORD_SIZE(RendererModuleGlobals, 8);

inline constexpr vdk::GuestPtr<RenderViewTable> kRenderViewTable{placed::kRenderViewTable.first};
static_assert(sizeof(RenderViewTable) <= placed::kRenderViewTable.size);
inline constexpr vdk::GuestPtr<ViewGuardWords> kViewGuards{placed::kViewGuardWords.first};
static_assert(sizeof(ViewGuardWords) <= placed::kViewGuardWords.size);
inline constexpr vdk::GuestPtr<RendererModuleGlobals> kRendererModule{
    placed::kRendererModule.first};
static_assert(sizeof(RendererModuleGlobals) <= placed::kRendererModule.size);

// The colour every clear request without a colour of its own passes (SetClearColour).
inline constexpr vdk::GuestPtr<vdk::be_u32> kClearColour{0x829A3E64};

}  // namespace tavo::render::core
