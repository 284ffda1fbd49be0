// The light component's frame step: the renderer light placed at the object's offset, turned
// with the object, oriented by three angles, spun about one axis and pulsed between two ranges;
// with the light-debug flag, the end of its direction marker moved along.

#include <bit>

#include <vdk/ppc/fpu.h>

#include "engine/objects/objects_api.h"
#include "engine/objects/objects_internal.h"
#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "motion/animation/animation_api.h"
#include "render/context/context_api.h"
#include "render/spatial/spatial_api.h"

namespace tavo::engine::objects {

// Moves a node's renderer light once per call, working from the node's global transform and the
// fields of its light component. UpdateLightComponent first finds the world position from the
// turned offset, then builds the orientation, and puts the position back after the rotations. Spin
// and pulse keep their progress between calls in the component, except the current range, which is
// read through GetLightOuterRange. The finished transform goes to the renderer last, followed by
// the marker's end when the debug flag is set.
uint8_t IsLightOn(LightPtr light);
float GetLightOuterRange(LightPtr light);

namespace {

using transform::Transform;
using transform::Vector3;
using TransformRef = vdk::GuestPtr<Transform>;
namespace rotation = motion::animation;

// Receives the three axes in one guest stack block, so that each can be passed by its field
// address.
struct AxisRows {
  Vector3 x;
  Vector3 y;
  Vector3 z;
};

// The pointer aliases the transform: writes through it change the matrix, and indices 1 to 3 reach
// the rest of the row.
vdk::be_f32* Translation(Transform& t) {
  return &t.matrix.m[transform::MatrixIndex(3, 0)];
}

// Kind 1 (identity) becomes 2 (translation only); the translation row and its fourth column set.
void PlaceAt(Transform& t, float x, float y, float z) {
  if (t.kind == transform::kKindIdentity) t.kind = transform::kKindTranslation;
  vdk::be_f32* row = Translation(t);
  row[0] = x;
  row[1] = y;
  row[2] = z;
  row[3] = *image::kOne;
}

}  // namespace

// The size of the turn is fixed by an image constant; the node's local transform decides only its
// sign, through the y part of its x axis.
float GetLightOffsetTurn(NodePtr node) {
  vdk::guest::Enter(kGetLightOffsetTurn);
  vdk::guest::StackLocal<AxisRows> axes;
  transform::GetTransformAxes(node->local, axes.ptr().Field(&AxisRows::x),
                              axes.ptr().Field(&AxisRows::y), axes.ptr().Field(&AxisRows::z));
  const float turn = *image::kImageFloat5DC8;
  if (!(axes->x.y < *image::kZero)) return turn;  // a NaN counts as not below
  // Flipping the top bit negates the float without arithmetic: 1.5, or 0x3FC00000, becomes
  // 0xBFC00000, which is -1.5.
  return std::bit_cast<float>(std::bit_cast<uint32_t>(turn) ^ 0x80000000u);
}
VDK_GUEST_FUNCTION(kGetLightOffsetTurn, GetLightOffsetTurn);

void UpdateLightComponent(NodePtr node) {
  vdk::guest::Enter(kUpdateLightComponent);
  const LightPtr light(ComponentOf(NodeObject(node), kKindLight));
  if (light.address() == 0) return;
  if (IsLightOn(light) == 0) return;  // an unlit light keeps its spin and pulse
  const float zero = *image::kZero;
  const float turn = GetLightOffsetTurn(node);

  vdk::guest::StackLocal<Transform> offset;  // B
  vdk::guest::StackLocal<Transform> placed;  // C
  vdk::guest::StackLocal<Transform> marker;  // D
  *placed = *TransformRef(node->global);
  transform::SetTransformIdentity(offset.ptr());
  PlaceAt(*offset, light->offset.x, light->offset.y, light->offset.z);
  rotation::kApplyAxisRotationB(offset.address(), turn);
  const Vector3& world =
      *vdk::GuestPtr<Vector3>(vdk::guest::AddressOf(Translation(*TransformRef(node->global))));
  // Read only after the rotation above, so the turned offset, not the raw field, is added to the
  // node's world position.
  const vdk::be_f32* shift = Translation(*offset);
  const float px = world.x + float{shift[0]};
  const float py = world.y + float{shift[1]};
  const float pz = world.z + float{shift[2]};

  const float a = light->angles.x;
  const float b = light->angles.y;
  const float c = light->angles.z;
  const vdk::GuestPtr<vdk::be_f32> scratch = kLightAngleScratch;
  scratch[0] = a;
  scratch[1] = b;
  scratch[2] = c;
  rotation::kApplyAxisRotationB(placed.address(), c);
  rotation::kApplyAxisRotationA(placed.address(), a);
  if (b != zero) rotation::kApplyAxisRotationC(placed.address(), b);
  // Written after the three rotations so that the light ends at exactly the computed point,
  // whatever they did to the translation row.
  PlaceAt(*placed, px, py, pz);

  // Read once and kept, because the marker transform is filled only under this flag and the later
  // uses must take the same branch.
  const bool debug = *kLightDebugFlag != 0;
  if (debug) {
    transform::SetTransformIdentity(marker.ptr());
    PlaceAt(*marker, *image::kMinusOne, zero, zero);  // the marker's length along X
    rotation::kApplyAxisRotationA(marker.address(), a);
    rotation::kApplyAxisRotationC(marker.address(), b);
    rotation::kApplyAxisRotationB(marker.address(), c);
  }

  if (light->spin_enabled != 0) {
    scratch[1] = light->spin_angle;
    rotation::kApplyAxisRotationB(placed.address(), scratch[1]);
    if (debug) rotation::kApplyAxisRotationB(marker.address(), scratch[1]);
    PlaceAt(*placed, px, py, pz);  // the spin turns the light, it does not move it
    // The advance follows the rotation: with angle 10 and speed 2, this call turns by 10 and
    // stores 12 for the next one.
    scratch[1] = scratch[1] + light->spin_speed;
    // Passing the period restarts at zero, and the excess is dropped instead of carried over.
    if (scratch[1] > *image::kAnglePeriod) scratch[1] = zero;
    light->spin_angle = scratch[1];
  }

  if (light->pulse_enabled != 0) {
    float step = light->pulse_step;
    float value = GetLightOuterRange(light) + step;
    *kLastPulseStep = step;
    if (value > light->pulse_max || value < zero) {
      step = -step;
      *kLastPulseStep = step;
      // Twice the reversed step undoes the overshoot and goes one step back. With range 9.5, step
      // 1, maximum 10 and kTwo as 2, value is 10.5, step becomes -1 and value ends at 8.5.
      value = static_cast<float>(vdk::ppc::MultiplyAddSingle(step, *image::kTwo, value));
    }
    light->pulse_step = step;
    scratch[0] = value;
    render::context::kSetLightRange(light->light, zero, value);
  }

  render::context::kSetLightTransform(light->light, placed.address());

  if (debug) {
    vdk::guest::StackLocal<Vector3> end;
    const vdk::be_f32* tip = Translation(*marker);
    // The tip is relative to the marker's start, so the component's offset is added to reach the
    // coordinates BuildLightLineMesh uses for its vertices.
    end->x = float{tip[0]} + light->offset.x;
    end->y = float{tip[1]} + light->offset.y;
    end->z = float{tip[2]} + light->offset.z;
    render::spatial::kSetMeshVertex(render::spatial::MeshPtr(light->marker_mesh), end.ptr(), 1);
  }
}
VDK_GUEST_FUNCTION(kUpdateLightComponent, UpdateLightComponent);

}  // namespace tavo::engine::objects
