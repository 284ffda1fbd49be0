// Cameras: creation with the defaults of their kind, copies, and the field accessors.
#include <cstring>

#include "engine/memory/memory_api.h"
#include "render/core/core_api.h"
#include "render/resources/point_transforms_api.h"

namespace tavo::render::core {

// The projection's depth value is near-relative: a new camera's near distance is its depth scale.
static_assert(kDefaultNear == resources::kProjectionDepthScale);

void CreateCamera(vdk::GuestPtr<vdk::be_ptr<Camera>> out, uint32_t kind) {
  vdk::guest::Enter(kCreateCamera);
  // The record comes zero-filled, and what is not set below stays zero: the transform (not an
  // identity), the per-view values, the two slots and the flag byte. A caller has to place the
  // camera with SetCameraTransform.
  const CameraPtr camera(engine::memory::kEngineAlloc(sizeof(Camera), 0));
  *out = camera;
  // The word at out is already written here, so a caller such as DuplicateCamera learns of a
  // failed allocation by reading 0 from it.
  if (camera.address() == 0) return;
  camera->kind = kind;
  if (kind == kCameraFlatA || kind == kCameraFlatB) {
    // ComputeViewProjection does not read the angles of a flat kind; equal nonzero values make the
    // ratio below 1.
    camera->fov_x = kCameraUnit;
    camera->fov_y = kCameraUnit;
  } else if (kind == kCameraPerspectiveA || kind == kCameraPerspective) {
    // Angles are in radians, since LensFor passes half of each straight to std::tan.
    camera->fov_x = kDefaultLensPerspective;
    camera->fov_y = kDefaultLensPerspective;
  }
  camera->near_distance = kDefaultNear;
  camera->far_distance = kDefaultFar;
  // 1 for the known kinds; 0 / 0, not a number, for any other.
  camera->lens_ratio = static_cast<float>(camera->fov_y) / static_cast<float>(camera->fov_x);
}
VDK_GUEST_FUNCTION(kCreateCamera, CreateCamera);

void CopyCamera(CameraPtr destination, CameraPtr source) {
  vdk::guest::Enter<"CopyCamera">();
  std::memmove(&*destination, &*source, sizeof(Camera));
}

CameraPtr DuplicateCamera(CameraPtr source) {
  vdk::guest::Enter<"DuplicateCamera">();
  vdk::guest::StackLocal<vdk::be_ptr<Camera>> cell;
  // The defaults written here are all overwritten by the copy; source is read before any check, so
  // it must not be null.
  CreateCamera(cell.ptr(), source->kind);
  const CameraPtr copy = *cell;
  if (copy.address() != 0) CopyCamera(copy, source);
  return copy;
}

void GetCameraTransform(CameraPtr camera, TransformPtr out) {
  vdk::guest::Enter(kGetCameraTransform);
  std::memmove(&*out, &camera->transform, sizeof(engine::transform::Transform));
}
VDK_GUEST_FUNCTION(kGetCameraTransform, GetCameraTransform);

void SetCameraTransform(CameraPtr camera, TransformPtr transform) {
  vdk::guest::Enter(kSetCameraTransform);
  std::memmove(&camera->transform, &*transform, sizeof(engine::transform::Transform));
}
VDK_GUEST_FUNCTION(kSetCameraTransform, SetCameraTransform);

// Only the lens fields change. The scales, divisors and planes keep their old values until
// ApplyCameraToView runs again; SetRenderViewCamera with the camera already in the cell returns
// early and does not refresh them.
void SetCameraLens(CameraPtr camera, float fov_x, float ratio) {
  vdk::guest::Enter(kSetCameraLens);
  camera->fov_x = fov_x;
  camera->lens_ratio = ratio;
  camera->fov_y = fov_x * ratio;
}
VDK_GUEST_FUNCTION(kSetCameraLens, SetCameraLens);

void GetCameraLens(CameraPtr camera, vdk::GuestPtr<vdk::be_f32> out_fov_x,
                   vdk::GuestPtr<vdk::be_f32> out_ratio) {
  vdk::guest::Enter<"GetCameraLens">();
  *out_fov_x = camera->fov_x;
  *out_ratio = camera->lens_ratio;
}

void SetCameraLensRatio(CameraPtr camera, float ratio) {
  vdk::guest::Enter(kSetCameraLensRatio);
  camera->lens_ratio = ratio;
  // Works from the stored fov_x, so set that first: with fov_x 1.2, a ratio of 0.5 gives fov_y
  // 0.6.
  camera->fov_y = static_cast<float>(camera->fov_x) * ratio;
}
VDK_GUEST_FUNCTION(kSetCameraLensRatio, SetCameraLensRatio);

void SetCameraDepthRange(CameraPtr camera, float /*near_distance*/, float far_distance) {
  vdk::guest::Enter(kSetCameraDepthRange);
  // This also undoes a near distance that FitNearPlaneToQuad has raised.
  camera->near_distance = kDefaultNear;
  // An exact comparison: 0 and -0 select 5000, while a negative or NaN distance is stored as
  // given.
  if (far_distance == static_cast<float>(*kCameraZero)) {
    camera->far_distance = kFallbackFar;
  } else {
    camera->far_distance = far_distance;
  }
}
VDK_GUEST_FUNCTION(kSetCameraDepthRange, SetCameraDepthRange);

uint8_t GetCameraByteSlot(CameraPtr camera) {
  vdk::guest::Enter<"GetCameraByteSlot">();
  return camera->byte_slot;
}

void SetCameraByteSlot(CameraPtr camera, uint32_t value) {
  vdk::guest::Enter<"SetCameraByteSlot">();
  // Higher bits are dropped: 0x1FF is stored as 0xFF.
  camera->byte_slot = static_cast<uint8_t>(value);
}

float GetCameraFloatSlot(CameraPtr camera) {
  vdk::guest::Enter<"GetCameraFloatSlot">();
  return camera->float_slot;
}

void SetCameraFloatSlot(CameraPtr camera, float value) {
  vdk::guest::Enter<"SetCameraFloatSlot">();
  camera->float_slot = value;
}

// Gives 0 for a new camera until SetCameraFlagByte or CopyCamera changes the byte.
uint8_t GetCameraFlagByte(CameraPtr camera) {
  vdk::guest::Enter<"GetCameraFlagByte">();
  return camera->flag_byte;
}

void SetCameraFlagByte(CameraPtr camera, uint8_t value) {
  vdk::guest::Enter(kSetCameraFlagByte);
  camera->flag_byte = value;
}
VDK_GUEST_FUNCTION(kSetCameraFlagByte, SetCameraFlagByte);

}  // namespace tavo::render::core
