// Making a view current for drawing, the surface passes that read the frame's pixels back, the
// group's active flag, applying a group's requested size to its views, and the clear requests
// with the renderer's clear colour.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/resource_locks.h>
#include <vdkruntime/graphics/textures.h>

#include "render/context/context_api.h"
#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/core/views/view_heap.h"
#include "render/core/views/view_records.h"

namespace tavo::render::core {

namespace {

// Hands (flags & 2, flags & 1, colour) to the frame's clear colour setter, which keeps only the
// colour.
void PassClear(uint32_t flags, uint32_t colour) {
  // The bits are masked, not shifted down: flags 3 passes 2 and 1, flags 2 passes 2 and 0.
  kSetFrameClearColour(flags & 2, flags & 1, colour);
}

}  // namespace

// The group argument is ignored, because the id alone gives group and slot. An id that names no
// view returns 0 before out_flag or destination is written.
uint32_t ActivateRenderView(int16_t /*group*/, int16_t id, uint32_t destination,
                            uint32_t out_flag) {
  vdk::guest::Enter(kActivateRenderView);
  {
    // The inner block ends the mark before the viewport and camera are applied; the early return
    // ends it too.
    const GuardMark busy(kViewGuards->view_table_busy);
    const vdk::GuestPtr<RenderView> view = FindRenderView(id);
    if (view.address() == 0) return 0;
    vdk::guest::At<vdk::be_u32>(out_flag) = 1;
    vdk::crt::Memcpy(destination, view.address(), kRenderViewCopyBytes);
    // Needs no null check, since FindRenderView has just gone through the same group. Id 35 gives
    // group 35 / 16 = 2, slot 3.
    FindRenderViewGroup(ViewGroupOf(id))->active = 1;
  }
  // Works from the copy, which ends at byte 112, just before the drawing field: destination needs
  // room for 112 bytes, and drawing must not be read through it.
  ApplyRenderViewAndCamera(vdk::GuestPtr<RenderView>(destination));
  return 1;
}
VDK_GUEST_FUNCTION(kActivateRenderView, ActivateRenderView);

void ApplyRenderViewAndCamera(vdk::GuestPtr<RenderView> view_copy) {
  vdk::guest::Enter<"ApplyRenderViewAndCamera">();
  context::ApplyRenderViewport(view_copy);
  // The copy holds the address of the cell, not the camera, so the camera used is the one in the
  // cell at this moment. Without a cell, address 0 is passed on.
  const vdk::GuestPtr<vdk::be_ptr<Camera>> cell = view_copy->camera_cell;
  context::SetViewFromCamera(cell.address() == 0 ? CameraPtr(0) : CameraPtr(*cell));
}

// When the surface can't be locked, the result and out_flag are 0, but destination still holds the
// view as it was. An unknown id leaves both outputs unwritten.
uint32_t LockRenderViewSurface(int16_t id, uint32_t destination, uint32_t out_flag) {
  vdk::guest::Enter<"LockRenderViewSurface">();
  namespace g = vdk::graphics;
  const GuardMark busy(kViewGuards->view_table_busy);
  const vdk::GuestPtr<RenderView> view = FindRenderView(id);
  if (view.address() == 0) return 0;
  vdk::guest::At<vdk::be_u32>(out_flag) = 0;
  vdk::crt::Memset(destination, 0xCC, kRenderViewCopyBytes);
  vdk::crt::Memcpy(destination, view.address(), kRenderViewCopyBytes);
  vdk::guest::StackLocal<g::LockedRect> locked;
  // The frame's one render target is locked whichever view is asked for, and pass_address gets the
  // lock's own start, with no offset added for the view's origin.
  const uint32_t surface = kRenderDeviceGlobals->frame_render_target_surface;
  const bool is_locked =
      surface != 0 && g::LockSurfaceRect(surface, locked.address(), 0, g::lock_flag::kReadOnly) ==
                          g::status::kOk;
  if (is_locked) {
    // These go into the record, not into destination, which was filled earlier.
    view->pass_address = locked->bits;
    view->pass_pitch = locked->pitch;
  }
  vdk::guest::At<vdk::be_u32>(out_flag) = is_locked ? 1 : 0;
  if (!is_locked) return 0;
  // Copied again so that the caller sees pass_address and pass_pitch, at offsets 96 and 100.
  vdk::crt::Memcpy(destination, view.address(), kRenderViewCopyBytes);
  view->drawing = 1;
  FindRenderViewGroup(ViewGroupOf(id))->active = 1;
  return 1;
}

// The view must still exist here: for an id that finds none, the function returns before the
// unlock.
uint32_t UnlockRenderViewSurface(int16_t id) {
  vdk::guest::Enter<"UnlockRenderViewSurface">();
  const vdk::GuestPtr<RenderView> view = FindRenderView(id);
  if (view.address() == 0) return 0;
  const uint32_t surface = kRenderDeviceGlobals->frame_render_target_surface;
  if (surface != 0) vdk::graphics::UnlockSurfaceRect(surface);
  view->drawing = 0;
  FindRenderViewGroup(ViewGroupOf(id))->active = 0;
  return 1;
}

uint32_t DeactivateRenderViewGroup(int16_t /*group*/, int16_t id) {
  vdk::guest::Enter(kDeactivateRenderViewGroupEntries);
  // The view has to exist although only its group's flag changes; its drawing flag is left alone.
  if (FindRenderView(id).address() == 0) return 0;
  FindRenderViewGroup(ViewGroupOf(id))->active = 0;
  return 1;
}
VDK_GUEST_FUNCTION(kDeactivateRenderViewGroupEntries, DeactivateRenderViewGroup);

// Only stores the request. The group's width and height follow in ApplyGroupRequest or when the
// group is rebuilt.
uint32_t SetGroupRequest(int16_t n, uint32_t width, uint32_t height, uint32_t parameter,
                         uint32_t first_handle) {
  vdk::guest::Enter<"SetGroupRequest">();
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(n);
  if (group.address() == 0) return 0;
  group->header.requested_width = width;
  group->header.requested_height = height;
  group->header.display_parameter = parameter;
  group->header.first_handle = first_handle;
  return 1;
}

uint32_t ApplyGroupRequest(int16_t n) {
  vdk::guest::Enter(kApplyGroupRequest);
  const vdk::GuestPtr<RenderViewGroup> group = FindRenderViewGroup(n);
  if (group.address() == 0) return 0;
  const GuardMark busy(kViewGuards->view_table_busy);
  // Both sizes must be in place before the loop, because view rectangles are percentages of the
  // group's size.
  group->header.width = group->header.requested_width;
  const GuardMark request(kViewGuards->group_request_busy);
  group->header.height = group->header.requested_height;
  // The index has to be signed: the loop ends when slot reaches -1.
  for (int32_t slot = kViewsPerGroup - 1; slot >= 0; --slot) {
    const vdk::GuestPtr<RenderView> view = group->views[slot];
    if (view.address() == 0) continue;
    ComputeViewRect(group, view);
    const vdk::GuestPtr<vdk::be_ptr<Camera>> cell = view->camera_cell;
    if (cell.address() == 0) continue;  // no cell: nowhere a camera could be held
    const CameraPtr camera = *cell;
    // With an empty cell the view keeps its new rectangle and no projection is computed.
    if (camera.address() != 0)
      ComputeViewProjection(group.Field(&RenderViewGroup::header), view, camera);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kApplyGroupRequest, ApplyGroupRequest);

uint32_t RequestClear(uint32_t flags) {
  vdk::guest::Enter<"RequestClear">();
  const GuardMark busy(kViewGuards->view_table_busy);
  // Passes colour 0 and doesn't read kClearColour, unlike the requests with a colour.
  PassClear(flags, 0);
  return 1;
}

uint32_t RequestClearAll() {
  vdk::guest::Enter<"RequestClearAll">();
  return RequestClear(3);
}

uint32_t RequestClearWithColour(uint32_t /*group*/, uint32_t /*id*/, uint32_t flags) {
  vdk::guest::Enter(kRequestClearWithColour);
  // The colour is read at the call, so a later SetClearColour doesn't change a request already
  // passed on.
  PassClear(flags, *kClearColour);
  return 1;
}
VDK_GUEST_FUNCTION(kRequestClearWithColour, RequestClearWithColour);

uint32_t RequestClearAllWithColour(uint32_t group) {
  vdk::guest::Enter(kRequestClearAllWithColour);
  return RequestClearWithColour(group, 0, 3);
}
VDK_GUEST_FUNCTION(kRequestClearAllWithColour, RequestClearAllWithColour);

// One colour serves all groups, since the group argument is ignored. Nothing is cleared here.
uint32_t SetClearColour(uint32_t /*group*/, uint32_t colour) {
  vdk::guest::Enter(kSetClearColour);
  *kClearColour = colour;
  return 1;
}
VDK_GUEST_FUNCTION(kSetClearColour, SetClearColour);

}  // namespace tavo::render::core
