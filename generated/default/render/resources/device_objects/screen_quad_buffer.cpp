// The vertex buffer of a screen quad drawn as two strips: the quad's four vertices twice.
#include <vdk/guest/guest.h>
#include <vdkruntime/graphics/buffers.h>

#include "render/resources/device_objects_api.h"

namespace tavo::render::resources {

uint32_t CreateScreenQuadBuffer(const float (&quad)[4][kScreenQuadVertexFloats]) {
  namespace g = vdk::graphics;
  constexpr uint32_t kVertices = 8;
  const uint32_t buffer = g::CreateVertexBuffer(kVertices * kScreenQuadVertexFloats * 4, 0, 0);
  const vdk::GuestPtr<vdk::be_f32> floats(g::LockVertexBuffer(buffer, 0, 0, 0));
  if (floats) {
    for (uint32_t v = 0; v < kVertices; ++v) {
      for (uint32_t k = 0; k < kScreenQuadVertexFloats; ++k)
        floats[static_cast<int32_t>(v * kScreenQuadVertexFloats + k)] = quad[v % 4][k];
    }
  }
  g::UnlockVertexBuffer(buffer);
  return buffer;
}

}  // namespace tavo::render::resources
