// The material flags of a surface element, as the mesh queries filter by them.
#pragma once

#include <cstdint>

#include <vdk/guest/thread.h>
#include <vdkruntime/guest_memory.h>

#include "resource/shared/shared_api.h"

namespace tavo::render::collision {

// Whether a record the mesh data names lies in committed guest memory: a surface or material word
// of a mesh is not trusted to point at a record.
inline bool RecordReadable(uint32_t address, uint32_t size) {
  return vdk::memory::IsGuestRangeCommitted(vdk::guest::Base(), address, size);
}

// The flags of the surface element's material; 0 for no element (a surface of 0) or no material
// (-1, and 0, which the queries take as none), and for a surface or material word that names no
// record in guest memory.
inline uint16_t SurfaceMaterialFlags(uint32_t surface) {
  if (surface == 0 || !RecordReadable(surface, sizeof(resource::shared::MaterialRef))) return 0;
  const uint32_t material =
      resource::shared::kGetMaterialOf(resource::shared::MaterialRefPtr(surface));
  if (material == 0xFFFFFFFFu || material == 0) return 0;
  if (!RecordReadable(material, sizeof(resource::shared::SurfaceMaterial))) return 0;
  return resource::shared::kGetMaterialFlags(resource::shared::MaterialPtr(material));
}

}  // namespace tavo::render::collision
