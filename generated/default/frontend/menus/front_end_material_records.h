// The front end's materials: the material slots filled at start-up in a fixed order (the two
// first slots, the icon atlas, the page backdrops, the decorations), the untextured fill material,
// the 23 pictures of the picture page, and the texture names of the game image they are made
// from. The page records' material fields take the page backdrops.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/menus/front_end_page_records.h"
#include "placed_globals.h"

namespace tavo::frontend::menus {

inline constexpr uint32_t kFrontEndMaterialSlotCount = 58;
inline constexpr uint32_t kPictureMaterialCount = 23;
// Slot 0..1 the first two (blend mode 2), 2 the icon atlas, 3..18 the page backdrops, 19..57 the
// decorations.
inline constexpr uint32_t kFirstBackdropMaterialSlot = 3;
inline constexpr uint32_t kBackdropMaterialSlotCount = 16;
inline constexpr uint32_t kFirstDecorationMaterialSlot = 19;

// The layout of the materials' part of the page block (+0xA00).
struct FrontEndMaterialWords {
  vdk::be_u32 slots[kFrontEndMaterialSlotCount];  // +0
  vdk::be_u32 fill_material;                      // +232
  vdk::be_u32 pictures[kPictureMaterialCount];    // +236 picture k (1..23) in word k - 1
  // Texture names of the game image (text addresses; the loaded image holds them, tests plant
  // them): one per material slot in creation order, and the two picture-name patterns (a format
  // with one integer, for pictures 1..9 and 10..23).
  vdk::be_u32 texture_names[kFrontEndMaterialSlotCount];  // +328
  vdk::be_u32 picture_name_patterns[2];                   // +560
  // The fill material's colour (four floats of the game image).
  vdk::be_f32 fill_colour[4];  // +568
};
VDK_RECORD_OFFSET(FrontEndMaterialWords, fill_material, 232);
VDK_RECORD_OFFSET(FrontEndMaterialWords, pictures, 236);
VDK_RECORD_OFFSET(FrontEndMaterialWords, texture_names, 328);
VDK_RECORD_OFFSET(FrontEndMaterialWords, picture_name_patterns, 560);
VDK_RECORD_SIZE(FrontEndMaterialWords, 584);
inline constexpr uint32_t kFrontEndMaterialBase = placed::kFrontEndPageGlobals.first + 0xA00;
static_assert(0xA00 + sizeof(FrontEndMaterialWords) <= placed::kFrontEndPageGlobals.size);

inline constexpr auto kFrontEndMaterialSlots =
    FrontEndBlockField<vdk::be_u32>(kFrontEndMaterialBase, offsetof(FrontEndMaterialWords, slots));
inline constexpr auto kFillMaterial = FrontEndBlockField<vdk::be_u32>(
    kFrontEndMaterialBase, offsetof(FrontEndMaterialWords, fill_material));
// Picture k (1..23) is kPictureMaterials[k - 1].
inline constexpr auto kPictureMaterials = FrontEndBlockField<vdk::be_u32>(
    kFrontEndMaterialBase, offsetof(FrontEndMaterialWords, pictures));
inline constexpr auto kFrontEndTextureNames = FrontEndBlockField<vdk::be_u32>(
    kFrontEndMaterialBase, offsetof(FrontEndMaterialWords, texture_names));
inline constexpr auto kPictureNamePatterns = FrontEndBlockField<vdk::be_u32>(
    kFrontEndMaterialBase, offsetof(FrontEndMaterialWords, picture_name_patterns));
inline constexpr auto kFillColour = FrontEndBlockField<vdk::be_f32>(
    kFrontEndMaterialBase, offsetof(FrontEndMaterialWords, fill_colour));

// Material slot n.
inline constexpr vdk::GuestPtr<vdk::be_u32> MaterialSlot(uint32_t n) {
  return vdk::GuestPtr<vdk::be_u32>{kFrontEndMaterialSlots.address() + 4 * n};
}
// The slots the UI frame and the pages read by name.
inline constexpr auto kBackdropMaterial = MaterialSlot(0);  // blend mode 2
inline constexpr auto kIconMaterial = MaterialSlot(2);      // the icon atlas
inline constexpr auto kTextSheetBackdropMaterial = MaterialSlot(19);
inline constexpr auto kLeaderboardBackdropMaterial = MaterialSlot(20);
inline constexpr auto kTextSetBackdropMaterials = MaterialSlot(22);  // two words
inline constexpr auto kPicturePageBackgroundMaterial = MaterialSlot(25);
inline constexpr auto kUnlockSheetMaterial = MaterialSlot(26);
inline constexpr auto kLockedPictureMaterial = MaterialSlot(29);
inline constexpr auto kPictureFrameMaterials = MaterialSlot(38);  // seven pieces 0..6
inline constexpr auto kMessageBoxMaterials = MaterialSlot(54);    // four pieces 0..3

}  // namespace tavo::frontend::menus
