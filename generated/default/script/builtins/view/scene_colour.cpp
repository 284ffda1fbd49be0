// The scene-wide colour parameters the scene frame driver hands to the renderer every frame (a
// colour, five floats and an enable byte): set, saved once and restored; and the scaled colour of
// an object's light.
#include <cstdint>

#include <vdk/guest/guest.h>

#include "engine/game/game_records.h"
#include "engine/objects/objects_api.h"
#include "engine/objects/objects_records.h"
#include "image_constants.h"
#include "script/builtins/arguments/reader.h"
#include "script/builtins/view/screen_records.h"
#include "script/interpreter/interpreter_api.h"

namespace tavo::script::builtins {
namespace {

using vdk::be_f32;
using vdk::be_u32;
using vdk::be_u8;
using vdk::GuestPtr;
using vdk::guest::Entry;

// The block and its saved copy, by field (guest globals of the image's data).
inline constexpr auto kEnable = engine::game::kObjectShaderParamsSaved;
inline constexpr GuestPtr<be_u32> kColour{0x82C3C380};  // four floats, moved as words
inline constexpr auto kSavedFlag = kSceneColourSavedFlag;
inline constexpr GuestPtr<be_f32> kParameterA{0x82C3C394};
inline constexpr GuestPtr<be_f32> kParameterB{0x82C3C398};
inline constexpr GuestPtr<be_f32> kParameterC{0x82C3C39C};
inline constexpr GuestPtr<be_f32> kParameterD{0x82C3C3A0};
inline constexpr GuestPtr<be_f32> kParameterE{0x82C3C3E4};
// The saved copies are typed as words although they mirror float fields, so saving and restoring
// move bit patterns and never pass a value through a float conversion.
inline constexpr GuestPtr<be_u32> kSavedE{0x82C3C3C0};
inline constexpr GuestPtr<be_u32> kSavedD{0x82C3C3C4};
inline constexpr GuestPtr<be_u32> kSavedB{0x82C3C3C8};
inline constexpr GuestPtr<be_u32> kSavedA{0x82C3C3CC};
inline constexpr GuestPtr<be_u32> kSavedC{0x82C3C3D0};
inline constexpr GuestPtr<be_u32> kSavedColour{0x82C3C3D4};
inline constexpr GuestPtr<be_u8> kSavedEnable{0x82B3C742};
inline constexpr uint32_t kColourWords = 4;

inline constexpr Entry<0x8223C2A0, uint32_t(uint32_t owner, uint32_t first)> kSceneColourProcedures;
inline constexpr Entry<0x8223D788, uint32_t(uint32_t owner, uint32_t first)>
    kSetScaledObjectLightColour;

// Script indices of the procedures that share the one entry; the body tells them apart by the
// index the reader reports.
enum SceneColourIndex : uint32_t {
  kEnableSceneColour = 44,
  kSetSceneColour = 45,
  kSetSceneColourRangeA = 46,
  kSetSceneColourRangeB = 47,
  kRestoreSceneColour = 48,
  kSaveSceneColour = 49,
};
inline constexpr uint32_t kSetScaledObjectLightColourIndex = 340;

// One field and its saved copy, as words.
struct SavedField {
  GuestPtr<be_u32> field;
  GuestPtr<be_u32> saved;
};
// Save and restore both walk this table, one in each direction, so a new word-sized parameter
// needs a row here to take part in either. The enable flag is a single byte, so it has no row and
// both cases copy it separately.
const SavedField kSavedFields[] = {
    {kParameterE.As<be_u32>(), kSavedE}, {kParameterD.As<be_u32>(), kSavedD},
    {kParameterB.As<be_u32>(), kSavedB}, {kParameterA.As<be_u32>(), kSavedA},
    {kParameterC.As<be_u32>(), kSavedC}, {kColour, kSavedColour},
    {kColour + 1, kSavedColour + 1},     {kColour + 2, kSavedColour + 2},
    {kColour + 3, kSavedColour + 3},
};

uint32_t SceneColourProcedures(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSceneColourProcedures);
  ArgumentReader arguments(owner, first);
  switch (arguments.own_index()) {
    case kEnableSceneColour:
      *kEnable = arguments.Byte() != 0 ? 1 : 0;
      break;
    case kSetSceneColour: {
      // The colour is handed over by the address of its value, not as a number; the converter
      // fills four floats in the stack block.
      arguments.Any();
      vdk::guest::StackLocal<be_u32[kColourWords]> floats;
      interpreter::kColorBytesToFloats(arguments.value_address(), floats.address());
      // Copying the converted floats as words keeps them bit for bit.
      for (uint32_t i = 0; i < kColourWords; ++i)
        kColour[i] = uint32_t{(*floats)[i]};
      break;
    }
    // Each read advances the reader, so the order of these statements is the script's argument
    // order: E, then D, then B.
    case kSetSceneColourRangeA:
      *kParameterE = arguments.Float();
      *kParameterD = arguments.Float();
      *kParameterB = arguments.Float();
      break;
    case kSetSceneColourRangeB:
      *kParameterA = arguments.Float();
      *kParameterC = arguments.Float();
      break;
    case kRestoreSceneColour:
      // Without a saved copy this does nothing. Clearing the flag at the end makes a second
      // restore a no-op and lets the next save take effect.
      if (*kSavedFlag != 0) {
        for (const SavedField& f : kSavedFields)
          *f.field = uint32_t{*f.saved};
        *kEnable = uint8_t{*kSavedEnable};
        *kSavedFlag = 0;
      }
      break;
    case kSaveSceneColour:
      // A save while a copy is already held is ignored, so the oldest values win: after save, set,
      // save, set, a restore brings back what was there before the first save.
      if (*kSavedFlag == 0) {
        for (const SavedField& f : kSavedFields)
          *f.saved = uint32_t{*f.field};
        *kSavedEnable = uint8_t{*kEnable};
        *kSavedFlag = 1;
      }
      break;
    default:
      break;
  }
  return arguments.next();
}
VDK_GUEST_FUNCTION(kSceneColourProcedures, SceneColourProcedures);

uint32_t SetScaledObjectLightColour(uint32_t owner, uint32_t first) {
  vdk::guest::Enter(kSetScaledObjectLightColour);
  ArgumentReader arguments(owner, first);
  const GuestPtr<engine::objects::GameObject> object(arguments.Object());
  // A null object counts as having no light, and is never dereferenced to find out.
  const uint32_t light = object.address() == 0 ? 0 : uint32_t{object->light};
  // With no light to colour, the script moves on to the end of the block instead of the next
  // statement. The four floats are still unread at this point.
  if (light == 0 || arguments.own_index() != kSetScaledObjectLightColourIndex) {
    return interpreter::kSkipToBlockEnd(arguments.next());
  }
  // The four reads are separate statements because C++ leaves the evaluation order of call
  // arguments unspecified; inside the call below they could be taken in the wrong order.
  const float red = arguments.RawFloat();
  const float green = arguments.RawFloat();
  const float blue = arguments.RawFloat();
  const float scale = arguments.RawFloat();
  // The scale multiplies red, green and blue but not the fourth component, which comes from an
  // image constant. Nothing is clamped here: red 0.5 with scale 4 is passed on as 2.0.
  engine::objects::kSetLightColorRGBA(engine::objects::LightPtr(light), scale * red, scale * green,
                                      scale * blue, *image::kZero);
  return arguments.next();
}
VDK_GUEST_FUNCTION(kSetScaledObjectLightColour, SetScaledObjectLightColour);

}  // namespace
}  // namespace tavo::script::builtins
