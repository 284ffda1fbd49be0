// The level-data side of the render mesh classes: the destructor bodies that release what each
// level owns, the memory phase recorded for a mesh resource, and the shadow depth pass on the
// renderer's one shadow map. The class chain's records are in mesh_class_records.h.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "resource/mesh/draw_techniques/draw_techniques_api.h"
#include "resource/mesh/small_routines/item_list_api.h"
#include "resource/mesh/mesh_class_records.h"
#include "resource/mesh/drawing/mesh_drawing_api.h"
#include "resource/mesh/mesh_record/mesh_record_api.h"
#include "resource/mesh/small_routines/mesh_small_routines_api.h"
#include "resource/mesh/morph_mesh/morph_mesh_api.h"
#include "resource/mesh/small_routines/render_setup_api.h"
#include "resource/mesh/screen_quad_effect/screen_quad_effect_api.h"
#include "resource/mesh/skinned_mesh/skinned_mesh_api.h"
#include "resource/mesh/skinning/skinning_api.h"
#include "resource/mesh/topology/topology_api.h"
#include "resource/mesh/vertex_constants/vertex_constants_api.h"
#include "resource/mesh/draw_techniques/vertex_formats_api.h"

namespace tavo::resource::mesh {

// Destructor bodies: each sets its level's table, releases what the level owns, then runs the
// level below; level 1's restores the base table last.
void DestroyRenderMesh1(uint32_t object);   // the vertex and index buffers, each slot cleared
void DestroyRenderMesh3(uint32_t object);   // the vertex copy and skinned positions blocks
void DestroyRenderMesh7(uint32_t object);   // the second buffer pair and the topology block
void DestroyRenderMesh15(uint32_t object);  // nothing of its own
void DestroyRenderMesh31(uint32_t object);  // the twenty morph target buffers
// The body of a level's destructor chain, by level (the base's only sets its table).
void DestroyRenderMeshLevel(uint32_t object, RenderMeshLevel level);

// The memory phase recorded for the resource at this address, 0 to 3; 1 when none is recorded.
// No phase is recorded for resources yet, so every mesh answers 1.
uint32_t GetResourcePhase(uint32_t resource);

// The shadow depth pass's begin and end on the shadow map the renderer's start-up created.
void BeginShadowDepthPassOnInstance();
void EndShadowDepthPassOnInstance();
// The same two under the names the split pass of the deferred draws gives them: the shadow map
// is the split render set the records are drawn into.
inline void BeginSplitRendering() { BeginShadowDepthPassOnInstance(); }
inline void EndSplitRendering() { EndShadowDepthPassOnInstance(); }

// The draw-context stack (draw_context_records.h): the object drawn pushed around a nested
// drawing; the value on top, 0 when the stack is empty.
inline constexpr vdk::guest::Entry<0x8220F318, void(uint32_t value)> kPushDrawContext;
inline constexpr vdk::guest::Entry<0x8220F338, void()> kPopDrawContext;
uint32_t GetDrawContext();

}  // namespace tavo::resource::mesh
