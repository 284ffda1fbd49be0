// FocusQuadBehaviour (id 33; also the oriented quad): construction, start, finish and the draw
// that faces the camera, rolls and turns toward the focus position.
#include <cmath>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/math.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/base/plumbing_api.h"
#include "effects/behaviours/focus_quad/focus_quad_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/vectors/vectors_api.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "image_constants.h"
#include "motion/animation/maths/rotation_math_api.h"
#include "render/core/core_api.h"
#include "render/core/views/view_records.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

using Quad = vdk::GuestPtr<FocusQuadBehaviour>;
using engine::transform::Transform;

// The vector a request names; no vector (address 0, or one naming no guest memory) reads as zero.
Vector3 RequestVector(uint32_t address) {
  Vector3 out;
  StoreVector(out, ReadVectorOrZero(address));
  return out;
}

// The locals the draw hands to the routines it calls.
struct DrawLocals {
  // CameraPosition fills the first two transforms. The draw builds basis from the three vectors
  // and then rotates it in place, so after that the vectors no longer describe the quad's axes.
  Transform camera;
  Transform inverse;
  Transform basis;
  Vector3 toward;  // u
  Vector3 side;    // s
  Vector3 third;   // t
};

// The camera's position: the translation of the inverse of its transform. False when there is no
// view or it names no camera.
bool CameraPosition(uint32_t view, DrawLocals& locals, GuestVector& out) {
  const vdk::GuestPtr<render::core::Camera> camera{ViewCameraOf(view)};
  if (camera.address() == 0) return false;
  const vdk::GuestPtr<Transform> camera_transform{vdk::guest::AddressOf(&locals.camera)};
  const vdk::GuestPtr<Transform> inverse{vdk::guest::AddressOf(&locals.inverse)};
  render::core::kGetCameraTransform(camera, camera_transform);
  engine::transform::kInvertTransform(inverse, camera_transform);
  const auto& row = locals.inverse.matrix.m;
  // Elements 12 to 14 are the fourth row of the matrix, with four floats to a row; the draw relies
  // on the same layout when it takes its axes from elements 0 to 2 and 4 to 6.
  out = {row[12], row[13], row[14]};
  return true;
}

}  // namespace

uint32_t ConstructFocusQuad(uint32_t object) {
  vdk::guest::Enter(kConstructFocusQuad);
  const Quad quad{object};
  quad->base.vptr = kFocusQuadVtable;
  // The roll needs a value here because InitFocusQuad writes it only while the spawn override is
  // set. A re-start in place skips this constructor, so without an override it keeps the roll of
  // the previous run.
  quad->roll = *image::kImageFloatFC54;
  return object;
}
VDK_GUEST_FUNCTION(kConstructFocusQuad, ConstructFocusQuad);

// Only marks the quad; the block and its other fields stay as they are until the object is
// destroyed.
uint32_t FinishFocusQuad(uint32_t object) {
  vdk::guest::Enter(kFinishFocusQuad);
  Quad{object}->base.finished = 1;
  return object;
}
VDK_GUEST_FUNCTION(kFinishFocusQuad, FinishFocusQuad);

uint32_t DestroyFocusQuad(uint32_t object) {
  vdk::guest::Enter(kDestroyFocusQuad);
  Quad{object}->base.vptr = kEffectBehaviourVtable;
  return object;
}
VDK_GUEST_FUNCTION(kDestroyFocusQuad, DestroyFocusQuad);

// Runs on a new object and on one started again in place, so it rewrites each field the draw
// reads, except the roll, which may carry over, and the corners, which the draw computes itself.
void InitFocusQuad(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                   float value) {
  vdk::guest::Enter(kInitFocusQuad);
  const Quad quad{object};
  quad->base.finished = 0;
  quad->base.position = RequestVector(position);
  quad->base.scale = *image::kOne;
  quad->base.material = material;
  quad->base.start_time = *particles::kEffectTime;
  // DrawFocusQuad hands this field to kReadFocusPosition before it reads it, so the request's
  // vector is only a first value.
  quad->target = RequestVector(second);
  // Measured from the centre: a value of 2 gives a quad 4 units on each side.
  quad->half_size = value;
  if (*particles::kSpawnOverrideFlag != 0) {
    quad->roll = *image::kAngleArgumentScale * particles::kSpawnOverrideParams->scalar;
  }
}
VDK_GUEST_FUNCTION(kInitFocusQuad, InitFocusQuad);

// There is no timing here: the first update after a start already sets the byte, and another start
// clears it again.
void UpdateFocusQuad(uint32_t object) {
  vdk::guest::Enter(kUpdateFocusQuad);
  Quad{object}->base.finished = 1;
}
VDK_GUEST_FUNCTION(kUpdateFocusQuad, UpdateFocusQuad);

// Builds a frame whose third axis points at the camera, rolls it, turns it about the vertical by
// the angle between the camera's and the focus's directions, and spans the four corners from its
// first two axes. The corners are rebuilt in the object on every draw that finds a camera.
void DrawFocusQuad(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawFocusQuad);
  const Quad quad{object};
  vdk::guest::StackLocal<DrawLocals> locals;
  GuestVector camera;
  // Leaves before the focus is read and before the render state is touched, so a view without a
  // camera changes nothing in the quad.
  if (!CameraPosition(view, *locals, camera)) return;
  particles::kReadFocusPosition(vdk::guest::AddressOf(&quad->target));

  const float zero = *image::kZero;
  const float one = *image::kOne;
  const GuestVector p = LoadVector(quad->base.position);
  const GuestVector f = LoadVector(quad->target);
  const GuestVector h{camera.x - p.x, camera.y - p.y, camera.z - p.z};
  const float length = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
  const float inverse_length = one / length;
  StoreVector(locals->toward, {h.x * inverse_length, h.y * inverse_length, h.z * inverse_length});
  particles::kBuildDirectionBasis(vdk::guest::AddressOf(&locals->toward),
                                  vdk::guest::AddressOf(&locals->side),
                                  vdk::guest::AddressOf(&locals->third));
  // Turning round two of the three axes is a half turn about toward: the quad still faces the
  // camera and the frame keeps its handedness, which negating a single axis would flip.
  for (Vector3* v : {&locals->side, &locals->third}) {
    v->x = -static_cast<float>(v->x);
    v->y = -static_cast<float>(v->y);
    v->z = -static_cast<float>(v->z);
  }
  const vdk::GuestPtr<Transform> basis{vdk::guest::AddressOf(&locals->basis)};
  // No position vector is given: the basis serves for directions only, and the corners add the
  // quad's position themselves.
  engine::transform::kSetTransformFromAxes(
      basis, kFocusQuadTransformKind, vdk::GuestPtr<Vector3>{vdk::guest::AddressOf(&locals->side)},
      vdk::GuestPtr<Vector3>{vdk::guest::AddressOf(&locals->third)},
      vdk::GuestPtr<Vector3>{vdk::guest::AddressOf(&locals->toward)}, vdk::GuestPtr<Vector3>{0});
  // The roll comes before the turn about the vertical; the two rotations do not commute, so
  // swapping them would give another orientation.
  motion::animation::kApplyAxisRotationA(basis.address(),
                                         *image::kImageFloat5DC8 - quad->roll);

  // The turn about the vertical, only when both directions have a horizontal extent.
  const GuestVector d{f.x - p.x, f.y - p.y, f.z - p.z};
  // Horizontal means x and y, with z as the vertical. A camera or focus straight above or below
  // the quad gives a zero here, and the cosine would divide by it.
  const float h_squared = h.x * h.x + h.y * h.y;
  const float d_squared = d.x * d.x + d.y * d.y;
  if (!(h_squared == zero) && !(d_squared == zero)) {
    // The cosine of the angle between the two horizontal directions: h (3, 4) and d (4, 3) give 24
    // / (5 * 5) = 0.96.
    const float c = (h.x * d.x + h.y * d.y) / (std::sqrt(h_squared) * std::sqrt(d_squared));
    float angle;
    // Rounding can carry c slightly past the range Acos accepts, so values at or beyond either
    // bound get a fixed angle instead. The comparison is written negated so that a c that is not a
    // number also ends up with zero.
    if (!(c < *image::kImageFloatFC5C)) {
      angle = zero;
    } else if (!(c > *image::kImageFloatFC58)) {
      angle = *image::kHalfAnglePeriod;
    } else {
      angle = static_cast<float>(vdk::crt::Acos(c));
    }
    // Acos gives no direction of turn; the sign of the cross product supplies it. For h (1, 0) and
    // d (0, 1) the product is 1, so the quarter turn becomes negative here and is passed on as
    // positive by the negation in the call.
    if (h.x * d.y - h.y * d.x > zero) angle = -angle;
    motion::animation::kApplyAxisRotationB(basis.address(), -angle);
  }

  const float half = quad->half_size;
  const auto& m = locals->basis.matrix.m;
  const GuestVector a{half * m[0], half * m[1], half * m[2]};
  const GuestVector b{half * m[4], half * m[5], half * m[6]};
  // The corners go round the edge, so neighbours in the array share a side. With p at the origin,
  // half 2 and unrotated axes they are (-2, 2), (2, 2), (2, -2) and (-2, -2).
  StoreVector(quad->corners[0], {(p.x - a.x) + b.x, (p.y - a.y) + b.y, (p.z - a.z) + b.z});
  StoreVector(quad->corners[1], {(p.x + a.x) + b.x, (p.y + a.y) + b.y, (p.z + a.z) + b.z});
  StoreVector(quad->corners[2], {(p.x + a.x) - b.x, (p.y + a.y) - b.y, (p.z + a.z) - b.z});
  StoreVector(quad->corners[3], {(p.x - a.x) - b.x, (p.y - a.y) - b.y, (p.z - a.z) - b.z});

  render::passes::kSetRenderAlpha(*image::kColourByteScale);
  // Must stay paired with the restore after the quad; a return added between them would leave the
  // depth test suspended for later draws.
  render::passes::kSuspendDepthTest();
  render::passes::kAddMaterialQuad(
      view, vdk::guest::AddressOf(&quad->corners[0]), vdk::guest::AddressOf(&quad->corners[1]),
      vdk::guest::AddressOf(&quad->corners[2]), vdk::guest::AddressOf(&quad->corners[3]), zero,
      one, one, zero, quad->base.material);
  render::passes::kRestoreDepthTest();
}
VDK_GUEST_FUNCTION(kDrawFocusQuad, DrawFocusQuad);

}  // namespace tavo::effects::behaviours
