// The morph mesh's drawing: the active-target mask from the instance's weights, the target
// streams, and the own-declaration draw with the morph shader pair.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/recording.h>

#include "resource/mesh/mesh_api.h"
#include "resource/mesh/drawing/mesh_drawing_records.h"
#include "resource/mesh/morph_mesh/morph_mesh_api.h"

namespace tavo::resource::mesh {

namespace {

namespace g = vdk::graphics;
using vdk::guest::AddressOf;
using vdk::guest::At;

constexpr uint32_t kMaskBits = 32;

void BindStream(uint32_t stream, uint32_t buffer, uint32_t stride) {
  g::SetStreamSource(*kMeshDevice, stream, buffer, 0, stride, 1u << stream);
}

}  // namespace

void SetMorphMask(uint32_t mesh, uint32_t weights, uint32_t count) {
  vdk::guest::Enter<"SetMorphMask">();
  const float zero = *tavo::image::kZero;
  uint32_t mask = 0;
  // Weights from the 32nd on set no bit; they are not read.
  const uint32_t n = count < kMaskBits ? count : kMaskBits;
  for (uint32_t i = 0; i < n; ++i) {
    if (!(At<vdk::be_f32>(weights + 4 * i) == zero)) mask |= 1u << i;
  }
  At<MorphMesh>(mesh).active_mask = mask;
}

void BindMorphStreams(uint32_t mesh, uint32_t targets) {
  vdk::guest::Enter<"BindMorphStreams">();
  const MorphMesh& m = At<MorphMesh>(mesh);
  const uint32_t stride = m.target_stride;
  // Streams past the device's last are never bound, whatever the stream count says.
  for (uint32_t s = 1; s <= *kMorphStreamCount && s < g::kStreamCount; ++s)
    BindStream(s, targets != 0 ? uint32_t{*kDefaultMorphStream} : 0, stride);
  if (targets == 0) return;
  const uint32_t mask = m.active_mask;
  const uint32_t count =
      m.target_count < kMorphTargetLimit ? uint32_t{m.target_count} : kMorphTargetLimit;
  uint32_t s = 1;
  for (uint32_t i = 0; i < count && s < g::kStreamCount; ++i) {
    if ((mask & (1u << i)) == 0) continue;
    BindStream(s, At<vdk::be_u32>(targets + 4 * i), stride);
    ++s;
  }
}

void DrawMorphMesh(uint32_t mesh, uint32_t block, uint32_t extra) {
  vdk::guest::Enter<"DrawMorphMesh">();
  MorphMesh& m = At<MorphMesh>(mesh);
  vdk::be_u32 (&shaders)[2] = m.level15.override_shaders;
  const uint32_t saved[2] = {shaders[0], shaders[1]};
  shaders[0] = m.morph_shaders[0];
  shaders[1] = m.morph_shaders[1];
  BindMorphStreams(mesh, AddressOf(&m.target_buffers[0]));
  DrawMeshWithDeclaration(mesh, block, extra);
  BindMorphStreams(mesh, 0);
  shaders[0] = saved[0];
  shaders[1] = saved[1];
}

}  // namespace tavo::resource::mesh
