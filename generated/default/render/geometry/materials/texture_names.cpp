// The distinct texture names of a material's stages or of a model's nearest mesh, gathered into
// the collected-name table (at most kCollectedNameCapacity names; a full table takes no more), and
// the material of a one-part model entry. Model records come from level data: every link is
// checked before it is followed and the walks are bounded by the records' counts.
#include <cstdint>
#include <cstring>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/guest_memory.h>

#include "render/context/context_api.h"
#include "render/context/context_records.h"
#include "render/core/level/level_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::geometry {
namespace {

using core::ModelPart;
using core::RenderModel;
using core::RenderObject;
using core::RenderResource;

bool Readable(uint32_t address, uint64_t size) {
  return address != 0 && vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, size);
}

// The nearest mesh (level-of-detail entry 0) of entry index of the object's model, or 0.
uint32_t NearestMesh(uint32_t object, uint32_t index) {
  if (!Readable(object, 4)) return 0;
  const uint32_t model = vdk::guest::At<vdk::be_u32>(object);
  if (!Readable(model, sizeof(RenderObject))) return 0;
  const uint32_t list = vdk::guest::At<RenderObject>(model).model;
  if (!Readable(list, sizeof(RenderModel))) return 0;
  const RenderModel& entries = vdk::guest::At<RenderModel>(list);
  if (index >= entries.part_count) return 0;
  const uint32_t entry = entries.parts + index * static_cast<uint32_t>(sizeof(ModelPart));
  if (!Readable(entry, sizeof(ModelPart))) return 0;
  const uint32_t cell = vdk::guest::At<ModelPart>(entry).mesh_cell;
  if (!Readable(cell, 4)) return 0;
  const uint32_t table = vdk::guest::At<vdk::be_u32>(cell);
  if (!Readable(table, sizeof(context::KeyedTable))) return 0;
  vdk::guest::StackLocal<vdk::be_u32[2]> key_and_mesh;
  context::kGetKeyedTableEntry(table, 0, key_and_mesh.address(), key_and_mesh.address() + 4);
  const uint32_t mesh = (*key_and_mesh)[1];
  return Readable(mesh, sizeof(RenderResource)) ? mesh : 0;
}

// The material of the mesh's part, or 0 when the arrays cannot be read.
uint32_t PartMaterial(const RenderResource& mesh, uint32_t part) {
  const uint32_t slot = mesh.entries + 4 * part;
  if (!Readable(slot, 4)) return 0;
  const uint32_t record = vdk::guest::At<vdk::be_u32>(slot);
  return Readable(record, 4) ? static_cast<uint32_t>(vdk::guest::At<vdk::be_u32>(record)) : 0;
}

bool IsCollected(const CollectedTextureNames& table, const uint8_t* name, size_t length) {
  const uint32_t count =
      table.count < kCollectedNameCapacity ? table.count.get() : kCollectedNameCapacity;
  for (uint32_t k = 0; k < count; ++k) {
    const auto* stored = reinterpret_cast<const uint8_t*>(table.names[k]);
    if (std::memcmp(stored, name, length) == 0 && stored[length] == 0) return true;
  }
  return false;
}

}  // namespace

void CollectMaterialTextureNames(uint32_t material) {
  vdk::guest::Enter(kRefreshMaterialStages);
  if (!Readable(material, sizeof(Material))) return;
  CollectedTextureNames& table = *kCollectedTextureNames;
  for (const MaterialStage& stage : vdk::GuestPtr<Material>(material)->stages) {
    const uint32_t texture = stage.texture.get().address();
    if (!Readable(texture, sizeof(resources::TextureRecord))) continue;
    if (table.count >= kCollectedNameCapacity) return;
    const auto* name = reinterpret_cast<const uint8_t*>(stage.texture.get()->name);
    const size_t length = strnlen(reinterpret_cast<const char*>(name), kCollectedNameBytes - 1);
    if (length == 0 || IsCollected(table, name, length)) continue;
    auto* entry = reinterpret_cast<uint8_t*>(table.names[table.count]);
    std::memcpy(entry, name, length);
    entry[length] = 0;
    table.count = table.count + 1;
  }
}
VDK_GUEST_FUNCTION(kRefreshMaterialStages, CollectMaterialTextureNames);

void CollectModelTextureNames(uint32_t object) {
  vdk::guest::Enter(kRefreshObjectGeometry);
  const uint32_t mesh = NearestMesh(object, 0);
  if (mesh == 0) return;
  const RenderResource& r = vdk::guest::At<RenderResource>(mesh);
  const int32_t parts = r.attachment_count;
  for (int32_t i = 0; i < parts; ++i) {
    const uint32_t material = PartMaterial(r, static_cast<uint32_t>(i));
    if (material != 0) CollectMaterialTextureNames(material);
  }
}
VDK_GUEST_FUNCTION(kRefreshObjectGeometry, CollectModelTextureNames);

uint32_t GetModelPartMaterial(uint32_t index) {
  vdk::guest::Enter<"GetModelPartMaterial">();
  const uint32_t mesh = NearestMesh(kFontWords->query_model, index);
  if (mesh == 0) return 0;
  const RenderResource& r = vdk::guest::At<RenderResource>(mesh);
  if (r.attachment_count != 1 || !Readable(r.kinds, 2)) return 0;
  if (vdk::guest::At<vdk::be_s16>(r.kinds) != core::kAttachmentKindMaterial) return 0;
  return PartMaterial(r, 0);
}

}  // namespace tavo::render::geometry
