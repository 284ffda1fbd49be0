// The jagged beam: a chain of seven camera-facing segments between two points whose inner joints
// move at random in x and y on every draw, a random branch from each inner joint, and a random
// alpha per draw, written into the sprite batch and drawn at once.
#include <cmath>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>
#include <vdkruntime/crt/random.h>

#include "engine/transform/transform_records.h"
#include "render/context/context_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/sprites/sprite_batch_internal.h"

namespace tavo::render::geometry {

namespace {

using engine::transform::Transform;
using engine::transform::Vector3;

struct Point {
  float x, y, z;
};

Point Read(uint32_t address) {
  const Vector3& v = vdk::guest::At<Vector3>(address);
  return {v.x, v.y, v.z};
}

float Length(float x, float y, float z) {
  return std::sqrt(vdk::ppc::MultiplyAddSingle(z, z, vdk::ppc::MultiplyAddSingle(y, y, x * x)));
}

float RandScale() {
  return *kEffectRandScale;
}

// rand() times the range, then times the rand scale (the joints' jitter).
float RandOverRange(float range) {
  return static_cast<float>(vdk::crt::Rand()) * range * RandScale();
}

// rand() times the rand scale, then times the range (the branch offsets).
float RandFractionOf(float range) {
  return static_cast<float>(vdk::crt::Rand()) * RandScale() * range;
}

// Writes the quad a - s, a + s, b + s, b - s with the texture corners (0, 0), (1, 0), (1, 1),
// (0, 1) and the colours of its a and b ends; nothing when the buffer is full.
void AppendSegment(SpriteQuadWriter& writer, const Point& a, const Point& b, const Point& s,
                   uint32_t colour_a, uint32_t colour_b) {
  SpriteQuad* quad = writer.Next();
  if (quad == nullptr) return;  // the buffer is full
  const float one = *image::kOne;
  const float zero = *image::kZero;
  const struct {
    const Point& p;
    float side, u, v;
    uint32_t colour;
  } corners[kQuadVertices] = {{a, -1.0f, zero, zero, colour_a},
                              {a, 1.0f, one, zero, colour_a},
                              {b, 1.0f, one, one, colour_b},
                              {b, -1.0f, zero, one, colour_b}};
  for (uint32_t i = 0; i < kQuadVertices; ++i) {
    SpriteVertex& v = quad->corner[i];
    const auto& c = corners[i];
    v.x = c.side > 0 ? c.p.x + s.x : c.p.x - s.x;
    v.y = c.side > 0 ? c.p.y + s.y : c.p.y - s.y;
    v.z = c.side > 0 ? c.p.z + s.z : c.p.z - s.z;
    v.colour = c.colour;
    v.u = c.u;
    v.v = c.v;
  }
}

// Uploads the identity world matrix, makes the material current with its states, and opens the
// slot's buffer (made when missing); false when there is no buffer to write into.
bool OpenBeamBatch(uint32_t material) {
  vdk::guest::StackLocal<engine::transform::Matrix4> world;
  WriteWorldIdentity(world.ptr());
  context::kUploadMatrixTimesView(*core::kRenderDevice, 0, world.address());
  (*core::kRenderContextPointer)->draw_material = material;
  kApplyImmediateMaterialStates();
  EnsureSpriteBuffers(/*renew_material=*/false);
  EnsureSpriteBatchMaterial();
  if (CurrentSpriteBuffer() == 0) {
    SetSpriteWritePointer(0);
    return false;
  }
  LockSpriteBuffer();
  return true;
}

}  // namespace

void DrawJaggedBeam(uint32_t view, uint32_t end, uint32_t start, uint32_t material,
                    float half_width) {
  vdk::guest::Enter(kDrawJaggedBeam);
  if (!OpenBeamBatch(material)) return;
  const Point from = Read(start);
  const Point to = Read(end);
  const Point d = {to.x - from.x, to.y - from.y, to.z - from.z};
  const float length = Length(d.x, d.y, d.z);
  const Point step = {d.x * kBeamStepFraction, d.y * kBeamStepFraction, d.z * kBeamStepFraction};
  const float amp = length * kBeamJitterFraction;

  vdk::guest::StackLocal<Transform> inverse;
  PrepareSpriteCamera(inverse.address(), view);

  const float alpha = RandOverRange(kBeamAlphaScale);
  const float tip_alpha = alpha * kBeamBranchAlphaFactor;
  (*core::kRenderContextPointer)->render_alpha = kBeamRenderAlphaFactor * alpha;
  const uint32_t colour = WhiteWithAlpha(alpha);
  const uint32_t tip_colour = WhiteWithAlpha(tip_alpha);
  const float hi = amp * kBeamBranchHighFraction;
  const float lo = amp * kBeamBranchLowFraction;
  const float one = *image::kOne;

  vdk::guest::StackLocal<Vector3> unit;
  Point prev = from;
  Point base = from;
  {
    SpriteQuadWriter writer;
    for (uint32_t i = 0; i < kBeamSegments; ++i) {
      const bool inner = i + 1 != kBeamSegments;
      base = {base.x + step.x, base.y + step.y, base.z + step.z};
      Point next = base;
      if (inner) {
        next.x = next.x + (RandOverRange(amp + amp) - amp);
        next.y = next.y + (RandOverRange(amp + amp) - amp);
      }
      const Point dir = {next.x - prev.x, next.y - prev.y, next.z - prev.z};
      const float scale = one / Length(dir.x, dir.y, dir.z);
      unit->x = dir.x * scale;
      unit->y = dir.y * scale;
      unit->z = dir.z * scale;
      kComputeNormalizedAxes(inverse.address(), unit.address(), half_width, one);
      const Vector3& side = *kSpriteAxisRight;
      const Point s = {side.x, side.y, side.z};
      AppendSegment(writer, prev, next, s, colour, colour);
      if (inner) {
        Point tip;
        tip.x = next.x + lo + RandFractionOf(hi - lo);
        tip.y = next.y + lo + RandFractionOf(hi - lo);
        tip.z = next.z + lo + RandFractionOf(-amp - lo);
        AppendSegment(writer, next, tip, s, colour, tip_colour);
      }
      prev = next;
    }
  }
  FlushSpriteBatch();
}
VDK_GUEST_FUNCTION(kDrawJaggedBeam, DrawJaggedBeam);

}  // namespace tavo::render::geometry
