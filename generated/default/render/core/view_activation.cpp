// Making a view current for drawing, the group's active flag, applying a group's requested size
// to its views, and the clear requests with the renderer's clear colour.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

#include "render/core/core_api.h"
#include "render/core/view_heap.h"

namespace tavo::render::core {

namespace {

// Hands (flags & 2, flags & 1, colour) to the frame's clear colour setter, which keeps only the
// colour.
void PassClear(uint32_t flags, uint32_t colour) {
  kSetFrameClearColour(flags & 2, flags & 1, colour);
}

}  // namespace

uint32_t ActivateRenderView(int16_t /*group*/, int16_t id, uint32_t destination,
                            uint32_t out_flag) {
  vdk::guest::Enter(kActivateRenderView);
  {
    const GuardMark busy(kViewGuards->view_table_busy);
    const vdk::GuestPtr<RenderView> view = FindRenderView(id);
    if (view.address() == 0) return 0;
    vdk::guest::At<vdk::be_u32>(out_flag) = 1;
    vdk::crt::Memcpy(destination, view.address(), kRenderViewCopyBytes);
    FindRenderViewGroup(ViewGroupOf(id))->active = 1;
  }
  // The copy then sets the device viewport (ApplyRenderViewport) and its camera is set up for
  // drawing (SetupCameraForDrawing; none for a camera cell of 0).
  return 1;
}
VDK_GUEST_FUNCTION(kActivateRenderView, ActivateRenderView);

uint32_t DeactivateRenderViewGroup(int16_t /*group*/, int16_t id) {
  vdk::guest::Enter(kDeactivateRenderViewGroupEntries);
  if (FindRenderView(id).address() == 0) return 0;
  FindRenderViewGroup(ViewGroupOf(id))->active = 0;
  return 1;
}
VDK_GUEST_FUNCTION(kDeactivateRenderViewGroupEntries, DeactivateRenderViewGroup);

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
  group->header.width = group->header.requested_width;
  const GuardMark request(kViewGuards->group_request_busy);
  group->header.height = group->header.requested_height;
  for (int32_t slot = kViewsPerGroup - 1; slot >= 0; --slot) {
    const vdk::GuestPtr<RenderView> view = group->views[slot];
    if (view.address() == 0) continue;
    ComputeViewRect(group, view);
    const vdk::GuestPtr<vdk::be_ptr<Camera>> cell = view->camera_cell;
    if (cell.address() == 0) continue;  // no cell: nowhere a camera could be held
    const CameraPtr camera = *cell;
    if (camera.address() != 0)
      ComputeViewProjection(group.Field(&RenderViewGroup::header), view, camera);
  }
  return 1;
}
VDK_GUEST_FUNCTION(kApplyGroupRequest, ApplyGroupRequest);

uint32_t RequestClear(uint32_t flags) {
  vdk::guest::Enter<"RequestClear">();
  const GuardMark busy(kViewGuards->view_table_busy);
  PassClear(flags, 0);
  return 1;
}

uint32_t RequestClearAll() {
  vdk::guest::Enter<"RequestClearAll">();
  return RequestClear(3);
}

uint32_t RequestClearWithColour(uint32_t /*group*/, uint32_t /*id*/, uint32_t flags) {
  vdk::guest::Enter(kRequestClearWithColour);
  PassClear(flags, *kClearColour);
  return 1;
}
VDK_GUEST_FUNCTION(kRequestClearWithColour, RequestClearWithColour);

uint32_t RequestClearAllWithColour(uint32_t group) {
  vdk::guest::Enter(kRequestClearAllWithColour);
  return RequestClearWithColour(group, 0, 3);
}
VDK_GUEST_FUNCTION(kRequestClearAllWithColour, RequestClearAllWithColour);

uint32_t SetClearColour(uint32_t /*group*/, uint32_t colour) {
  vdk::guest::Enter(kSetClearColour);
  *kClearColour = colour;
  return 1;
}
VDK_GUEST_FUNCTION(kSetClearColour, SetClearColour);

}  // namespace tavo::render::core
