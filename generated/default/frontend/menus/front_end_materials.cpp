// The front end's materials, made once at start-up in a fixed order: each from a texture name of
// the game image with a stage-0 blend mode, the page backdrops stored in the page records too
// (pages that share a backdrop share its handle), then the decorations and the 23 pictures.
#include <cstdint>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/format.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "render/core/core_api.h"
#include "render/geometry/geometry_api.h"

namespace tavo::frontend::menus {
namespace {

constexpr uint8_t kBlendMode2 = 2;
constexpr uint8_t kBlendMode3 = 3;
constexpr int32_t kMaterialFrameNumber = -9;
// A picture's texture name is formatted into this many bytes (cut there).
constexpr uint32_t kPictureNameBytes = 64;
constexpr uint32_t kFirstTwoDigitPicture = 10;

// The blend modes of the decoration slots 19..57, in creation order.
constexpr uint8_t kDecorationModes[] = {
    3, 3, 2, 3, 3, 2, 3, 3, 2, 2, 3, 3, 3, 2, 2, 2, 2, 2, 2,  // 19..37
    3, 3, 3, 3, 3, 3, 3, 3, 3, 3,                             // 38..47
    2, 2,                                                     // 48..49
    3, 3, 3, 3, 3, 3, 3, 3,                                   // 50..57
};
static_assert(kFirstDecorationMaterialSlot + sizeof kDecorationModes == kFrontEndMaterialSlotCount);

// Creates material slot `slot` from its texture name.
uint32_t CreateSlotMaterial(uint32_t slot, uint8_t mode) {
  const uint32_t material = CreateFrontEndMaterial(kFrontEndTextureNames[slot], mode);
  kFrontEndMaterialSlots[slot] = material;
  return material;
}

void SetPageMaterial(uint32_t page_slot, uint32_t material) {
  PageAt(page_slot)->material = material;
}

}  // namespace

uint32_t CreateFrontEndMaterial(uint32_t texture_name, uint8_t blend_mode) {
  vdk::guest::StackLocal<vdk::be_u32> material;
  *material = 0;
  render::geometry::kCreateMaterial(material.address());
  const uint32_t handle = *material;
  if (handle == 0) return 0;  // no memory: the slot stays empty and is drawn as absent
  render::geometry::kSetMaterialFrameNumber(handle, static_cast<uint32_t>(kMaterialFrameNumber));
  vdk::guest::StackLocal<vdk::be_u32> texture;
  *texture = 0;
  render::core::GetOrCreateTexture(texture.ptr(), 0, texture_name, 0, 0);
  render::geometry::SetMaterialTexture(handle, *texture);
  render::geometry::SetMaterialStageBlendMode(handle, 0, blend_mode);
  return handle;
}

void CreateFillMaterial() {
  render::geometry::kCreateMaterial(kFillMaterial.address());
  const uint32_t handle = *kFillMaterial;
  if (handle == 0) return;
  render::geometry::kSetMaterialColor(handle, kFillColour.address());
  render::geometry::kSetMaterialColor2(handle, kFillColour.address());
  render::geometry::SetMaterialStageBlendMode(handle, 0, kBlendMode3);
}

void LoadFrontEndMaterials() {
  CreateSlotMaterial(0, kBlendMode2);
  CreateSlotMaterial(1, kBlendMode2);
  CreateSlotMaterial(2, kBlendMode3);  // the icon atlas
  // The backdrops: the world pages 0..8, then pages 9..12; page 13 has none; pages 15..18 share
  // page 11's; one for page 19, one for pages 20 and 21, one for 22 and 23; page 24 shares
  // page 5's.
  uint32_t slot = kFirstBackdropMaterialSlot;
  for (uint32_t page = 0; page <= 12; ++page)
    SetPageMaterial(page, CreateSlotMaterial(slot++, kBlendMode3));
  SetPageMaterial(13, 0);
  for (uint32_t page = 15; page <= 18; ++page)
    SetPageMaterial(page, PageAt(11)->material);
  SetPageMaterial(19, CreateSlotMaterial(slot++, kBlendMode3));
  const uint32_t unlock_pages = CreateSlotMaterial(slot++, kBlendMode3);
  SetPageMaterial(20, unlock_pages);
  SetPageMaterial(21, unlock_pages);
  const uint32_t save_pages = CreateSlotMaterial(slot++, kBlendMode3);
  SetPageMaterial(22, save_pages);
  SetPageMaterial(23, save_pages);
  SetPageMaterial(24, PageAt(5)->material);
  for (const uint8_t mode : kDecorationModes)
    CreateSlotMaterial(slot++, mode);

  vdk::guest::StackFrame frame(kPictureNameBytes);
  const uint32_t name = frame.locals();
  for (uint32_t k = 1; k <= kPictureMaterialCount; ++k) {
    const uint32_t pattern = kPictureNamePatterns[k < kFirstTwoDigitPicture ? 0 : 1];
    vdk::crt::Snprintf(name, kPictureNameBytes - 1, pattern, {static_cast<uint32_t>(k)});
    vdk::guest::At<vdk::be_u8>(name + kPictureNameBytes - 1) = 0;
    kPictureMaterials[k - 1] = CreateFrontEndMaterial(name, kBlendMode3);
  }
}

}  // namespace tavo::frontend::menus
