// The state a queued draw item recorded, put back before the list passes draw it.
#include <vdk/guest/guest.h>

#include "engine/scene/scene_drawing_records.h"
#include "render/context/draw_item_state_api.h"
#include "render/geometry/geometry_api.h"
#include "render/parameters/parameters_api.h"

namespace tavo::render::context {

void SetUpDrawItem(vdk::GuestPtr<DrawListItem> item, vdk::GuestPtr<DrawList> list,
                   vdk::GuestPtr<core::RenderContext> context) {
  vdk::guest::Enter<"SetUpDrawItem">();
  // Items that share a light list keep its flags. On a change they are cleared first, because the
  // committed and count-recorded bits describe the list being replaced.
  if (item->lights != list->light_list) {
    list->light_list_flags = 0;
    list->light_list = item->lights;
  }
  context->scene = item->mesh;
  *engine::scene::kDrawItemNodeTag = item->node;
  // Zero means the node has no material override, so no frame is selected.
  const uint32_t material = item->node_material;
  if (material != 0) {
    geometry::kSelectMaterialFrame(material, item->node_material_frame);
    geometry::kSetMaterialFlag1(material);
  }
  // Word 5, at item offset 0x70 + 5 * 4 = 0x84, is declared as an integer but its bits are read as
  // a float.
  const float enable_word =
      vdk::guest::At<vdk::be_f32>(
      vdk::guest::AddressOf(&item->object_params[kObjectParamsEnableWord]));
  if (static_cast<float>(*kObjectParamsEnableThreshold) <= enable_word) {
    parameters::kEnableObjectShaderParams();
    // The context gets the address inside the item, not a copy, so the item must stay unchanged
    // while it is drawn.
    context->object_params = vdk::guest::AddressOf(&item->object_params[0]);
  } else {
    parameters::kDisableObjectShaderParams();
    context->object_params = 0;
  }
}

}  // namespace tavo::render::context
