// The split pass: once per main scene view, between the two replays, the period's records whose
// drawable asks for it are sorted into the four splits of the split render set (the renderer's
// cascaded shadow map) by their bounding box, each split's caster bounds are recorded, and every
// split draws its records in its own space through the renderer's split callback.
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/graphics/helper_math.h>
#include <vdkruntime/heap/allocation.h>

#include "render/core/core_api.h"
#include "render/core/device/device_records.h"
#include "render/parameters/draw_records_api.h"
#include "render/parameters/parameters_records.h"
#include "render/parameters/split_pass_records.h"
#include "render/resources/device_objects_api.h"
#include "render/resources/shadow_math_api.h"
#include "resource/mesh/mesh_api.h"

namespace tavo::render::parameters {
namespace {

namespace g = vdk::graphics;
using resources::CascadedShadowMap;
using resources::PointBounds;

inline constexpr vdk::guest::Method<2, uint32_t(uint32_t self)> kDrawableFlags;
// The callback table's entry that draws a record into the current split.
inline constexpr uint32_t kSplitCallbackEntry = 2;

struct CasterBounds {
  PointBounds split[kSplitCount];
};
VDK_RECORD_SIZE(CasterBounds, 4 * 28);

void BoxFromSphere(PointBounds& box, uint32_t centre, float radius) {
  box.set = 1;
  for (uint32_t a = 0; a < 3; ++a) {
    const float c = vdk::guest::At<vdk::be_f32>(centre + 4 * a);
    box.min[a] = c - radius;
    box.max[a] = c + radius;
  }
}

void Merge(PointBounds& box, const PointBounds& other) {
  if (box.set != 0) {
    for (uint32_t a = 0; a < 3; ++a) {
      if (other.min[a] < box.min[a]) box.min[a] = float{other.min[a]};
      if (other.max[a] > box.max[a]) box.max[a] = float{other.max[a]};
    }
    return;
  }
  if (other.set == 0) return;
  for (uint32_t a = 0; a < 3; ++a) {
    box.min[a] = float{other.min[a]};
    box.max[a] = float{other.max[a]};
  }
  box.set = 1;
}

void MultiplyBySplitMatrix(vdk::GuestPtr<CascadedShadowMap> set, uint32_t matrix) {
  // The current split's matrix in guest address arithmetic (wrapping at 32 bits), so that an
  // index outside 0..3 reads guest memory, never host memory outside it.
  const uint32_t split_matrix =
      vdk::guest::AddressOf(&set->cascades[0].light_matrix[0]) +
      static_cast<uint32_t>(int32_t{set->current_cascade}) *
          static_cast<uint32_t>(sizeof(resources::ShadowCascade));
  g::StoreMatrix(g::MatrixPtr(vdk::guest::AddressOf(&set->split_world_matrix[0])),
                 g::MatrixMultiply(g::LoadMatrix(g::MatrixPtr(matrix)),
                                   g::LoadMatrix(g::MatrixPtr(split_matrix))));
}

uint32_t ListAddress(uint32_t k) {
  return vdk::guest::AddressOf(&kSplitRecordLists->list[k]);
}

}  // namespace

uint32_t DrawSplitPass(uint32_t array, uint32_t count, uint32_t callbacks) {
  vdk::guest::Enter<"DrawSplitPass">();
  if ((vdk::GuestPtr<DrawRecord>{array}->render_flags & kSplitPassFlag) == 0) return 0;
  const vdk::GuestPtr<CascadedShadowMap> set{core::kFrameSurfaceGlobals->aux_render_target};
  // Without the renderer's shadow map there is nothing to draw into: the pass stays off.
  if (!set) return 0;

  vdk::guest::StackLocal<CasterBounds> bounds;
  for (PointBounds& b : bounds->split) {
    resources::ResetPointBounds(vdk::GuestPtr<PointBounds>(vdk::guest::AddressOf(&b)));
  }
  vdk::guest::StackLocal<PointBounds> box;
  const uint32_t stamp = kDrawRecordGlobals->frame_stamp;
  for (uint32_t i = 0; i < count; ++i) {
    const vdk::GuestPtr<DrawRecord> record{array + i * static_cast<uint32_t>(sizeof(DrawRecord))};
    // Stale records may lie between current ones here: each is skipped, the walk goes on.
    if (record->stamp != stamp) continue;
    if ((kDrawableFlags(record->drawable) & kDrawableSplit) == 0) continue;
    BoxFromSphere(*box, vdk::guest::AddressOf(&record->centre[0]), record->radius);
    for (uint32_t k = 0; k < kSplitCount; ++k) {
      const vdk::GuestPtr<resources::ShadowCascade> split{
          vdk::guest::AddressOf(&set->cascades[k])};
      if (resources::BoundsOverlapCascade(
              split, vdk::GuestPtr<vdk::be_f32>(vdk::guest::AddressOf(&box->min[0]))) == 0) {
        continue;
      }
      AppendSplitRecord(ListAddress(k), record.address());
      Merge(bounds->split[k], *box);
    }
  }
  for (uint32_t k = 0; k < kSplitCount; ++k) set->cascades[k].caster_bounds = bounds->split[k];

  resources::UpdateCascadedShadowMap(set);
  resource::mesh::BeginSplitRendering();
  const uint32_t draw = vdk::guest::At<vdk::be_u32>(callbacks + 4 * kSplitCallbackEntry);
  uint32_t drawn = 0;
  for (uint32_t k = 0; k < kSplitCount; ++k) {
    resources::SetShadowCascadeViewport(set, static_cast<int32_t>(k));
    const vdk::GuestPtr<SplitRecordList> list{ListAddress(k)};
    for (uint32_t at = list->first; at != list->last; at += 4) {
      const uint32_t record = vdk::guest::At<vdk::be_u32>(at);
      MultiplyBySplitMatrix(
          set, vdk::guest::AddressOf(&vdk::GuestPtr<DrawRecord>{record}->matrix[0]));
      vdk::guest::Call<uint32_t(uint32_t, uint32_t)>(draw, record, 1);
      ++drawn;
    }
    resources::EndShadowCascade(set);
  }
  if (drawn != 0) resources::ApplyCascadedShadows(set);
  resource::mesh::EndSplitRendering();
  for (uint32_t k = 0; k < kSplitCount; ++k) ClearSplitRecordList(ListAddress(k));
  if (drawn == 0) core::RestoreFrameFromCopies(0);
  return 1;
}

void MergeFlaggedBox(uint32_t box, uint32_t other) {
  vdk::guest::Enter<"MergeFlaggedBox">();
  Merge(*vdk::GuestPtr<PointBounds>{box}, *vdk::GuestPtr<PointBounds>{other});
}

void SetFlaggedBoxFromSphere(uint32_t box, uint32_t centre, float radius) {
  vdk::guest::Enter<"SetFlaggedBoxFromSphere">();
  BoxFromSphere(*vdk::GuestPtr<PointBounds>{box}, centre, radius);
}

void SetSplitWorldMatrix(uint32_t set, uint32_t matrix) {
  vdk::guest::Enter<"SetSplitWorldMatrix">();
  MultiplyBySplitMatrix(vdk::GuestPtr<CascadedShadowMap>{set}, matrix);
}

void AppendSplitRecord(uint32_t list, uint32_t record) {
  vdk::guest::Enter<"AppendSplitRecord">();
  const vdk::GuestPtr<SplitRecordList> l{list};
  if (l->last == l->storage_end) {
    const uint32_t size = (l->last - l->first) / 4;
    const uint32_t capacity = (l->storage_end - l->first) / 4;
    uint32_t grown = capacity + capacity / 2;
    if (grown < size + 1) grown = size + 1;
    const uint32_t storage = vdk::crt::Malloc(4 * grown);
    if (storage == 0) return;  // the list stays as it was; the record is not drawn in this split
    if (size != 0) vdk::crt::Memcpy(storage, l->first, 4 * size);
    if (l->first != 0) vdk::crt::Free(l->first);
    l->first = storage;
    l->last = storage + 4 * size;
    l->storage_end = storage + 4 * grown;
  }
  vdk::guest::At<vdk::be_u32>(l->last) = record;
  l->last = l->last + 4;
}

void ClearSplitRecordList(uint32_t list) {
  vdk::guest::Enter<"ClearSplitRecordList">();
  const vdk::GuestPtr<SplitRecordList> l{list};
  l->last = uint32_t{l->first};
}

void ReleaseSplitRecordLists() {
  vdk::guest::Enter<"ReleaseSplitRecordLists">();
  for (SplitRecordList& l : kSplitRecordLists->list) {
    if (l.first != 0) vdk::crt::Free(l.first);
    l = SplitRecordList{};
  }
}

}  // namespace tavo::render::parameters
