// Id 20, SegmentQuadBehaviour (also StreakBehaviour): a flat textured band along the segment from
// a start point to an end point and, unless the spawn's float is 0.0, a second band of the same
// half-length centred on the start point and aimed from the previous segment's start point at this
// end point, so that consecutive segments join up. All geometry is set up once.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "effects/behaviours/base/base_api.h"
#include "effects/behaviours/sprites/sprites_api.h"
#include "effects/behaviours/vectors/vectors_api.h"
#include "effects/particles/particles_records.h"
#include "image_constants.h"
#include "render/passes/passes_api.h"

namespace tavo::effects::behaviours {
namespace {

vdk::GuestPtr<SegmentQuadBehaviour> Quad(uint32_t object) {
  return vdk::GuestPtr<SegmentQuadBehaviour>{object};
}

float Length(float x, float y, float z) {
  const float squared = x * x + y * y + z * z;
  return static_cast<float>(vdk::ppc::SquareRoot(squared));
}

// to = (x, y, z), scaled to unit length unless its length is 0.0; answers the length.
float StoreDirection(Vector3& to, float x, float y, float z) {
  const float length = Length(x, y, z);
  if (length != *image::kZero) {
    const float inverse = *image::kOne / length;
    x = x * inverse;
    y = y * inverse;
    z = z * inverse;
  }
  to.x = x;
  to.y = y;
  to.z = z;
  return length;
}

}  // namespace

uint32_t ConstructSegmentQuad(uint32_t object) {
  vdk::guest::Enter(kConstructSegmentQuad);
  return StoreTable(object, kSegmentQuadVtable);
}
VDK_GUEST_FUNCTION(kConstructSegmentQuad, ConstructSegmentQuad);

uint32_t StopSegmentQuad(uint32_t object) {
  vdk::guest::Enter(kStopSegmentQuad);
  Quad(object)->base.finished = 1;
  return object;
}
VDK_GUEST_FUNCTION(kStopSegmentQuad, StopSegmentQuad);

uint32_t DestroySegmentQuad(uint32_t object) {
  vdk::guest::Enter(kDestroySegmentQuad);
  return StoreTable(object, kEffectBehaviourVtable);
}
VDK_GUEST_FUNCTION(kDestroySegmentQuad, DestroySegmentQuad);

// position = the start point P0, second = the end point P1, value = the second band's switch.
void InitSegmentQuad(uint32_t object, uint32_t position, uint32_t second, uint32_t material,
                     float value) {
  vdk::guest::Enter(kInitSegmentQuad);
  const GuestVector p0 = ReadVectorOrZero(position);
  const GuestVector p1 = ReadVectorOrZero(second);
  kInitEffectBehaviour(object, position, material);
  const auto self = Quad(object);
  const float zero = *image::kZero;
  const float half = *image::kHalf;

  // The first band: along P1 - P0, its side axis perpendicular in the horizontal plane.
  const float length =
      StoreDirection(self->long_a, p1.x - p0.x, p1.y - p0.y, p1.z - p0.z);
  self->side_a.y = self->long_a.x;
  self->side_a.z = zero;
  self->side_a.x = -self->long_a.y;
  const float half_length = half * length;
  self->half_length_a = half_length;
  self->half_length_b = half_length;
  self->midpoint.x = (p0.x + p1.x) * half;
  self->midpoint.y = (p0.y + p1.y) * half;
  self->midpoint.z = (p0.z + p1.z) * half;

  // The second band: from the previous segment's start point to P1.
  const auto previous = kPreviousSegmentStart;
  if (value != zero) {
    StoreDirection(self->long_b, p1.x - previous->x, p1.y - previous->y, p1.z - previous->z);
    self->side_b.x = -self->long_b.z;
    self->side_b.y = zero;
    self->side_b.z = self->long_b.x;
  }
  previous->x = p0.x;
  previous->y = p0.y;
  previous->z = p0.z;

  self->second_switch = value;
  const float width = *image::kImageFloat5D9C;
  if (*particles::kSpawnOverrideFlag != 0) {
    float scale = particles::kSpawnOverrideParams->scalar;
    if (scale == zero) scale = *image::kOne;
    self->width = scale * width;
  } else {
    self->width = width;
  }
}
VDK_GUEST_FUNCTION(kInitSegmentQuad, InitSegmentQuad);

void DrawSegmentQuads(uint32_t object, uint32_t view) {
  vdk::guest::Enter(kDrawSegmentQuads);
  const auto self = Quad(object);
  render::passes::kSetRenderAlpha(*image::kColourByteScale);
  const uint32_t material = self->base.material;
  const float width = self->width;
  render::passes::kDrawMaterialOrientedQuad(
      self.Field(&SegmentQuadBehaviour::midpoint).address(), material, width, self->half_length_a,
      view, 0, self.Field(&SegmentQuadBehaviour::side_a).address(),
      self.Field(&SegmentQuadBehaviour::long_a).address());
  if (self->second_switch != *image::kZero) {
    render::passes::kDrawMaterialOrientedQuad(
        PositionAddress(object), material, width, self->half_length_b, view, 0,
        self.Field(&SegmentQuadBehaviour::side_b).address(),
        self.Field(&SegmentQuadBehaviour::long_b).address());
  }
}
VDK_GUEST_FUNCTION(kDrawSegmentQuads, DrawSegmentQuads);

}  // namespace tavo::effects::behaviours
