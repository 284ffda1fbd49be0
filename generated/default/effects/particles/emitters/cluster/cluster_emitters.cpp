// The cluster, drop and burst emitters of ids 5, 52, 60 and 62, and the ground splash spawner.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/ppc/fpu.h>

#include "effects/particles/dispatch/dispatch_internal.h"
#include "effects/particles/emitters/cluster/cluster_emitters_api.h"
#include "effects/particles/particles_records.h"
#include "effects/particles/particles_tuning.h"
#include "effects/particles/pool/pool_api.h"
#include "effects/particles/random_draws.h"
#include "image_constants.h"

namespace tavo::effects::particles {

namespace {

namespace t = tuning;

// One point of the four-point cluster: its offsets from the (raised) position, its vector and
// its size.
struct ClusterPoint {
  // There is no x offset, since all four points share the caller's x. The table in
  // EmitFourPointCluster fills these fields by position, so reordering them means reordering its
  // rows.
  float dy, dz;
  float vx, vy, vz;
  float width, height;
};

}  // namespace

// The raise goes through a reference into the caller's vector, so a second call with the same
// vector starts another S12 away. A caller that needs the original height has to pass a copy.
void EmitFourPointCluster(uint32_t position, uint32_t, uint32_t handle, float scale) {
  vdk::guest::Enter<"EmitFourPointCluster">();
  Vector3& caller = VectorAt(position);
  caller.z = caller.z + t::Value(t::kS12);
  const float one = *image::kOne;
  const float e7 = t::Value(t::kE7);
  // The points lie alternately at plus and minus e7 in y. The dz in the last row only fills the
  // slot, as the loop does not read it for that point.
  const ClusterPoint points[4] = {
      {e7, t::Value(t::kS2), one, t::Value(t::kS6), t::Value(t::kS23), t::Value(t::kS2),
       t::Value(t::kS2)},
      {-e7, t::Value(t::kE4), t::Value(t::kE36), t::Value(t::kS21), t::Value(t::kS22), e7,
       t::Value(t::kS12)},
      {e7, -e7, e7, t::Value(t::kS20), t::Value(t::kS15), t::Value(t::kE26), t::Value(t::kE26)},
      {-e7, 0.0f, one, t::Value(t::kS19), t::Value(t::kS18), one, one},
  };
  for (int i = 0; i < 4; ++i) {
    // The size scale is a shared global, so it is stored before each write for that particle to
    // have its own. The previous value is not put back after the loop.
    const ClusterPoint& c = points[i];
    *kSpawnSizeScale = Draw(t::Value(t::kS17), t::Value(t::kE5));
    vdk::guest::StackLocal<Vector3> at;
    vdk::guest::StackLocal<Vector3> v;
    at->x = caller.x;
    at->y = caller.y + c.dy;
    // The fourth point sits at the raised height itself.
    at->z = i == 3 ? static_cast<float>(caller.z) : caller.z + c.dz;
    v->x = c.vx;
    v->y = c.vy;
    v->z = c.vz;
    kWriteParticle(0x1103, at.address(), v.address(), scale, c.width, c.height, handle);
  }
}

void EmitParamOffsetParticle(uint32_t position, uint32_t direction, uint32_t handle, float) {
  vdk::guest::Enter<"EmitParamOffsetParticle">();
  const Vector3& caller = VectorAt(position);
  const Vector3& d = VectorAt(direction);
  const Vector3& a = kEmitterParams->a;
  vdk::guest::StackLocal<Vector3> at;
  vdk::guest::StackLocal<Vector3> v;
  // Handles one component: the position offset is param * E26 + along * E22 + jitter, and the
  // velocity is param plus a jitter of its own. The position jitter is drawn before the velocity
  // jitter, and the calls go x, y, z; changing that order gives the random numbers to different
  // components.
  const auto axis = [](float origin, float along, float param, vdk::be_f32& out_at,
                       vdk::be_f32& out_v) {
    const float jitter = Draw(t::Value(t::kE10), -t::Value(t::kE22));
    const float offset = vdk::ppc::MultiplyAddSingle(
        param, t::Value(t::kE26), vdk::ppc::MultiplyAddSingle(along, t::Value(t::kE22), jitter));
    out_at = origin + offset;
    out_v = Draw(t::Value(t::kE25), -t::Value(t::kE9)) + param;
  };
  axis(caller.x, d.x, a.x, at->x, v->x);
  axis(caller.y, d.y, a.y, at->y, v->y);
  axis(caller.z, d.z, a.z, at->z, v->z);
  // One draw serves as both width and height, so the particle is as wide as it is high.
  const float size = Draw(t::Value(t::kS24), t::Value(t::kE25));
  kWriteParticle(0x90003, at.address(), v.address(), *image::kOne, size, size, handle);
}

void EmitFallingDrops(uint32_t position, uint32_t, uint32_t handle, float) {
  vdk::guest::Enter<"EmitFallingDrops">();
  // Leaves before the first Draw, so a call with the flag set takes nothing from the random
  // sequence.
  if (*kEffectStyleFlag != 0) return;
  vdk::guest::StackLocal<Vector3> at;
  *at = VectorAt(position);
  // All ten drops share the start point and differ only in velocity and size, drawn in the order
  // x, y, z, size.
  for (int i = 0; i < 10; ++i) {
    vdk::guest::StackLocal<Vector3> v;
    v->x = Draw(t::Value(t::kS4), -t::Value(t::kE24));
    v->y = Draw(t::Value(t::kS4), -t::Value(t::kE24));
    v->z = Draw(t::Value(t::kE22), t::Value(t::kE2));
    const float size = Draw(t::Value(t::kS25), t::Value(t::kS5));
    // The floor of each drop's splash is the height it starts from.
    kWriteParticle(0x21001, at.address(), v.address(), VectorAt(position).z, size, size, handle);
  }
}

void EmitHorizontalBurst(uint32_t position, uint32_t, uint32_t handle, float) {
  vdk::guest::Enter<"EmitHorizontalBurst">();
  vdk::guest::StackLocal<Vector3> at;
  *at = VectorAt(position);
  const float one = *image::kOne;
  // The style flag is read again for each particle, and both of its branches make one Draw, so a
  // particle takes four Draw calls whichever way the flag stands.
  for (int i = 0; i < 10; ++i) {
    vdk::guest::StackLocal<Vector3> v;
    v->x = Draw(t::Value(t::kE2), -one);
    v->y = Draw(t::Value(t::kE2), -one);
    // Fixed rather than drawn, which keeps the starting velocity horizontal.
    v->z = *image::kZero;
    const float size = Draw(t::Value(t::kS26), t::Value(t::kE21));
    const float param = *kEffectStyleFlag == 0 ? Draw(t::Value(t::kE2), one)
                                               : Draw(t::Value(t::kS2), t::Value(t::kE9));
    kWriteParticle(0x10003, at.address(), v.address(), param, size, size, handle);
  }
}

// Unlike the emitters, this takes no material handle and reads the shared splash material at each
// call.
void SpawnSplashAt(uint32_t point) {
  vdk::guest::Enter<"SpawnSplashAt">();
  // The point comes through a pointer of the game data: none is spawned for a stray address.
  if (!vdk::guest::Holds<Vector3>(point)) return;
  // The copy has to come after the Holds test, because VectorAt is used to read through the
  // address.
  vdk::guest::StackLocal<Vector3> at;
  *at = VectorAt(point);
  // The 0 stands where the emitters pass the address of a velocity vector; a splash supplies none.
  kWriteParticle(0x10006100, at.address(), 0, t::Value(t::kS11), t::Value(t::kE9), t::Value(t::kE9),
                 *kSplashMaterial);
}

}  // namespace tavo::effects::particles
