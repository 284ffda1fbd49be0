// Scene noise: three routines that move a point by table entries picked from its other
// coordinates (weighted by the wave frequencies), the wave phase A and the index offset (the noise
// bias), scaled by the wave amplitude (the scene vector).
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "render/geometry/geometry_api.h"
#include "render/geometry/scene_waves/scene_wave_internal.h"
#include "render/geometry/scene_waves/scene_wave_records.h"

namespace tavo::render::geometry {
namespace {

using vdk::ppc::Fmadd;

float Weight(uint32_t k) {
  return kWaveFrequency[k];
}
float Phase(uint32_t k) {
  return kSceneWaveState->phase_a[k];
}
float Amplitude(uint32_t k) {
  return kWaveAmplitude[k];
}

}  // namespace

// The index of each axis is the bit index of its sum; the point is read whole first.
void AddTableNoiseToVector(uint32_t vector) {
  vdk::guest::Enter(kAddTableNoiseToVector);
  const vdk::GuestPtr<vdk::be_f32> v(vector);
  const float x = v[0];
  const float y = v[1];
  const float z = v[2];
  const float bias = wave::SelectedIndexOffset();
  const float xs = x * Weight(0);
  const float ys = y * Weight(1);
  const float zs = z * Weight(2);
  const float ex = bias + ((ys + zs) + Phase(0));
  const float ey = ((xs + zs) + Phase(1)) + bias;
  const float ez = ((xs + ys) + Phase(2)) + bias;
  v[0] = Fmadd(wave::Table(wave::BitIndex(ex)), Amplitude(0), x);
  v[1] = Fmadd(wave::Table(wave::BitIndex(ey)), Amplitude(1), y);
  v[2] = Fmadd(wave::Table(wave::BitIndex(ez)), Amplitude(2), z);
}
VDK_GUEST_FUNCTION(kAddTableNoiseToVector, AddTableNoiseToVector);

// out2 takes -T[ix], -T[iy] and +T[iz], each stored as it is computed; every step reads the input
// again (so a later step sees what an overlapping out2 just took), and out is stored last.
void DisplaceByNoiseTable(uint32_t out, uint32_t in, uint32_t out2) {
  vdk::guest::Enter<"DisplaceByNoiseTable">();
  const vdk::GuestPtr<vdk::be_f32> p(in);
  const vdk::GuestPtr<vdk::be_f32> side(out2);
  const float bias = wave::SelectedIndexOffset();

  const float x1 = p[0];
  const float tx = wave::Table(wave::TruncationIndex(
      kNoiseIndexScaleA * ((Fmadd(Weight(2), p[2], p[1] * Weight(1)) + Phase(0)) + bias)));
  side[0] = -tx;
  const float moved_x = Fmadd(Amplitude(0), tx, x1);

  const float y2 = p[1];
  const float ty = wave::Table(wave::TruncationIndex(
      kNoiseIndexScaleA * ((Fmadd(p[0], Weight(0), p[2] * Weight(2)) + Phase(1)) + bias)));
  side[1] = -ty;
  const float moved_y = Fmadd(Amplitude(1), ty, y2);

  const float z3 = p[2];
  const float tz = wave::Table(wave::TruncationIndex(
      kNoiseIndexScaleA * ((Fmadd(p[0], Weight(0), p[1] * Weight(1)) + Phase(2)) + bias)));
  side[2] = tz;
  const float moved_z = Fmadd(Amplitude(2), tz, z3);

  const vdk::GuestPtr<vdk::be_f32> o(out);
  o[0] = moved_x;
  o[1] = moved_y;
  o[2] = moved_z;
}

// All of in is read before out is written, in the order z, x, y.
void DisplaceByNoiseTableWeighted(uint32_t out, uint32_t in, float weight) {
  vdk::guest::Enter<"DisplaceByNoiseTableWeighted">();
  const vdk::GuestPtr<vdk::be_f32> p(in);
  const float x = p[0];
  const float y = p[1];
  const float z = p[2];
  const float bias = wave::SelectedIndexOffset();
  const float xs = x * Weight(0);
  const float ys = y * Weight(1);
  const float zs = z * Weight(2);
  const float tx =
      wave::Table(wave::TruncationIndex(kNoiseIndexScaleB * (((ys + zs) + Phase(0)) + bias)));
  const float ty =
      wave::Table(wave::TruncationIndex(kNoiseIndexScaleB * (((xs + zs) + Phase(1)) + bias)));
  const float tz =
      wave::Table(wave::TruncationIndex(kNoiseIndexScaleB * (((xs + ys) + Phase(2)) + bias)));
  const vdk::GuestPtr<vdk::be_f32> o(out);
  o[2] = Fmadd(tz * Amplitude(2), weight, z);
  o[0] = Fmadd(tx * Amplitude(0), weight, x);
  o[1] = Fmadd(ty * Amplitude(1), weight, y);
}

}  // namespace tavo::render::geometry
