// The shadow depth pass on the renderer's one shadow map, for the render-parameter driver.
#include <vdk/guest/guest.h>

#include "render/core/device/device_records.h"
#include "render/resources/device_objects_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

vdk::GuestPtr<render::resources::CascadedShadowMap> ShadowMapInstance() {
  return vdk::GuestPtr<render::resources::CascadedShadowMap>(
      render::core::kFrameSurfaceGlobals->aux_render_target);
}

}  // namespace

void BeginShadowDepthPassOnInstance() {
  vdk::guest::Enter<"BeginShadowDepthPassOnInstance">();
  render::resources::BeginShadowDepthPass(ShadowMapInstance());
}

void EndShadowDepthPassOnInstance() {
  vdk::guest::Enter<"EndShadowDepthPassOnInstance">();
  render::resources::EndShadowDepthPass(ShadowMapInstance());
}

}  // namespace tavo::resource::mesh
