// One material's geometry handed to the renderer's draw path with the render context's current
// draw item, draw-list entry, object transform and camera matrices.
#include <vdk/guest/guest.h>

#include "engine/scene/scene_records.h"
#include "render/context/draw_list_records.h"
#include "render/core/cameras/view_matrices_records.h"
#include "render/core/core_api.h"
#include "render/core/core_records.h"
#include "render/geometry/geometry_api.h"
#include "render/resources/services/draw_instances_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::resource::mesh {

namespace {

using vdk::guest::At;

// The draw item's prepared instance (0 when none).
constexpr uint32_t kDrawItemInstance = 44;
// The list entry's words the submission completes from its own first byte and word +36.
constexpr uint32_t kEntryFirstByteCopy = 48;
constexpr uint32_t kEntryWord36 = 36;
constexpr uint32_t kEntryWord36Copy = 52;

}  // namespace

uint32_t SubmitMaterialDraw(uint32_t material) {
  vdk::guest::Enter<"SubmitMaterialDraw">();
  const uint32_t context = render::core::kRenderContextPointer->get().address();
  if (context == 0) return 1;
  const render::core::RenderContext& c = At<render::core::RenderContext>(context);
  const uint32_t context_word = c.scene;
  // The context's word +0x5A6E0 is the current draw item (the script queries read it as the
  // render flag marks).
  const uint32_t draw_item = c.flag_marks;
  if (draw_item == 0) return 1;

  const vdk::guest::StackLocal<vdk::be_u32> instance;
  *instance = At<vdk::be_u32>(draw_item + kDrawItemInstance).get();
  if (*instance == 0) {
    render::core::ShareDevicePointer();
    render::resources::CreateDrawInstance(instance.address(), GetDrawContext(), context_word,
                                          draw_item);
  }

  const uint32_t lists = c.draw_lists[0];
  // The first draw list's current entry: its current light list.
  const uint32_t list_entry =
      lists == 0 ? 0 : At<render::context::DrawList>(lists).light_list.get();
  if (list_entry != 0) {
    const uint8_t first = At<uint8_t>(list_entry);
    if (first != 0) At<vdk::be_u32>(list_entry + kEntryFirstByteCopy) = first;
    const uint32_t word = At<vdk::be_u32>(list_entry + kEntryWord36);
    if (word != 0) At<vdk::be_u32>(list_entry + kEntryWord36Copy) = word;
  }

  render::resources::BindDrawInstance(*instance, GetDrawContext(), context_word, draw_item);
  render::geometry::ApplyMaterial(material);
  const uint32_t transform = engine::scene::kCurrentSceneTransform->get().address();
  render::core::SubmitDrawItem(c.render_mask, render::core::kProjectionMatrix.address(),
                               render::core::kViewMatrix.address(),
                               transform == 0 ? 0 : transform + 4, material, list_entry,
                               c.draw_material, draw_item, context_word);
  return 1;
}

}  // namespace tavo::resource::mesh
