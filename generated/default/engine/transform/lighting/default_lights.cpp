// The game's two built-in lights: an ambient light and a directional light, set up from two
// colours and a direction and pushed on the active-light stack.
#include "engine/transform/lighting/lighting_internal.h"
#include "engine/transform/transform_api.h"
#include "render/context/context_api.h"

namespace tavo::engine::transform::lighting {

namespace {

// The fields both built-in lights share: the kind, an identity transform, enabled and active, the
// colour (raw copies of the three given floats, then 0.0), no shadows and list flag 2.
void SetUpBuiltInLight(LightPtr light, uint16_t kind, const Vector3& colour) {
  Light& l = *light;
  l.kind = kind;
  SetTransformIdentity(light.Field(&Light::transform));
  l.enabled = 1;
  l.colour[0] = colour.x;
  l.colour[1] = colour.y;
  l.colour[2] = colour.z;
  l.colour[3] = 0.0f;
  l.extra_word_a = 0;
  l.subtree_mark = 1;
  l.ignore_normals = 0;
  l.casts_shadows = 0;
  render::context::SetLightFlagByte(light, 2);
}

// stack[depth] = light, depth + 1, unless the stack is full (a depth outside 0 to 49 pushes
// nothing).
void PushUnlessFull(LightPtr light) {
  const int32_t depth = *render::context::kActiveLightDepth;
  if (static_cast<uint32_t>(depth) >= render::context::kActiveLightSlots) return;
  render::context::kActiveLightStack[depth] = light;
  *render::context::kActiveLightDepth = depth + 1;
}

}  // namespace

void InstallDefaultLights(uint32_t /*spare*/, vdk::GuestPtr<Vector3> ambient_colour,
                          vdk::GuestPtr<Vector3> direction,
                          vdk::GuestPtr<Vector3> directional_colour) {
  vdk::guest::Enter<"InstallDefaultLights">();
  SetUpBuiltInLight(kDefaultAmbientLight, render::context::kLightAmbient, *ambient_colour);
  PushUnlessFull(kDefaultAmbientLight);

  const LightPtr directional = kDefaultDirectionalLight;
  SetUpBuiltInLight(directional, render::context::kLightDirectional, *directional_colour);
  // The direction goes into the Z axis row; the kind word stays identity, so kind-aware readers
  // of the axis still see (0, 0, 1).
  Matrix4& m = directional->transform.matrix;
  m.m[MatrixIndex(2, 0)] = direction->x;
  m.m[MatrixIndex(2, 1)] = direction->y;
  m.m[MatrixIndex(2, 2)] = direction->z;
  PushUnlessFull(directional);
}

void PushNodeLights(uint32_t /*view*/, vdk::GuestPtr<Vector3> first,
                    vdk::GuestPtr<Vector3> direction, vdk::GuestPtr<Vector3> second) {
  vdk::guest::Enter(kPushNodeLights);
  SetUpBuiltInLight(kNodeLightA, render::context::kLightAmbient, *first);
  PushUnlessFull(kNodeLightA);
  SetUpBuiltInLight(kNodeLightB, render::context::kLightAmbient, *second);
  Matrix4& m = kNodeLightB->transform.matrix;
  m.m[MatrixIndex(2, 0)] = direction->x;
  m.m[MatrixIndex(2, 1)] = direction->y;
  m.m[MatrixIndex(2, 2)] = direction->z;
  PushUnlessFull(kNodeLightB);
}
VDK_GUEST_FUNCTION(kPushNodeLights, PushNodeLights);

}  // namespace tavo::engine::transform::lighting
