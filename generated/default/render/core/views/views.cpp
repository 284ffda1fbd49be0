// The views: lookups of view ids, the group table and a group's views (each range-checked so that
// a missing or out-of-range group or slot reads as none), the free-number searches, the view
// rectangles, and the operations that create, overwrite, copy and destroy single views.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "render/core/core_api.h"
#include "render/core/views/view_heap.h"
#include "render/core/views/view_records.h"

namespace tavo::render::core {

// Keeps render views in a two-level table: kRenderViewTable points to groups, and each group
// points to its views. A view id combines both positions, so lookups split it with ViewGroupOf and
// ViewSlotOf and answer a null pointer or 0 when either level is empty. CreateRenderView and
// SetRenderView take a caller's form, let ComputeViewRect derive the pixel rectangles from the
// group's size, and write the result back into that form. The derived values are stored, so they
// stay as computed until a view is set again. DestroyRenderView empties the slot, which makes its
// id available for reuse.
vdk::GuestPtr<RenderViewGroup> FindRenderViewGroup(int32_t group) {
  if (group < 0 || group >= static_cast<int32_t>(kViewGroupCount)) return {};
  return kRenderViewTable->groups[group].get();
}

// Only a negative slot is rejected here; the group part is range-checked by FindRenderViewGroup.
// The bound above rests on ViewSlotOf giving a slot below kViewsPerGroup.
vdk::GuestPtr<RenderView> FindRenderView(int16_t id) {
  const int32_t slot = ViewSlotOf(id);
  if (slot < 0) return {};
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(ViewGroupOf(id));
  if (group.address() == 0) return {};
  return group->views[slot].get();
}

uint32_t GetRenderViewGroup(int16_t group) {
  vdk::guest::Enter(kGetRenderViewGroup);
  return FindRenderViewGroup(group).address();
}
VDK_GUEST_FUNCTION(kGetRenderViewGroup, GetRenderViewGroup);

uint32_t IsRenderViewGroupValid(int16_t group) {
  vdk::guest::Enter<"IsRenderViewGroupValid">();
  return FindRenderViewGroup(group).address() != 0 ? 1 : 0;
}

// The slot comes straight from the caller instead of being split out of an id, so both of its
// bounds are checked before the array is indexed.
uint32_t GetViewInGroup(int16_t group, int16_t slot) {
  vdk::guest::Enter<"GetViewInGroup">();
  const vdk::GuestPtr<RenderViewGroup> record = FindRenderViewGroup(group);
  if (record.address() == 0 || slot < 0 || slot >= static_cast<int16_t>(kViewsPerGroup)) return 0;
  return record->views[slot].get().address();
}

uint32_t RenderViewExists(int16_t id) {
  vdk::guest::Enter<"RenderViewExists">();
  return FindRenderView(id).address() != 0 ? 1 : 0;
}

namespace {

// Copies just the leading kRenderViewCopyBytes of the record, so the destination needs room for
// that many bytes, not for a whole RenderView.
void CopyViewOut(vdk::GuestPtr<RenderView> view, uint32_t destination) {
  vdk::crt::Memcpy(destination, view.address(), kRenderViewCopyBytes);
}

int32_t Min(int32_t a, int32_t b) {
  return a < b ? a : b;
}
int32_t Max(int32_t a, int32_t b) {
  return a > b ? a : b;
}
// origin + size in 32-bit wrapping arithmetic (a form may hold any origin).
int32_t Sum(int32_t origin, uint32_t size) {
  // Adding as unsigned makes overflow wrap instead of being undefined. A negative origin still
  // works: -100 plus 639 gives 539.
  return static_cast<int32_t>(static_cast<uint32_t>(origin) + size);
}

}  // namespace

// Finds the lowest empty group entry but reserves nothing: a second call returns the same number
// until the caller fills that entry.
uint16_t FreeGroupNumber() {
  for (uint16_t n = 0; n < kViewGroupCount; ++n) {
    if (kRenderViewTable->groups[n].get().address() == 0) return n;
  }
  return kNoViewNumber;
}

// A missing group and a full one both give kNoViewNumber, so a caller cannot tell them apart from
// the result.
uint16_t FreeViewSlot(vdk::GuestPtr<RenderViewGroup> group) {
  if (group.address() == 0) return kNoViewNumber;
  for (uint16_t slot = 0; slot < kViewsPerGroup; ++slot) {
    if (group->views[slot].get().address() == 0) return slot;
  }
  return kNoViewNumber;
}

uint32_t FindFreeGroupSlot(uint32_t out) {
  vdk::guest::Enter<"FindFreeGroupSlot">();
  const uint16_t n = FreeGroupNumber();
  // Written on failure too, so the caller's word then holds kNoViewNumber and not an old number.
  vdk::guest::At<vdk::be_u16>(out) = n;
  return n != kNoViewNumber ? 1 : 0;
}

uint32_t FindFreeViewSlot(int16_t group, uint32_t out) {
  vdk::guest::Enter<"FindFreeViewSlot">();
  const uint16_t slot = FreeViewSlot(FindRenderViewGroup(group));
  vdk::guest::At<vdk::be_u16>(out) = slot;
  return slot != kNoViewNumber ? 1 : 0;
}

// Changes just the caller's stored id; the view it named stays in the table.
void InvalidateViewId(uint32_t cell) {
  vdk::guest::Enter<"InvalidateViewId">();
  vdk::guest::At<vdk::be_u16>(cell) = kNoViewNumber;
}

// Needs a group whose width and height are set, and a view whose percentages, origin and inner
// thousandths are already filled in.
void ComputeViewRect(vdk::GuestPtr<RenderViewGroup> group, vdk::GuestPtr<RenderView> view) {
  vdk::guest::Enter<"ComputeViewRect">();
  const uint32_t group_height = group->header.height;
  const uint32_t group_width = group->header.width;
  // Percentages apply to the last pixel index, and one is added back for the size. In a 1280-wide
  // group, 50 percent gives w = 1279 * 50 / 100 = 639 and a width of 640; 0 percent still gives
  // one pixel.
  const uint32_t h = (group_height - 1) * view->height_percent / 100;
  const uint32_t w = (group_width - 1) * view->width_percent / 100;
  view->height = h + 1;
  view->width = w + 1;
  const int32_t origin_x = view->origin_x;
  const int32_t origin_y = view->origin_y;
  const int32_t last_x = static_cast<int32_t>(group_width - 1);
  const int32_t last_y = static_cast<int32_t>(group_height - 1);
  int32_t top = 0;
  int32_t bottom = static_cast<int32_t>(h);
  int32_t left = 0;
  int32_t right = static_cast<int32_t>(w);
  const int32_t end_x = Sum(origin_x, w);
  const int32_t end_y = Sum(origin_y, h);
  // A view wholly beside the group collapses horizontally to 0..0. The vertical test is reached
  // only when the horizontal one passes.
  if (end_x < 0 || origin_x > last_x) {
    left = right = 0;
  } else if (end_y < 0 || origin_y > last_y) {
    top = bottom = 0;
  } else {
    // The clipped edges are inclusive. With w = 639 in a 1280-wide group, origin -100 gives
    // 0..539, and origin 800 ends at 1439, which is cut to 1279.
    if (origin_x < 0) {
      right = end_x;
    } else {
      left = origin_x;
      right = Min(end_x, last_x);
    }
    if (origin_y < 0) {
      bottom = end_y;
    } else {
      top = origin_y;
      bottom = Min(end_y, last_y);
    }
  }
  view->top = top;
  view->bottom = bottom;
  view->left = left;
  view->right = right;
  const uint32_t height = view->height;
  const uint32_t width = view->width;
  const auto part = [](uint32_t size, uint32_t thousandths) { return size * thousandths / 1000; };
  // The inner rectangle is measured from the unclipped origin and full size, then clamped to the
  // group. Its far edges are limited to the group's size, not its last pixel: for width 640 at
  // origin 0, thousandths 50 and 950 give 32 and 608.
  view->inner_top = Max(Sum(origin_y, part(height, view->inner_top_thousandths)), 0);
  view->inner_bottom = Min(Sum(origin_y, part(height, view->inner_bottom_thousandths)),
                           static_cast<int32_t>(group_height));
  view->inner_left = Max(Sum(origin_x, part(width, view->inner_left_thousandths)), 0);
  view->inner_right = Min(Sum(origin_x, part(width, view->inner_right_thousandths)),
                          static_cast<int32_t>(group_width));
  view->local_top = 0;
  view->local_bottom = height;
  view->local_left = 0;
  view->local_right = width;
  view->drawing = 0;
}

uint32_t CreateRenderView(int16_t group_number, uint32_t form, uint32_t out_id) {
  vdk::guest::Enter(kCreateRenderView);
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(group_number);
  const uint16_t slot = FreeViewSlot(group);
  // Both failure paths share this: the id word becomes kNoViewNumber and the form is overwritten,
  // so its input values are lost.
  const auto fail = [&] {
    vdk::guest::At<vdk::be_u16>(out_id) = kNoViewNumber;
    vdk::crt::Memset(form, kDestroyedRecordFill, kRenderViewCopyBytes);
    return 0u;
  };
  if (slot == kNoViewNumber) {
    const uint32_t result = fail();
    ReportRendererError(kErrorNoFreeView);
    return result;
  }
  const vdk::GuestPtr<RenderView> view(RendererHeapAlloc(sizeof(RenderView)));
  // A failed allocation leaves the table unchanged and, unlike a missing slot, reports no renderer
  // error.
  if (view.address() == 0) return fail();
  vdk::crt::Memset(view.address(), 0, sizeof(RenderView));
  vdk::crt::Memcpy(view.address(), form, kRenderViewCopyBytes);
  ComputeViewRect(group, view);
  // These fields are set after the form is copied in, so whatever the form held there does not
  // carry over into the new view.
  view->camera_cell = vdk::GuestPtr<vdk::be_ptr<Camera>>();
  view->pass_address = 0;
  view->pass_pitch = -1;
  view->copy_height = view->height;
  view->copy_width = view->width;
  view->drawing = 0;
  CopyViewOut(view, form);
  // The view enters the table once it is complete, so a lookup cannot find it half filled.
  group->views[slot] = view;
  // The id is the group number times kViewsPerGroup plus the slot; if a group held 4 views, slot 1
  // of group 2 would be id 9.
  vdk::guest::At<vdk::be_u16>(out_id) =
      static_cast<uint16_t>(group_number * static_cast<int32_t>(kViewsPerGroup) + slot);
  return 1;
}
VDK_GUEST_FUNCTION(kCreateRenderView, CreateRenderView);

// Rewrites the record in place, so its address and id stay the same. The group argument is ignored
// because the id already names the group.
uint32_t SetRenderView(int16_t /*group*/, int16_t id, uint32_t form) {
  vdk::guest::Enter(kSetRenderView);
  const GuardMark busy(kViewGuards->view_table_busy);
  const vdk::GuestPtr<RenderView> view = FindRenderView(id);
  if (view.address() == 0) return 0;
  // Clearing the whole record first resets the fields that lie beyond the copied bytes.
  vdk::crt::Memset(view.address(), 0, sizeof(RenderView));
  vdk::crt::Memcpy(view.address(), form, kRenderViewCopyBytes);
  ComputeViewRect(FindRenderViewGroup(ViewGroupOf(id)), view);
  view->pass_pitch = -1;
  view->pass_address = 0;
  CopyViewOut(view, form);
  return 1;
}
VDK_GUEST_FUNCTION(kSetRenderView, SetRenderView);

// Not a pure read: the stored view's pass pitch and address are reset before the copy, so both the
// table's record and the destination carry the reset values.
uint32_t CopyRenderView(int16_t /*group*/, int16_t id, uint32_t destination) {
  vdk::guest::Enter(kCopyRenderView);
  const GuardMark busy(kViewGuards->view_table_busy);
  const vdk::GuestPtr<RenderView> view = FindRenderView(id);
  if (view.address() == 0) return 0;
  view->pass_pitch = -1;
  view->pass_address = 0;
  CopyViewOut(view, destination);
  return 1;
}
VDK_GUEST_FUNCTION(kCopyRenderView, CopyRenderView);

uint32_t CopyRenderViewGroup(int16_t group_number, uint32_t destination) {
  vdk::guest::Enter(kCopyRenderViewGroup);
  const GuardMark busy(kViewGuards->view_table_busy);
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(group_number);
  if (group.address() == 0) return 0;
  // Copies the header alone; the group's view pointers are not handed out.
  vdk::crt::Memcpy(destination, group.address(), sizeof(RenderViewGroupHeader));
  return 1;
}
VDK_GUEST_FUNCTION(kCopyRenderViewGroup, CopyRenderViewGroup);

uint32_t DestroyRenderView(int16_t id) {
  vdk::guest::Enter<"DestroyRenderView">();
  const GuardMark busy(kViewGuards->view_table_busy);
  const vdk::GuestPtr<RenderView> view = FindRenderView(id);
  if (view.address() == 0) return 0;
  // The fill must come before the free, while the memory still belongs to this record. Clearing
  // the table entry afterwards stops lookups from returning the freed address and lets
  // FreeViewSlot offer the slot again.
  vdk::crt::Memset(view.address(), kDestroyedRecordFill, sizeof(RenderView));
  RendererHeapFree(view.address());
  FindRenderViewGroup(ViewGroupOf(id))->views[ViewSlotOf(id)] = vdk::GuestPtr<RenderView>();
  return 1;
}

uint32_t DestroyRenderViewEntry(int16_t /*group*/, int16_t id) {
  vdk::guest::Enter(kDestroyRenderView);
  return DestroyRenderView(id);
}
VDK_GUEST_FUNCTION(kDestroyRenderView, DestroyRenderViewEntry);

// Stores the address of a cell that holds a camera pointer, not the camera itself, so the cell
// must outlive its use by the view.
uint32_t SetRenderViewCameraCell(int16_t /*group*/, int16_t id, uint32_t cell) {
  vdk::guest::Enter(kSetRenderViewCameraCell);
  const vdk::GuestPtr<RenderView> view = FindRenderView(id);
  if (view.address() == 0) return 0;
  view->camera_cell = vdk::GuestPtr<vdk::be_ptr<Camera>>(cell);
  return 1;
}
VDK_GUEST_FUNCTION(kSetRenderViewCameraCell, SetRenderViewCameraCell);

}  // namespace tavo::render::core
