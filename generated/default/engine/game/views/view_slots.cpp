// The five view slots: creating each slot's secondary view, camera and primary view; the
// cameras' default pose; re-applying cameras to the players' views; one camera value; swapping
// two players' views; releasing the players' secondary views.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/engine_errors_internal.h"
#include "engine/game/engine_state_records.h"
#include "engine/game/game_api.h"
#include "engine/game/game_records.h"
#include "engine/game/views/view_slots_internal.h"
#include "engine/game/views/view_slots_records.h"
#include "engine/objects/objects_records.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_ops_api.h"
#include "engine/transform/transform_records.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"
#include "script/errors/errors_api.h"

namespace tavo::engine::game {
namespace {

using render::core::Camera;
using render::core::CameraPtr;
using render::core::RenderView;
using CameraCell = vdk::GuestPtr<vdk::be_ptr<Camera>>;

// The slot cameras' lens, plane and default-pose values of the image.
inline constexpr auto kLensFovX = image::kImageFloat539C;
// This is only the starting ratio of a slot camera; SetViewCameraValue can replace it later.
inline constexpr auto kLensRatio = image::kImageFloat5DD0;
inline constexpr auto kNearPlane = image::kImageFloat56A4;
inline constexpr auto kFarPlane = image::kImageFloat5DA8;
inline constexpr auto kPoseOrigin = image::kZero;           // the first two translation values
inline constexpr auto kPoseDepth = image::kImageFloat5DCC;  // the third
inline constexpr auto kPoseWeight = image::kOne;            // the translation row's weight
inline constexpr auto kPoseFirstAngle = image::kImageFloat5DC8;
inline constexpr auto kPoseSecondAngle = image::kHalfAnglePeriod;

// The record tables are plain guest addresses, so a slot is turned into a byte offset by hand:
// slot 2 is the base plus 2 * kViewRecordCopyBytes. Nothing is range-checked here; callers must
// have bounded the slot.
uint32_t PrimaryRecord(uint32_t slot) { return kPrimaryViewRecords + slot * kViewRecordCopyBytes; }
uint32_t SecondaryRecord(uint32_t slot) {
  return kSecondaryViewRecords + slot * kViewRecordCopyBytes;
}

// The new-view values; the record's other fields stay as they are.
void ResetToNewView(uint32_t record) {
  const vdk::GuestPtr<RenderView> view{record};
  view->width_percent = kNewViewPercent;
  view->height_percent = kNewViewPercent;
  view->inner_top_thousandths = 0;
  view->inner_bottom_thousandths = kNewViewThousandths;
  view->inner_left_thousandths = 0;
  view->inner_right_thousandths = kNewViewThousandths;
  view->origin_x = 0;
  view->origin_y = 0;
}

// A view the renderer could not create or bind: error 40, fatal.
void ReportViewFailure(uint32_t result) {
  // The renderer's create and bind calls give 0 for failure, so any other result passes.
  if (result != 0) return;
  RaiseEngineError(kViewSlotError);
}

// A view id field as the renderer takes it.
int16_t Id(const vdk::be_u16& field) { return static_cast<int16_t>(uint16_t{field}); }

// Declared ahead because SwapViewPair calls it before its definition further down.
void SwapOneTable(uint32_t selector, uint32_t a, uint32_t b);

}  // namespace

namespace views {

// The stored word is unsigned and the renderer takes a signed number, so 0xFFFF would arrive as
// -1. It is read afresh on each call, so a changed group number is picked up at once.
int16_t MainGroup() { return static_cast<int16_t>(uint16_t{*kBlockViewGroup}); }

// The slot indexes the tables unchecked. SetViewCameraValue and SwapViewPair test it against
// kViewSlotCount first, and ReapplyViewCameras stays below the active view count.
SlotView ChosenView(uint32_t slot, uint32_t selector) {
  if (selector == kPrimaryViewTable) return {Id(kPrimaryViewIds[slot]), PrimaryRecord(slot)};
  return {Id(kSecondaryViewIds[slot]), SecondaryRecord(slot)};
}

// The renderer writes the camera pointer into a guest stack cell; it is handed back as a plain
// address so that callers can compare it with 0.
uint32_t CameraOfView(int16_t id) {
  vdk::guest::StackLocal<vdk::be_ptr<Camera>> camera;
  render::core::kGetRenderViewCamera(MainGroup(), id, camera.ptr());
  return camera->get().address();
}

// A count byte of 2 gives 2, 7 gives 4, and 0 gives 0, which makes the loops over the players'
// views do nothing. Slot 4 is therefore never reached through this count.
uint32_t ActivePlayerViews() {
  const uint32_t count = *kPlayerViewCount;
  return count < kPlayerViewSlots ? count : kPlayerViewSlots;
}

}  // namespace views

// The order matters: the record is filled first because the view is created from it, the creation
// supplies the id, and the id is needed to bind the camera cell and to read the record back.
void InitPrimaryView(uint8_t slot) {
  vdk::guest::Enter(kInitPrimaryView);
  if (slot >= kViewSlotCount) return;
  const int16_t group = views::MainGroup();
  const uint32_t record = PrimaryRecord(slot);
  ResetToNewView(record);
  ReportViewFailure(render::core::kCreateRenderView(
      group, record, (kPrimaryViewIds + slot).address()));
  // Cleared before the cell is bound, so that a camera left from an earlier creation of this slot
  // does not show up in the new view.
  kPrimaryViewCells[slot].camera = 0;
  kPrimaryViewCells[slot].value = *kPoseOrigin;
  const int16_t id = Id(kPrimaryViewIds[slot]);
  ReportViewFailure(
      render::core::kSetRenderViewCameraCell(group, id, (kPrimaryViewCells + slot).address()));
  // Copies the renderer's record back over the game's copy, which until now held only the new-view
  // values set above.
  render::core::kCopyRenderView(group, id, record);
}
VDK_GUEST_FUNCTION(kInitPrimaryView, InitPrimaryView);

// No camera (0): nothing to pose, rather than a write through a null camera.
void ResetCameraPose(uint32_t camera) {
  vdk::guest::Enter(kResetCameraPose);
  if (camera == 0) return;
  vdk::guest::StackLocal<transform::Transform> pose;
  vdk::guest::StackLocal<transform::Transform> turn;
  transform::kSetTransformIdentity(pose.ptr());
  // The translation is written straight into the matrix below, so the kind is set by hand to match
  // it.
  pose->kind = transform::kKindTranslation;
  const auto row = transform::TranslationRowOf(transform::MatrixOf(pose.ptr()));
  row->x = *kPoseOrigin;
  row->y = *kPoseOrigin;
  row->z = *kPoseDepth;
  row->w = *kPoseWeight;
  transform::kRotateTransformX(pose.ptr(), *kPoseFirstAngle);
  transform::kSetTransformIdentity(turn.ptr());
  transform::kRotateTransformY(turn.ptr(), *kPoseSecondAngle);
  // The result comes first, then the operands in the order they apply: the Y turn acts before the
  // tilted and moved pose. The pose is both operand and result here.
  transform::kMultiplyTransforms(pose.ptr(), turn.ptr(), pose.ptr());
  // Brings the axes back to unit length and right angles after the rounding of the two turns and
  // the product.
  transform::kOrthonormalizeTransform(pose.ptr());
  render::core::kSetCameraTransform(CameraPtr{camera}, pose.ptr());
}
VDK_GUEST_FUNCTION(kResetCameraPose, ResetCameraPose);

// The secondary view's record must already have been read back from the renderer, because the new
// camera is stored through the cell address found in it. CreateViewSlot calls this only after that
// copy.
void CreateViewCamera(uint8_t slot) {
  vdk::guest::Enter(kCreateViewCamera);
  if (slot >= kViewSlotCount) return;
  vdk::guest::StackLocal<vdk::be_ptr<Camera>> made;
  render::core::kCreateCamera(made.ptr(), kSlotCameraLensKind);
  const uint32_t camera = made->get().address();
  kSlotCameras[slot] = camera;
  // A camera the renderer could not allocate is not set up; the slot keeps 0 and gets a camera
  // at its next creation.
  if (camera == 0) return;
  render::core::kSetCameraLens(CameraPtr{camera}, *kLensFovX, *kLensRatio);
  render::core::kSetCameraDepthRange(CameraPtr{camera}, *kNearPlane, *kFarPlane);
  ResetCameraPose(camera);
  // The secondary view's camera cell, as the renderer left it in the record; none: nothing kept.
  const CameraCell cell = vdk::GuestPtr<RenderView>(SecondaryRecord(slot))->camera_cell;
  if (cell.address() != 0) *cell = CameraPtr{camera};
}
VDK_GUEST_FUNCTION(kCreateViewCamera, CreateViewCamera);

void CreateViewSlot(uint8_t slot) {
  vdk::guest::Enter(kCreateViewSlot);
  if (slot >= kViewSlotCount) return;
  const int16_t group = views::MainGroup();
  const uint32_t record = SecondaryRecord(slot);
  ResetToNewView(record);
  ReportViewFailure(render::core::kCreateRenderView(
      group, record, (kSecondaryViewIds + slot).address()));
  const int16_t id = Id(kSecondaryViewIds[slot]);
  ReportViewFailure(render::core::kSetRenderViewCameraCell(
      group, id, (kSecondaryViewCells + slot).address()));
  render::core::kCopyRenderView(group, id, record);
  // A slot that already has a camera keeps it, with its present lens and pose. Creation has to
  // wait until after the copy above, which brings in the camera cell.
  if (kSlotCameras[slot] == 0u) CreateViewCamera(slot);
  // Read again from the slot word, since CreateViewCamera may just have stored it; it is still 0
  // if no camera could be made.
  const CameraPtr camera{kSlotCameras[slot]};
  render::core::kApplyCameraToView(group, id, camera);
  render::core::kSetRenderViewCamera(group, id, camera);
  if (camera.address() != 0) render::core::kSetCameraFlagByte(camera, 0);
  InitPrimaryView(slot);
}
VDK_GUEST_FUNCTION(kCreateViewSlot, CreateViewSlot);

// Every slot gets a new camera: its camera word is cleared just before it is created.
uint32_t CreateAllViewSlots() {
  vdk::guest::Enter(kCreateAllViewSlotsEntries);
  for (uint8_t slot = 0; slot < kViewSlotCount; ++slot) {
    kSlotCameras[slot] = 0;
    CreateViewSlot(slot);
  }
  // The result is fixed and tells nothing about the slots; view failures are raised as engine
  // errors instead.
  return 1;
}
VDK_GUEST_FUNCTION(kCreateAllViewSlotsEntries, CreateAllViewSlots);

// Only assigns the cameras; recomputing the views from them is left to ReapplyViewCameras. A
// stored word of 0 is passed on as it is.
void ApplyPlayerCameras() {
  vdk::guest::Enter(kApplyPlayerCameras);
  const uint32_t count = views::ActivePlayerViews();
  for (uint32_t i = 0; i < count; ++i) {
    render::core::kSetRenderViewCamera(views::MainGroup(), Id(kPrimaryViewIds[i]),
                                       CameraPtr{kPrimaryViewCameras[i]});
  }
}
VDK_GUEST_FUNCTION(kApplyPlayerCameras, ApplyPlayerCameras);

// Asks the renderer for each view's present camera instead of using the slot's camera word, as a
// primary view can have been given another one. With two players the order is primary 0, secondary
// 0, primary 1, secondary 1.
void ReapplyViewCameras() {
  vdk::guest::Enter(kReapplyViewCameras);
  const uint32_t count = views::ActivePlayerViews();
  for (uint32_t i = 0; i < count; ++i) {
    for (const uint32_t selector : {kPrimaryViewTable, kSecondaryViewTable}) {
      const int16_t id = views::ChosenView(i, selector).id;
      const uint32_t camera = views::CameraOfView(id);
      if (camera != 0) render::core::kApplyCameraToView(views::MainGroup(), id, CameraPtr{camera});
    }
  }
}
VDK_GUEST_FUNCTION(kReapplyViewCameras, ReapplyViewCameras);

void SetViewCameraValue(uint32_t slot_word, uint32_t selector, float zoom) {
  vdk::guest::Enter(kSetViewCameraValue);
  // Only the low byte counts: 0x102 means slot 2, while 0x105 gives 5 and is refused below.
  const uint32_t slot = slot_word & 0xFF;
  if (slot >= kViewSlotCount) return;
  const int16_t id = views::ChosenView(slot, selector).id;
  const uint32_t camera = views::CameraOfView(id);
  if (camera == 0) return;
  // The ratio belongs to the camera, but only the chosen view is recomputed here. Another view
  // using the same camera shows the change once the camera is applied to it too.
  render::core::kSetCameraLensRatio(CameraPtr{camera}, zoom);
  render::core::kApplyCameraToView(views::MainGroup(), id, CameraPtr{camera});
}
VDK_GUEST_FUNCTION(kSetViewCameraValue, SetViewCameraValue);

void SwapViewPair(uint32_t selector, uint8_t a, uint8_t b) {
  vdk::guest::Enter(kSwapViewPair);
  // This admits all five slots, active or not; SwapPlayerViews adds the tighter limit for players.
  if (a >= kViewSlotCount || b >= kViewSlotCount) return;
  SwapOneTable(selector, a, b);
}
VDK_GUEST_FUNCTION(kSwapViewPair, SwapViewPair);

namespace {

// The two views exchange their records; each is then computed with the camera it had.
void SwapOneTable(uint32_t selector, uint32_t a, uint32_t b) {
  const int16_t group = views::MainGroup();
  const int16_t id_a = views::ChosenView(a, selector).id;
  const int16_t id_b = views::ChosenView(b, selector).id;
  const uint32_t camera_a = views::CameraOfView(id_a);
  const uint32_t camera_b = views::CameraOfView(id_b);
  // Both cameras are looked up before anything is written, so a missing one leaves both views
  // untouched.
  if (camera_a == 0 || camera_b == 0) return;
  vdk::guest::StackLocal<vdk::be_u8[kViewRecordCopyBytes]> record_a;
  vdk::guest::StackLocal<vdk::be_u8[kViewRecordCopyBytes]> record_b;
  // Both records are saved before either view is set; otherwise the first write would destroy the
  // record the second view needs.
  render::core::kCopyRenderView(group, id_a, record_a.address());
  render::core::kCopyRenderView(group, id_b, record_b.address());
  render::core::kSetRenderView(group, id_a, record_b.address());
  // The record just set was computed for the other view's camera. If a had the left half and b the
  // right, a now has the right half but still shows camera_a.
  render::core::kApplyCameraToView(group, id_a, CameraPtr{camera_a});
  render::core::kSetRenderView(group, id_b, record_a.address());
  render::core::kApplyCameraToView(group, id_b, CameraPtr{camera_b});
}

}  // namespace

void SwapPlayerViews(uint8_t a, uint8_t b) {
  vdk::guest::Enter(kSwapPlayerViews);
  const uint32_t count = views::ActivePlayerViews();
  // With two active views, 0 and 1 are swapped, while 0 and 2 or 1 and 1 do nothing.
  if (a >= count || b >= count || a == b) return;
  // Each table is checked for cameras on its own, so one pair can be exchanged even when the other
  // is left alone.
  SwapViewPair(kSecondaryViewTable, a, b);
  SwapViewPair(kPrimaryViewTable, a, b);
}
VDK_GUEST_FUNCTION(kSwapPlayerViews, SwapPlayerViews);

// Slots 0 to 3 always; the primary views and slot 4 stay.
void ReleaseSecondaryViews() {
  vdk::guest::Enter(kReleaseSecondaryViewsEntries);
  for (uint32_t slot = 0; slot < kPlayerViewSlots; ++slot) {
    // The id and the slot's camera word stay in the state block. A later CreateViewSlot writes a
    // new id but reuses the camera, unless the word is cleared first as in CreateAllViewSlots.
    render::core::kDestroyRenderView(views::MainGroup(), Id(kSecondaryViewIds[slot]));
  }
}
VDK_GUEST_FUNCTION(kReleaseSecondaryViewsEntries, ReleaseSecondaryViews);

}  // namespace tavo::engine::game
