// The draw record pool: records made in periods, one per drawn view, each period freeing the last
// by a new stamp; a record keeps its drawable, world matrix, bounding sphere, shader constants and
// the render states in force when it was filled.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/helper_math.h>
#include <vdkruntime/heap/allocation.h>

#include "render/parameters/draw_records_api.h"
#include "render/parameters/parameters_records.h"
#include "resource/level/level_api.h"

namespace tavo::render::parameters {
namespace {

namespace g = vdk::graphics;

inline constexpr vdk::guest::Method<2, uint32_t(uint32_t self)> kDrawableFlags;

}  // namespace

// The pointer is stored only after every record has been constructed, so a failed allocation
// leaves it 0 and the next call tries again.
uint32_t DrawRecordPool() {
  const auto globals = kDrawRecordGlobals;
  if (globals->pool != 0) return globals->pool;
  // The pool's global initialiser: every record constructed in address order.
  const uint32_t pool = vdk::crt::Malloc(kDrawRecordPoolCount * sizeof(DrawRecord));
  if (pool == 0) return 0;
  for (uint32_t i = 0; i < kDrawRecordPoolCount; ++i) {
    ConstructDrawRecord(pool + i * static_cast<uint32_t>(sizeof(DrawRecord)));
  }
  globals->pool = pool;
  return pool;
}

// Zeroing leaves the stamp at 0, so a new record counts as free only while frame_stamp is
// something other than 0.
uint32_t ConstructDrawRecord(uint32_t record) {
  vdk::guest::Enter<"ConstructDrawRecord">();
  vdk::crt::Memset(record, 0, sizeof(DrawRecord));
  return record;
}

void BeginDrawRecordFrame() {
  vdk::guest::Enter<"BeginDrawRecordFrame">();
  const auto globals = kDrawRecordGlobals;
  globals->split_flagged_record_count = 0;
  globals->in_use = 0;
  // Moving the stamp frees the whole pool without touching a record: those filled under stamp 7 no
  // longer match once it is 8. Clearing in_use makes ReplayDrawRecords return at once until a
  // record is allocated again.
  globals->frame_stamp = globals->frame_stamp + 1;
}

// Takes the lowest free slot, which keeps the period's records a prefix of the array;
// ReplayDrawRecords stops at the first stale stamp and relies on that. Two calls without a
// FillDrawRecord between them return the same record.
uint32_t AllocateDrawRecord(uint32_t /*element_size*/, uint32_t array, uint32_t count) {
  vdk::guest::Enter<"AllocateDrawRecord">();
  const auto globals = kDrawRecordGlobals;
  const uint32_t stamp = globals->frame_stamp;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t record = array + i * sizeof(DrawRecord);
    // The stamp is read as the record's first word, so it has to stay at offset 0 of DrawRecord.
    if (vdk::guest::At<vdk::be_u32>(record) == stamp) continue;
    globals->in_use = 1;
    if (i == 0) {
      // The period's first record: the viewport vectors of the view being drawn.
      vdk::guest::StackLocal<vdk::graphics::ViewportRecord> viewport;
      vdk::graphics::GetViewport(globals->device, viewport.address());
      const float bound = *kShaderParamLowerBound;
      globals->viewport_offset[2] = bound;
      globals->viewport_scale[3] = bound;
      globals->viewport_offset[3] = bound;
      const float factor = *kViewportScaleFactor;
      const float width = static_cast<float>(static_cast<uint32_t>(viewport->width));
      const float height = static_cast<float>(static_cast<uint32_t>(viewport->height));
      const float left = static_cast<float>(static_cast<uint32_t>(viewport->x));
      const float top = static_cast<float>(static_cast<uint32_t>(viewport->y));
      // With a factor of 0.5 and a 1280 by 720 viewport at 0, 0, the scale becomes 640, -360 and
      // the offset 640, 360: x from -1 to 1 lands on 0 to 1280, and y = 1 lands on the top edge.
      // Element 2 of the scale is not written here.
      globals->viewport_scale[0] = width * factor;
      globals->viewport_scale[1] = -(height * factor);
      globals->viewport_offset[1] = top + height * factor;
      globals->viewport_offset[0] = left + width * factor;
    }
    return record;
  }
  return 0;
}

void FillDrawRecord(uint32_t record, uint32_t drawable, uint32_t source, uint32_t render_flags,
                    uint8_t replay_group, uint32_t matrix, uint32_t local_centre, float radius) {
  vdk::guest::Enter<"FillDrawRecord">();
  const auto globals = kDrawRecordGlobals;
  const vdk::GuestPtr<DrawRecord> r{record};
  for (RenderStatePair& pair : r->states) pair = RenderStatePair{};
  r->drawable = drawable;
  // This claims the record: from here AllocateDrawRecord passes over it until the next period.
  r->stamp = globals->frame_stamp;
  vdk::crt::Memset(vdk::guest::AddressOf(&r->constants), 0, sizeof(r->constants));
  // A nonzero count at the end of ReplayDrawRecords advances split_flagged_frame_count.
  if ((kDrawableFlags(drawable) & kDrawableSplit) != 0) {
    globals->split_flagged_record_count = globals->split_flagged_record_count + 1;
  }
  const auto ids = kDrawRecordStateIds;
  for (uint32_t k = 0; k < kDrawRecordStateCount; ++k) {
    // The id goes in before the capture, which is handed nothing but the pair's address.
    // ApplyDrawRecordStates later applies the pairs in this same order.
    r->states[k].id = ids->id[k];
    r->states[k].value = 0;
    resource::level::CaptureRenderStatePair(vdk::guest::AddressOf(&r->states[k]));
  }
  r->source = source;
  r->render_flags = render_flags;
  r->replay_group = replay_group;
  // The copy has to come before the centre is computed, because the transform reads the record's
  // matrix and not the caller's.
  vdk::crt::Memcpy(vdk::guest::AddressOf(&r->matrix), matrix, sizeof(r->matrix));
  // The graphics library's point transform by the record's copy of the matrix.
  const g::Vec4 centre = g::Vec3Transform(
      g::LoadVec3(g::Vec3Ptr(local_centre)),
      g::LoadMatrix(g::MatrixPtr(vdk::guest::AddressOf(&r->matrix[0]))));
  r->centre[0] = centre.x;
  r->centre[1] = centre.y;
  r->centre[2] = centre.z;
  // The radius is stored as given, not scaled by the matrix: under a matrix that doubles sizes, a
  // radius of 5 stays 5.
  r->radius = radius;
}

uint32_t IsDrawRecordStale(uint32_t record) {
  vdk::guest::Enter<"IsDrawRecordStale">();
  return vdk::guest::At<vdk::be_u32>(record) != kDrawRecordGlobals->frame_stamp ? 1 : 0;
}

uint32_t IsDrawRecordCurrent(uint32_t record) {
  vdk::guest::Enter<"IsDrawRecordCurrent">();
  return vdk::guest::At<vdk::be_u32>(record) == kDrawRecordGlobals->frame_stamp ? 1 : 0;
}

}  // namespace tavo::render::parameters
