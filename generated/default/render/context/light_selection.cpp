// The active-light stack of the scene walks, its reach mask, and the per-instance light selection
// that fills an instance's light list from the stacked lights.
#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdk/ppc/memory.h>

#include "engine/transform/transform_api.h"
#include "engine/transform/transform_axes_api.h"
#include "render/context/context_api.h"
#include "render/core/core_records.h"
#include "render/spatial/spatial_records.h"

namespace tavo::render::context {

namespace {

using engine::transform::Vector3;

// Signed, so that comparisons with the signed depth and count stay signed; an unsigned bound would
// turn a negative depth into a huge one.
constexpr int32_t kSlots = static_cast<int32_t>(kActiveLightSlots);
constexpr uint32_t kFullAmbient = 0xFFFFFFFF;

// Follows the context pointer on every call, so a reference kept across a change of that pointer
// would still name the former context.
core::RenderContext& Context() {
  return *core::kRenderContextPointer->get();
}
vdk::GuestPtr<vdk::be_f32> AmbientAccumulator() {
  return vdk::GuestPtr<vdk::be_f32>(vdk::guest::AddressOf(&Context().ambient_accumulator));
}

// A point as host floats.
struct Point {
  float x, y, z;
};
// Elements 12 to 14 of the matrix are its translation.
[[gnu::always_inline]] inline Point PositionOf(const Light& light) {
  const auto& m = light.transform.matrix.m;
  return {m[12], m[13], m[14]};
}
[[gnu::always_inline]] inline Point Load(const Vector3& v) {
  return {v.x, v.y, v.z};
}

// Each fused step rounds once, so the order x, y, z fixes the last bits of the result; regrouping
// could flip a light lying exactly at its range. Differences of 1, 2 and 2 give 1, then 5, then 9.
[[gnu::always_inline]] inline float SquaredDistance(const Point& a, const Point& b) {
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return vdk::ppc::Fmadd(dz, dz, vdk::ppc::Fmadd(dy, dy, dx * dx));
}

// The instance sphere of the render context, as the two ranged-light tests read it.
struct Sphere {
  Point centre;
  float radius;
};
// Reads what SelectInstanceLights last stored, so it is of use only after the centre and radius
// are set for the instance at hand.
Sphere InstanceSphere() {
  const core::RenderContext& c = Context();
  return {Load(c.instance_centre), c.instance_radius};
}
[[gnu::always_inline]] inline float Distance(const Light& light, const Point& centre) {
  return static_cast<float>(vdk::ppc::SquareRootSingle(SquaredDistance(PositionOf(light), centre)));
}
// Touching counts as reached, and so does a NaN distance because the comparison is negated. With
// distance 10, radius 3 and outer range 7, 10 - 3 > 7 is false and the light reaches. A radius of
// zero skips the test and accepts the light.
[[gnu::always_inline]] inline bool Reaches(const Light& light, const Sphere& s, float zero) {
  return s.radius == zero || !(Distance(light, s.centre) - s.radius > light.outer_range);
}
// Touching does not count here: the same distance 10, radius 3 and range 7 give 10 < 10, which is
// false. A NaN distance fails too. The two tests also round differently, so they can't be merged.
[[gnu::always_inline]] inline bool ReachesStrictly(const Light& light, const Sphere& s, float zero) {
  return s.radius == zero || Distance(light, s.centre) < light.outer_range + s.radius;
}

// Adds the light's colour to the four components as its channel mode says.
[[gnu::always_inline]] inline void Accumulate(const Light& light, float acc[4]) {
  // Mode 0 adds everything, 1 the fourth component alone, 2 the first three alone; another mode
  // leaves acc unchanged.
  const uint8_t mode = light.channel_mode;
  if (mode == 0 || mode == 1) acc[3] = acc[3] + light.colour[3];
  if (mode == 0 || mode == 2)
    for (uint32_t i = 0; i < 3; ++i)
      acc[i] = acc[i] + light.colour[i];
}

// Limits the component to one before scaling, so summed lights that exceed full brightness
// saturate instead of wrapping in the byte. The fraction is cut off, not rounded.
uint32_t ColourByte(float component) {
  const float one = *image::kOne;
  const float v = component < one ? component : one;
  const float scaled = v * *image::kColourByteScale;
  return static_cast<uint32_t>(vdk::ppc::ConvertToInt32TowardZero(scaled)) & 0xFF;
}

}  // namespace

// Covers every slot whatever the current depth, so lights pushed later meet the value as well.
void FillLightSlotBytes(uint8_t value) {
  vdk::guest::Enter(kFillLightSlotBytes);
  for (uint32_t i = 0; i < kActiveLightSlots; ++i)
    kLightReachMask[i] = value;
}
VDK_GUEST_FUNCTION(kFillLightSlotBytes, FillLightSlotBytes);

// An index outside the mask is ignored; a negative one passed in becomes a large unsigned value
// and is ignored too.
void SetLightSlotByte(uint32_t index, uint8_t value) {
  vdk::guest::Enter(kSetLightSlotByte);
  if (index < kActiveLightSlots) kLightReachMask[index] = value;
}
VDK_GUEST_FUNCTION(kSetLightSlotByte, SetLightSlotByte);

// A slot beyond the mask reads 0, the value that makes SelectInstanceLights skip a light.
uint8_t GetLightSlotByte(uint32_t slot) {
  vdk::guest::Enter<"GetLightSlotByte">();
  return slot < kActiveLightSlots ? kLightReachMask[slot].get() : 0;
}

// Compares squares and so needs no root. Reach 5 and radius 2 give 49, so a squared distance of 48
// reaches and 49 does not. Kinds without a range here return 1 for any sphere.
uint32_t LightReachesSphere(uint32_t light, uint32_t point, float radius) {
  vdk::guest::Enter(kLightReachesSphere);
  const Light& l = *LightPtr(light);
  float reach;
  switch (l.kind) {
    case kLightPoint:
    case kLightSpot:
    case kLightBeam:
      reach = l.outer_range;
      break;
    case kLightBox:
      reach = l.box_range;
      break;
    default:
      return 1;
  }
  const float span = reach + radius;
  return span * span > SquaredDistance(PositionOf(l), Load(*vdk::GuestPtr<Vector3>(point))) ? 1 : 0;
}
VDK_GUEST_FUNCTION(kLightReachesSphere, LightReachesSphere);

void PushActiveLight(uint32_t, uint32_t light) {
  vdk::guest::Enter(kPushActiveLight);
  const int32_t depth = *kActiveLightDepth;
  // A full stack refuses the push and changes nothing: its caller sees the depth unchanged and
  // pops only what it pushed, so the lights of the nodes above stay.
  if (depth >= kSlots || depth < 0) return;
  kActiveLightStack[depth] = LightPtr(light);
  *kActiveLightDepth = depth + 1;
}
VDK_GUEST_FUNCTION(kPushActiveLight, PushActiveLight);

// The subtraction is done in 64 bits so that no n can overflow it, then the depth is held within 0
// and the slot count: popping 5 from a depth of 3 leaves 0.
void PopActiveLights(uint32_t, int32_t n) {
  vdk::guest::Enter(kPopActiveLights);
  const int64_t depth = static_cast<int64_t>(*kActiveLightDepth) - n;
  *kActiveLightDepth = depth < 0 ? 0 : depth > kSlots ? kSlots : static_cast<int32_t>(depth);
}
VDK_GUEST_FUNCTION(kPopActiveLights, PopActiveLights);

// Only the depth is reset; the slots keep their old pointers until a push overwrites them.
void ClearActiveLights() {
  vdk::guest::Enter(kClearActiveLights);
  *kActiveLightDepth = 0;
}
VDK_GUEST_FUNCTION(kClearActiveLights, ClearActiveLights);

// Writes into the light records themselves, not the stack, so the mark outlasts a pop.
// SelectInstanceLights skips a light whose mark is 0.
void SetActiveLightsObjectByte(uint8_t value) {
  vdk::guest::Enter(kSetActiveLightsObjectByte);
  const int32_t depth = *kActiveLightDepth;
  for (int32_t i = 0; i < depth && i < kSlots; ++i)
    kActiveLightStack[i].get()->subtree_mark = value;
}
VDK_GUEST_FUNCTION(kSetActiveLightsObjectByte, SetActiveLightsObjectByte);

// The test SelectInstanceLights applies to point and beam lights, here without a look at the
// light's kind, enabled byte or mark.
uint32_t LightReachesInstance(LightPtr light) {
  vdk::guest::Enter<"LightReachesInstance">();
  return Reaches(*light, InstanceSphere(), *image::kZero) ? 1 : 0;
}

// The counterpart used for spot lights.
uint32_t LightReachesInstanceStrict(LightPtr light) {
  vdk::guest::Enter<"LightReachesInstanceStrict">();
  return ReachesStrictly(*light, InstanceSphere(), *image::kZero) ? 1 : 0;
}

void AccumulateAmbientLight(LightPtr light, vdk::GuestPtr<vdk::be_f32> accumulator) {
  vdk::guest::Enter<"AccumulateAmbientLight">();
  float acc[4];
  for (uint32_t i = 0; i < 4; ++i)
    acc[i] = accumulator[i];
  Accumulate(*light, acc);
  for (uint32_t i = 0; i < 4; ++i)
    accumulator[i] = acc[i];
}

// Sets all four components to zero, whereas SelectInstanceLights starts its own sum with the
// fourth at one.
void ResetAmbientAccumulator() {
  vdk::guest::Enter<"ResetAmbientAccumulator">();
  const float zero = *image::kZero;
  for (uint32_t i = 0; i < 4; ++i)
    AmbientAccumulator()[i] = zero;
}

// Works in a fixed order: instance sphere, light list, loop over the lights, ambient. Entry i of
// list is gated by byte i of the reach mask, so the list must be in the order the mask was filled
// for.
void SelectInstanceLights(vdk::GuestPtr<vdk::be_ptr<Light>> list, uint32_t mesh, int32_t count) {
  vdk::guest::Enter<"SelectInstanceLights">();
  const vdk::GuestPtr<core::RenderContext> context = core::kRenderContextPointer->get();
  const vdk::GuestPtr<spatial::DynamicMesh> m(mesh);
  const auto transform = context->object_transform.get();
  if (transform.address() == 0) {
    // Without a scene transform the mesh's own sphere is the instance's.
    context->instance_centre = m->sphereCenter;
    context->instance_radius = m->sphereRadius;
  } else {
    // The radius grows by the transform's largest scale, so the sphere still encloses a mesh
    // stretched unevenly: radius 2 with scale 3 becomes 6.
    engine::transform::kTransformPoint(context.Field(&core::RenderContext::instance_centre),
                                       transform, m.Field(&spatial::DynamicMesh::sphereCenter));
    context->instance_radius =
        m->sphereRadius * engine::transform::kGetTransformMaxScale(transform);
  }
  context->draw_flags = 0;
  const float zero = *image::kZero;
  float acc[4] = {zero, zero, zero, *image::kOne};
  kOpenInstanceLightList();

  // The tests of the loop read the sphere and the accumulator from locals: nothing in the loop
  // writes the render context. The light list is looked up once, and guest memory's base read
  // once for the stack's slots, the lights and the reach mask.
  const Sphere sphere = InstanceSphere();
  InstanceLightList* const selected = CurrentInstanceLightList();
  // Without a current list the selected lights are dropped, but the ambient sum is still gathered.
  const auto add = [selected](uint32_t light) {
    if (selected != nullptr) AppendInstanceLight(*selected, light);
  };
  uint8_t* const base = vdk::guest::Base();
  const vdk::be_u8* const reach =
      reinterpret_cast<const vdk::be_u8*>(vdk::mem::Host(base, kLightReachMask.address()));
  bool saw_ambient = false;
  // The reach mask has a byte per stack slot: a longer list reads no further.
  const int32_t n = count < kSlots ? count : kSlots;
  for (int32_t i = 0; i < n; ++i) {
    const uint32_t slot = (list + i).address();
    const uint32_t light = *reinterpret_cast<const vdk::be_u32*>(vdk::mem::Host(base, slot));
    const Light& l = *reinterpret_cast<const Light*>(vdk::mem::Host(base, light));
    // Any one of the three bytes being 0 drops the light, ambient lights included.
    if (l.enabled == 0 || l.subtree_mark == 0 || reach[i] == 0) continue;
    switch (l.kind) {
      case kLightDirectional:
        add(light);
        break;
      case kLightPoint:
      case kLightBeam:
        if (Reaches(l, sphere, zero)) add(light);
        break;
      case kLightSpot:
        if (ReachesStrictly(l, sphere, zero)) add(light);
        break;
      case kLightAmbient:
        saw_ambient = true;
        Accumulate(l, acc);
        break;
      // Kinds without a case, kLightBox among them, are neither listed nor added to the ambient
      // sum.
      default:
        break;
    }
  }
  // Stored even when no ambient light was seen, so the context then holds 0, 0, 0, 1 and nothing
  // from the previous instance.
  const vdk::GuestPtr<vdk::be_f32> accumulator = AmbientAccumulator();
  for (uint32_t i = 0; i < 4; ++i)
    accumulator[i] = acc[i];

  // The override wins over any gathered ambient. With neither, SetInstanceAmbient is not called at
  // all.
  if (*kAmbientOverrideFlag != 0) {
    SetInstanceAmbient(kFullAmbient);
  } else if (saw_ambient) {
    // Packs alpha, red, green, blue from the top byte down with alpha fixed at 0xFF: bytes 0x10,
    // 0x20 and 0x30 give 0xFF102030. The summed fourth component goes only to the accumulator.
    SetInstanceAmbient(0xFF000000u | ColourByte(acc[0]) << 16 | ColourByte(acc[1]) << 8 |
                       ColourByte(acc[2]));
  }
}

}  // namespace tavo::render::context
