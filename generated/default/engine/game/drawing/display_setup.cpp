// The display set-up: the display size and flag from the renderer, the main view group with its
// one full-screen view and the camera cell it draws through; the display globals' accessors.
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>

#include "engine/game/drawing/display_setup_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"

namespace tavo::engine::game {
namespace {

// The exit code when the renderer cannot run at all.
constexpr int32_t kNoDisplayExitCode = -1;
// The end of frame's request from the extra present.
constexpr uint32_t kExtraPresentRequest = 255;

// The view group: the display's size, its display parameters, and whether it owns the display
// (a byte at the top of the owner word). Fields not named stay zero.
void FillMainGroupDescription(render::core::RenderViewGroupHeader& group) {
  group.requested_width = *kDisplayWidth;
  group.requested_height = *kDisplayHeight;
  group.display_parameter = kMainGroupDisplayParameter;
  vdk::guest::At<vdk::be_u8>(vdk::guest::AddressOf(&group.primary)) =
      *kSharedDisplayWord == 0 ? 1 : 0;
  group.display_parameter_b = kMainGroupDisplayParameterB;
}

// The view: the whole group, its inner rectangle the whole view, at the group's origin.
void FillMainViewDescription(render::core::RenderView& view) {
  view.width_percent = kMainViewPercent;
  view.height_percent = kMainViewPercent;
  view.inner_top_thousandths = 0;
  view.inner_bottom_thousandths = kMainViewThousandths;
  view.inner_left_thousandths = 0;
  view.inner_right_thousandths = kMainViewThousandths;
  view.origin_x = 0;
  view.origin_y = 0;
}

}  // namespace

uint32_t SetUpDisplay() {
  vdk::guest::Enter(kSetUpDisplay);
  if (render::core::kCheckRenderCapabilityA() == 0 || render::core::kIsDisplayReady() == 0) {
    vdk::crt::Exit(kNoDisplayExitCode);
  }
  const uint32_t height = render::core::kGetDisplayHeight();
  const uint32_t width = render::core::kGetDisplayWidth();
  *kDisplayWidth = width;
  *kDisplayHeight = height;
  *kDisplayFlag = render::core::kGetDisplayFlag();

  vdk::guest::StackLocal<render::core::RenderViewGroupHeader> group;
  FillMainGroupDescription(*group);
  if (render::core::kCreateRenderViewGroup(group.address(), kMainViewGroup.address()) == 0) {
    return 0;
  }
  const auto group_number = static_cast<int16_t>(uint16_t{*kMainViewGroup});
  vdk::guest::StackLocal<render::core::RenderView> view;
  FillMainViewDescription(*view);
  if (render::core::kCreateRenderView(group_number, view.address(), kMainViewId.address()) == 0) {
    return 0;
  }
  const auto view_id = static_cast<int16_t>(uint16_t{*kMainViewId});
  if (render::core::kSetRenderViewCameraCell(group_number, view_id, kMainCameraCell.address()) ==
      0) {
    return 0;
  }
  if (*kMainCameraCell != 0) {
    render::core::kApplyCameraToView(group_number, view_id,
                                     render::core::CameraPtr(*kMainCameraCell));
  }
  return 1;
}
VDK_GUEST_FUNCTION(kSetUpDisplay, SetUpDisplay);

uint32_t GetDisplayFlag() {
  vdk::guest::Enter(kGetDisplayFlag);
  return *kDisplayFlag;
}
VDK_GUEST_FUNCTION(kGetDisplayFlag, GetDisplayFlag);

void SetDisplayFlag(uint32_t value) {
  vdk::guest::Enter(kSetDisplayFlag);
  *kDisplayFlag = value;
}
VDK_GUEST_FUNCTION(kSetDisplayFlag, SetDisplayFlag);

uint32_t GetDisplayHeight() {
  vdk::guest::Enter(kGetDisplayHeight);
  return *kDisplayHeight;
}
VDK_GUEST_FUNCTION(kGetDisplayHeight, GetDisplayHeight);

uint32_t GetDisplayWidth() {
  vdk::guest::Enter(kGetDisplayWidth);
  return *kDisplayWidth;
}
VDK_GUEST_FUNCTION(kGetDisplayWidth, GetDisplayWidth);

void SetDisplaySize(uint32_t width, uint32_t height) {
  vdk::guest::Enter(kSetDisplaySize);
  *kDisplayWidth = width;
  *kDisplayHeight = height;
}
VDK_GUEST_FUNCTION(kSetDisplaySize, SetDisplaySize);

uint16_t GetMainViewId() {
  vdk::guest::Enter(kGetMainViewId);
  return *kMainViewId;
}
VDK_GUEST_FUNCTION(kGetMainViewId, GetMainViewId);

uint32_t GetMainViewIdAddress() {
  vdk::guest::Enter(kGetMainViewIdAddress);
  return kMainViewId.address();
}
VDK_GUEST_FUNCTION(kGetMainViewIdAddress, GetMainViewIdAddress);

uint16_t GetMainViewGroup() {
  vdk::guest::Enter(kGetMainViewGroup);
  return *kMainViewGroup;
}
VDK_GUEST_FUNCTION(kGetMainViewGroup, GetMainViewGroup);

uint32_t GetMainViewGroupAddress() {
  vdk::guest::Enter(kGetMainViewGroupAddress);
  return kMainViewGroup.address();
}
VDK_GUEST_FUNCTION(kGetMainViewGroupAddress, GetMainViewGroupAddress);

// The end of frame's declared form reads no arguments; the group and the request travel in r3
// and r4 all the same.
uint32_t PresentExtraFrame() {
  vdk::guest::Enter(kPresentExtraFrame);
  const uint16_t group = *kMainViewGroup;
  render::core::kRequestClearAllWithColour(group);
  return vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(render::core::kEndFrameAndPresent.kAddress,
                                                         group, kExtraPresentRequest);
}
VDK_GUEST_FUNCTION(kPresentExtraFrame, PresentExtraFrame);

}  // namespace tavo::engine::game
