// The material flags of a surface element, as the mesh queries filter by them.
#pragma once

#include <cstdint>

#include "resource/shared/shared_api.h"

namespace tavo::render::collision {

// The flags of the surface element's material; 0 for no element (a surface of 0) or no material
// (-1, and 0, which the queries take as none).
inline uint16_t SurfaceMaterialFlags(uint32_t surface) {
  if (surface == 0) return 0;
  const uint32_t material =
      resource::shared::kGetMaterialOf(resource::shared::MaterialRefPtr(surface));
  if (material == 0xFFFFFFFFu || material == 0) return 0;
  return resource::shared::kGetMaterialFlags(resource::shared::MaterialPtr(material));
}

}  // namespace tavo::render::collision
