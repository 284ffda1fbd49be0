// The scene wave field: its start-up, the per-frame advance of its phases, the saved copy scripts
// keep, and the three evaluations the mesh processing reads (a displaced point, a wave normal and
// the vertex colours).
#include <cmath>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdk/ppc/fpu.h>

#include "image_constants.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/scene_waves/scene_wave_internal.h"
#include "render/geometry/scene_waves/scene_wave_records.h"

namespace tavo::render::geometry {
namespace {

using vdk::ppc::Fmadd;

// Entries of the render context's vertex colour array (four floats each; the ambient sum follows).
constexpr uint32_t kVertexColourEntries = 10000;
static_assert(sizeof(core::RenderContext::vertex_colours) == 16 * kVertexColourEntries);

template <typename Field, size_t N>
void CopyMembers(Field (&to)[N], const Field (&from)[N]) {
  for (size_t k = 0; k < N; ++k) to[k] = from[k];
}

// Three floats at a guest address.
struct Point {
  float x, y, z;
};

Point ReadPoint(uint32_t address) {
  const vdk::GuestPtr<vdk::be_f32> p(address);
  return {p[0], p[1], p[2]};
}

void WritePoint(uint32_t address, float x, float y, float z) {
  const vdk::GuestPtr<vdk::be_f32> p(address);
  p[0] = x;
  p[1] = y;
  p[2] = z;
}

}  // namespace

// The table is built once per run; the offset, amplitude, phases, frequencies, scalar, rates and
// flags are reset at every call (renderer start-up, level loads and unloads).
void InitSceneBlendTables() {
  vdk::guest::Enter(kInitSceneBlendTables);
  SceneWaveState& state = *kSceneWaveState;
  state.index_offset =
      static_cast<float>(std::pow(kWavePowBase, kWavePowExponent) * kWavePowFactor);
  if (state.table_built == 0) {
    for (uint32_t i = 0; i < kWaveTableEntries; ++i) {
      const double angle = static_cast<double>(static_cast<float>(i)) * kWaveTableStep;
      kWaveTable[i] = static_cast<float>(std::cos(angle)) * kWaveTableScale;
    }
  }
  kWaveAmplitude[0] = *image::kOne;
  kWaveAmplitude[1] = *image::kZero;
  kWaveAmplitude[2] = *image::kZero;
  for (uint32_t k = 0; k < 3; ++k) {
    state.phase_a[k] = *image::kZero;
    state.phase_b[k] = *image::kZero;
    kWaveFrequency[k] = *image::kOne;
  }
  state.scalar = kSceneWaveScalarDefault;
  for (uint32_t k = 0; k < 3; ++k) {
    kWaveRateA[k] = k == 0 ? 1 : 0;
    kWaveRateB[k] = k == 0 ? 1 : 0;
  }
  *kSceneFlagB = 0;
  *kSceneFlagA = 0;
  state.table_built = 1;
}
VDK_GUEST_FUNCTION(kInitSceneBlendTables, InitSceneBlendTables);

// Also AdvanceRenderAnimation and BlendScenePhase. The phases are never wrapped: every index is
// masked to the table.
void AdvanceWavePhases(int32_t step) {
  vdk::guest::Enter(kAdvanceWavePhases);
  SceneWaveState& state = *kSceneWaveState;
  const float dt = static_cast<float>(step) * kWaveTimeScale;
  for (uint32_t k = 0; k < 3; ++k) {
    state.phase_a[k] = Fmadd(static_cast<float>(int32_t{kWaveRateA[k]}), dt, state.phase_a[k]);
    state.phase_b[k] = Fmadd(static_cast<float>(int32_t{kWaveRateB[k]}), dt, state.phase_b[k]);
  }
}
VDK_GUEST_FUNCTION(kAdvanceWavePhases, AdvanceWavePhases);

// Also GetSceneFlagABit.
uint8_t IsSceneFlagASet() {
  vdk::guest::Enter(kGetSceneFlagABit);
  return *kSceneFlagA & 1;
}
VDK_GUEST_FUNCTION(kGetSceneFlagABit, IsSceneFlagASet);

// Also SceneBlendGroupCopyA.
void SaveSceneBlendState() {
  vdk::guest::Enter(kSceneBlendGroupCopyA);
  const SceneWaveState& state = *kSceneWaveState;
  SavedSceneWaveState& saved = *kSavedSceneWaveState;
  for (uint32_t k = 0; k < 3; ++k) {
    saved.amplitude[k] = kWaveAmplitude[k];
    saved.rate_b[k] = kWaveRateB[k];
    saved.rate_a[k] = kWaveRateA[k];
  }
  saved.scalar = state.scalar;
  CopyMembers(saved.triple, state.triple);
  CopyMembers(saved.phase_b, state.phase_b);
  CopyMembers(saved.phase_a, state.phase_a);
  saved.flag_b = *kSceneFlagB;
  saved.flag_a = *kSceneFlagA;
}
VDK_GUEST_FUNCTION(kSceneBlendGroupCopyA, SaveSceneBlendState);

// Also SceneBlendGroupCopyB. A restore before any save copies whatever the saved copy holds.
void RestoreSceneBlendState() {
  vdk::guest::Enter(kSceneBlendGroupCopyB);
  SceneWaveState& state = *kSceneWaveState;
  const SavedSceneWaveState& saved = *kSavedSceneWaveState;
  for (uint32_t k = 0; k < 3; ++k) {
    kWaveAmplitude[k] = saved.amplitude[k];
    kWaveRateB[k] = saved.rate_b[k];
    kWaveRateA[k] = saved.rate_a[k];
  }
  state.scalar = saved.scalar;
  CopyMembers(state.triple, saved.triple);
  CopyMembers(state.phase_b, saved.phase_b);
  CopyMembers(state.phase_a, saved.phase_a);
  *kSceneFlagB = saved.flag_b;
  *kSceneFlagA = saved.flag_a;
}
VDK_GUEST_FUNCTION(kSceneBlendGroupCopyB, RestoreSceneBlendState);

// Each output axis moves by the wave running along the other two axes; the point is read whole
// before out is written (the two may be one).
void DisplaceWavePoint(uint32_t out, uint32_t point) {
  vdk::guest::Enter<"DisplaceWavePoint">();
  const SceneWaveState& state = *kSceneWaveState;
  const Point p = ReadPoint(point);
  const float offset = wave::SelectedIndexOffset();
  const float fw = kWaveFrequency[3];
  const float sx = kWaveFrequency[0] * p.x;
  const float sy = kWaveFrequency[1] * p.y;
  const float sz = kWaveFrequency[2] * p.z;
  const float ux = (((sy + sz) + state.phase_a[0]) + offset) * fw;
  const float uy = (((sx + sz) + state.phase_a[1]) + offset) * fw;
  const float uz = (((sy + sx) + state.phase_a[2]) + offset) * fw;
  WritePoint(out, Fmadd(kWaveAmplitude[0], wave::Table(wave::TruncationIndex(ux)), p.x),
             Fmadd(kWaveAmplitude[1], wave::Table(wave::TruncationIndex(uy)), p.y),
             Fmadd(kWaveAmplitude[2], wave::Table(wave::TruncationIndex(uz)), p.z));
}

// The sum of each axis fuses its first product with the second one rounded; a zero-length sum
// divides unchecked (infinities or NaNs).
void ComputeWaveNormal(uint32_t point, uint32_t /*unused*/, uint32_t normal) {
  vdk::guest::Enter<"ComputeWaveNormal">();
  const SceneWaveState& state = *kSceneWaveState;
  const Point p = ReadPoint(point);
  const float offset = wave::SelectedIndexOffset();
  const float fx = kWaveFrequency[0];
  const float fy = kWaveFrequency[1];
  const float fz = kWaveFrequency[2];
  const float t1 = wave::Table(
      wave::BitIndex((Fmadd(fz, p.z, fy * p.y) + state.phase_a[0]) + offset));
  const float t2 = wave::Table(
      wave::BitIndex((Fmadd(fx, p.x, fz * p.z) + state.phase_a[1]) + offset));
  const float t3 = wave::Table(
      wave::BitIndex((Fmadd(fx, p.x, fy * p.y) + state.phase_a[2]) + offset));
  const float length = std::sqrt(((t1 * t1) + (t2 * t2)) + (t3 * t3));
  const float inverse = *image::kOne / length;
  WritePoint(normal, -(t1 * inverse), -(t2 * inverse), t3 * inverse);
}

// Entry first + k of the render context's vertex colours takes the wave colour of vertex k of the
// current mesh's position array; the fourth component is kept. Entries past the array's
// kVertexColourEntries are not written.
void ComputeWaveVertexColours(uint32_t first, uint32_t end) {
  vdk::guest::Enter<"ComputeWaveVertexColours">();
  const vdk::GuestPtr<core::RenderContext> context = *core::kRenderContextPointer;
  if (context.address() == 0) return;
  const uint32_t last = end < kVertexColourEntries ? end : kVertexColourEntries;
  if (first >= last) return;
  const uint32_t mesh = context->scene;
  if (mesh == 0) return;
  const vdk::GuestPtr<vdk::be_f32> vertices(uint32_t{vdk::guest::At<vdk::be_u32>(mesh)});
  const SceneWaveState& state = *kSceneWaveState;
  const uint32_t colours =
      context.address() + static_cast<uint32_t>(offsetof(core::RenderContext, vertex_colours));
  for (uint32_t k = 0; first + k < last; ++k) {
    const vdk::GuestPtr<vdk::be_f32> v = vertices + 3 * k;
    const float s = ((((v[0] + v[1]) + v[2]) + state.index_offset) + state.phase_b[0]) *
                    state.colour_frequency;
    const float t = wave::Table(wave::BitIndex(s));
    const vdk::GuestPtr<vdk::be_f32> colour(colours + 16 * (first + k));
    for (uint32_t c = 0; c < 3; ++c)
      colour[c] = Fmadd(state.colour_amplitude[c], t, state.colour_base[c]);
  }
}

}  // namespace tavo::render::geometry
