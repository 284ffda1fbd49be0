// One camera-facing record of a facing part: placed at its world position in the facing matrix
// and drawn as its object's mesh part.
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "render/context/context_api.h"
#include "render/context/draw_list_records.h"
#include "render/context/part_draws_api.h"
#include "render/core/core_records.h"
#include "render/core/device/device_records.h"
#include "render/passes/passes_api.h"
#include "render/resources/point_transforms_api.h"

namespace tavo::render::passes {

// Only the translation words of the caller's matrix are overwritten; its other elements keep the
// facing rotation, so one matrix can serve record after record. The view and mesh arguments are
// ignored.
void DrawFacingRecord(uint32_t /*view*/, uint32_t /*mesh*/, uint32_t record, uint32_t matrix) {
  vdk::guest::Enter<"DrawFacingRecord">();
  namespace transform = engine::transform;
  // A record or matrix address that does not hold its type ends the call before anything is
  // written.
  if (!vdk::guest::Holds<context::FacingRecord>(record) ||
      !vdk::guest::Holds<transform::Matrix4>(matrix))
    return;
  const vdk::GuestPtr<context::FacingRecord> facing(record);
  const vdk::GuestPtr<transform::Matrix4> out(matrix);
  core::RenderContext& ctx = *core::kRenderContextPointer->get();
  vdk::guest::StackLocal<transform::Vector3> world;
  // The record's point is taken through the context's current world matrix, which must already be
  // set for the object.
  resources::TransformPointByMatrix(world.ptr(),
                                    vdk::GuestPtr<transform::Matrix4>(
                                        vdk::guest::AddressOf(&ctx.world_matrix)),
                                    facing.Field(&context::FacingRecord::point));
  out->m[12] = float{world->x};
  out->m[13] = float{world->y};
  out->m[14] = float{world->z};
  const uint32_t object = facing->object;
  const uint32_t part =
      vdk::guest::Holds<context::FacingObject>(object)
          ? uint32_t{vdk::GuestPtr<vdk::be_u32>(object)[context::kFacingObjectPartWord]}
          : 0;
  // An object that cannot be read counts as having no part. The matrix already carries the new
  // position by then, even though nothing is drawn.
  if (part == 0) return;
  // The upload has to come before the draw, which is given only the part and not the matrix.
  context::kUploadMatrixTimesView(*core::kRenderDevice, 0, matrix);
  context::DrawMeshPartPlain(part);
}

}  // namespace tavo::render::passes
