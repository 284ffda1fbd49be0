// The save-content image: a 512 x 512 DXT1 texture whose level is read straight from a
// save-content file, bound to a material for drawing and freed with the material's record.
#include <vdk/guest/frame.h>
#include <vdkruntime/graphics/resource.h>
#include <vdkruntime/graphics/textures.h>

#include "render/core/core_api.h"
#include "render/core/textures/texture_records.h"
#include "render/geometry/geometry_api.h"
#include "render/geometry/geometry_records.h"
#include "render/resources/resources_records.h"

namespace tavo::render::core {

namespace {

namespace gfx = vdk::graphics;
using geometry::Material;
using resources::TextureRecord;

constexpr uint32_t kContentLockFlags = 4096;
constexpr uint32_t kDefaultPool = 1;

// The save-content reader of the platform services is not part of this system yet: it reads
// nothing.
uint32_t LoadSaveGameContent(uint32_t /*buffer*/, uint32_t /*capacity*/, uint32_t /*name*/,
                             uint32_t /*check_content*/) {
  return 0;
}

vdk::GuestPtr<TextureRecord> StageTexture(uint32_t material) {
  return vdk::GuestPtr<Material>(material)->stages[0].texture;
}

uint32_t CreateContentTexture() {
  return gfx::CreateTexture(kContentImageSize, kContentImageSize, 1, 1, 0, kContentImageFormat,
                            kDefaultPool, gfx::create_type::kTexture);
}

}  // namespace

uint32_t LoadContentImageTexture(uint32_t content_name, vdk::GuestPtr<vdk::be_u32> material_cell) {
  vdk::guest::Enter<"LoadContentImageTexture">();
  const uint32_t material = *material_cell;
  const vdk::GuestPtr<TextureRecord> record =
      material != 0 ? StageTexture(material) : vdk::GuestPtr<TextureRecord>(0);
  const uint32_t texture = record.address() != 0 ? record->texture.get() : CreateContentTexture();
  kTextureCacheWords->content_image_texture = texture;
  if (texture == 0) return 0;
  vdk::guest::StackLocal<gfx::LockedRect> locked;
  if (gfx::LockRect(texture, 0, locked.address(), 0, kContentLockFlags) != 0) return 0;
  const uint32_t read = LoadSaveGameContent(locked->bits, kContentImageBytes, content_name, 1);
  gfx::UnlockRect(texture, 0);
  return read != 0 ? 1 : 0;
}

void BindContentImageToMaterial(vdk::GuestPtr<vdk::be_u32> material_cell) {
  vdk::guest::Enter<"BindContentImageToMaterial">();
  const uint32_t texture = kTextureCacheWords->content_image_texture;
  if (texture == 0) {
    if (*material_cell != 0) {
      FreeContentImageMaterial(*material_cell);
      *material_cell = 0;
    }
    return;
  }
  if (*material_cell == 0) {
    geometry::kCreateMaterial(material_cell.address());
    if (*material_cell == 0) return;
  }
  // A new material, or one whose record was freed, gets a record of the texture's size.
  vdk::GuestPtr<TextureRecord> record = StageTexture(*material_cell);
  if (record.address() == 0) {
    vdk::guest::StackLocal<gfx::SurfaceDescription> description;
    gfx::GetLevelDesc(texture, 0, description.address());
    record = vdk::GuestPtr<TextureRecord>(NewTextureRecord(description->width, description->height));
    vdk::GuestPtr<Material>(*material_cell)->stages[0].texture = record;
  }
  if (record.address() == 0) return;
  record->loaded = 1;
  record->texture = texture;
}

void FreeContentImageMaterial(uint32_t material) {
  vdk::guest::Enter<"FreeContentImageMaterial">();
  const vdk::GuestPtr<TextureRecord> record = StageTexture(material);
  if (record.address() == 0) return;
  const uint32_t texture = record->texture;
  if (texture != 0) {
    gfx::Release(texture);
    record->texture = 0;
    // The released texture is no longer the content image's: a later bind without a new load
    // finds none.
    if (kTextureCacheWords->content_image_texture == texture)
      kTextureCacheWords->content_image_texture = 0;
  }
  FreeTextureRecord(record.address());
  // The material stays; it no longer names the freed record, so a later load makes a new texture.
  vdk::GuestPtr<Material>(material)->stages[0].texture = vdk::GuestPtr<TextureRecord>(0);
}

}  // namespace tavo::render::core
