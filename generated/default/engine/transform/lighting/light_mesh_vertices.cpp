// The vertex lighting's entry: the lights of a mesh, filtered, each through its kind's routine.
#include <atomic>

#include "engine/transform/lighting/lighting_internal.h"

namespace tavo::engine::transform::lighting {

namespace {

// The light list's length within the slot table; a longer list is reported (once per length in
// a row) and lit up to the table's end.
int32_t SlottedLightCount(int32_t light_count) {
  if (light_count <= kLightSlotCount) return light_count;
  static std::atomic<int32_t> reported{0};
  if (reported.exchange(light_count, std::memory_order_relaxed) != light_count) {
    VDK_LOG_ERROR(detail::LightingLog(),
                  "{} lights for one mesh; only the first {} have light slots and are lit",
                  light_count, kLightSlotCount);
  }
  return kLightSlotCount;
}

}  // namespace

void LightMeshVertices(vdk::GuestPtr<vdk::be_ptr<Light>> lights, MeshPtr mesh, ColoursPtr colours,
                       uint32_t /*spare*/, ColoursPtr ambient, int32_t light_count,
                       ContextPtr context, uint32_t shadow_switch) {
  vdk::guest::Enter<"LightMeshVertices">();
  VertexColourAccumulator& sum = *ambient;
  sum.r = 0.0f;
  sum.g = 0.0f;
  sum.b = 0.0f;
  sum.a = 0.0f;
  if (light_count <= 0) return;
  const int32_t count = SlottedLightCount(light_count);
  for (int32_t i = 0; i < count; ++i) {
    const LightPtr light = lights[i];
    if (light->enabled == 0 || light->subtree_mark == 0 || render::context::kLightReachMask[i] == 0)
      continue;
    switch (light->kind) {
      case render::context::kLightDirectional:
        LightVerticesDirectional(light, mesh, colours, context, shadow_switch);
        break;
      case render::context::kLightPoint:
        LightVerticesPoint(light, mesh, colours, context, shadow_switch);
        break;
      case render::context::kLightSpot:
        if (IsLightInRangeOfObject(light, context) != 0)
          LightVerticesSpot(light, mesh, colours, context, shadow_switch);
        break;
      case render::context::kLightAmbient:
        LightVerticesAmbient(light, mesh, ambient, context);
        break;
      case render::context::kLightBox:
        LightVerticesBox(light, mesh, colours, context, shadow_switch);
        break;
      case render::context::kLightBeam:
        LightVerticesBeam(light, mesh, colours, context, shadow_switch);
        break;
      default:  // 0, 6, 8 and above: nothing
        break;
    }
  }
}

}  // namespace tavo::engine::transform::lighting
