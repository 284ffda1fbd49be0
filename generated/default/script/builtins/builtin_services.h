// Entries of other subsystems that the built-ins of this folder call and that their owners'
// public headers do not declare yet (each with the owner's name for it). Calls go through the
// function table, so tests register doubles at these addresses.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::builtins::services {

using vdk::guest::Entry;

// ---- Renderer: materials, scene blend and small setters
// (The colour setters and the first empty setter are render::geometry's, geometry_api.h.)
// An empty function.
inline constexpr Entry<0x821CA580, void(uint32_t material)> kEmptyMaterialSetterB;
inline constexpr Entry<0x821CA5A0, void(uint32_t material, int32_t n)> kSetMaterialFrameBit;
inline constexpr Entry<0x821CA7D0,
                       void(uint32_t material, uint32_t stage, uint32_t kind, float a, float b)>
    kSetMaterialUvScroll;
inline constexpr Entry<0x821CA840,
                       void(uint32_t material, uint32_t stage, uint32_t kind, float a, float b)>
    kSetMaterialUvMotion;
inline constexpr Entry<0x821CA8B8, void(uint32_t material, uint32_t mode)>
    kRestrictMaterialUvMotion;
inline constexpr Entry<0x821CABE0, void(uint32_t material)> kSetMaterialFlag1;
inline constexpr Entry<0x821CABF0, void(uint32_t material)> kClearMaterialFlag1;
inline constexpr Entry<0x821CAAB8, void(uint32_t material, int32_t frame)> kSelectMaterialFrame;
inline constexpr Entry<0x821CB880, void(uint32_t material)> kRefreshMaterialStages;
inline constexpr Entry<0x821D6848, void(float value)> kRendererFloatSetter;
inline constexpr Entry<0x821D6858, void()> kSceneBlendGroupCopyA;
inline constexpr Entry<0x821D69D8, void()> kSceneBlendGroupCopyB;
inline constexpr Entry<0x821BD160, uint32_t(uint32_t word)> kRendererStubA;
inline constexpr Entry<0x821BD0F8, void(uint32_t word)> kRendererStubB;
inline constexpr Entry<0x827CEDD8, void(uint32_t node, uint32_t flag)> kRefreshSceneTree;
// The scene node RefreshSceneTree starts from (renderer data).
inline constexpr uint32_t kSceneRootCell = 0x82C060A4;
inline constexpr Entry<0x821D67F0, void(int32_t a, int32_t b, int32_t c)> kSetSceneTripleTarget;
inline constexpr Entry<0x821D6808, void(int32_t a, int32_t b, int32_t c)> kSetSceneTripleStart;
inline constexpr Entry<0x821D6820, void(uint32_t vector)> kSetSceneVector;
inline constexpr Entry<0x821D6B58, void(float x, float y, float z)> kStoreSceneFloatTriple;
inline constexpr Entry<0x821D6B78, void(float x, float y, float z)> kEmptySceneHookA;
inline constexpr Entry<0x821D6B80, void(float x, float y, float z)> kEmptySceneHookB;
inline constexpr Entry<0x821D67A0, void(uint8_t flags)> kSetSceneFlagB;
inline constexpr Entry<0x821D67C0, void(uint8_t flags)> kSetSceneFlagA;
inline constexpr Entry<0x821D67D0, uint8_t()> kGetSceneFlagA;
inline constexpr Entry<0x821C53F8, void()> kCreateAuxiliaryTextures;
inline constexpr Entry<0x821C4DD0, void()> kReleaseAuxiliaryTextures;
inline constexpr Entry<0x821C7478,
                       void(uint16_t mode, int16_t sub, uint32_t a, uint32_t b, int32_t n)>
    kSetRenderVectorParams;

// ---- Object layer
inline constexpr Entry<0x8212C3F8, uint32_t(uint32_t list, uint16_t position, uint32_t node)>
    kGetListItemValue;
inline constexpr Entry<0x8212A4E8, void(float a, float b, float c)> kSetRangeAndFill;
// An empty hook of the object layer (one of the object layer's empty entries).
inline constexpr Entry<0x8212BFA0, void(uint32_t owner, int16_t number)> kEmptyObjectHook;

// ---- Typed values and the script driver
inline constexpr Entry<0x82289E80, void(uint32_t item, uint32_t i, uint32_t j, float value)>
    kSetListItemFloat;
// Also known as SetSearchExcludedObject.
inline constexpr Entry<0x82254E68, void(uint32_t node)> kRememberedNodeSetter;
// Also known as SetObjectSearchMinDistance and SetObjectSearchMaxDistance.
inline constexpr Entry<0x822549C8, void(float value)> kScriptFloatPairSetterA;
inline constexpr Entry<0x822549D8, void(float value)> kScriptFloatPairSetterB;
inline constexpr Entry<0x822516A0, void(uint32_t list_head)> kRestoreListDefaults;

// ---- Engine state, world sequencing and views
inline constexpr Entry<0x82101EA0, uint32_t()> kGetCurrentLevelName;
inline constexpr Entry<0x82101EB0, int32_t()> kGetCurrentLevelNumber;
inline constexpr Entry<0x821025F8, void(uint32_t level_cell, uint32_t return_cell)>
    kPickRandomTrackLevel;
inline constexpr Entry<0x821026D0, void(int32_t b, uint32_t name, uint32_t mode, int32_t a,
                                        uint32_t v1, uint32_t v2)>
    kLoadNamedImage;
inline constexpr Entry<0x8210D9B8, void(uint32_t on)> kSetEngineSwitch;
inline constexpr Entry<0x8210DA28, void(uint32_t value)> kSetEnginePercentage;
inline constexpr Entry<0x8210FE98, uint8_t()> kGetViewCount;
inline constexpr Entry<0x8210FEB0, uint8_t()> kGetViewSplit;
inline constexpr Entry<0x82110B78, void(uint8_t count, uint8_t split)> kSetViewCount;
inline constexpr Entry<0x82110BC8, void(uint8_t arrangement)> kSetViewArrangement;
inline constexpr Entry<0x821105F0, void()> kReassignViewObjects;
inline constexpr Entry<0x82110510, void(uint8_t view, uint32_t handle)> kSetViewObject;
inline constexpr Entry<0x82110570, void(uint8_t first, uint8_t second)> kSwapViews;
inline constexpr Entry<0x821109F8, void(uint32_t view, uint32_t first, uint32_t second)>
    kSetViewRectangle;

// ---- Event-track player
inline constexpr Entry<0x82114888, void()> kAllocateWorkBuffer;
inline constexpr Entry<0x821149F0, void(uint32_t name)> kComposeTrackPath;
inline constexpr Entry<0x82114918, void(uint16_t state)> kSetTrackPlayerState;
inline constexpr Entry<0x82114AA8, void(uint32_t name)> kSetTrackReturnName;
inline constexpr Entry<0x82114B30, void(uint32_t word)> kSetTrackWord;
inline constexpr Entry<0x82114B40, void(uint32_t name)> kSetTrackLevelName;
inline constexpr Entry<0x8211D6E8, void(uint32_t text)> kSetTextFlag;

// ---- Overlay slots of the UI layer (each ignores a slot of 200 or more)
inline constexpr uint32_t kOverlaySlotCount = 200;
inline constexpr uint32_t kOverlaySlotTable = 0x82C5C6E0;  // 40-byte slots, +0 text address
inline constexpr uint32_t kOverlaySlotSize = 40;
inline constexpr Entry<0x82222D78, void(int32_t slot, uint32_t position, float size, uint32_t text,
                                        uint8_t alpha)>
    kSetupOverlaySlot;
inline constexpr Entry<0x82222BF0, void(int32_t view, int32_t slot, uint32_t position, float size,
                                        uint32_t text, uint8_t alpha)>
    kSetupViewOverlaySlot;
inline constexpr Entry<0x82222CF8, void(int32_t view, int32_t slot, uint32_t position, float size,
                                        uint32_t text, uint8_t alpha, uint32_t vector)>
    kSetupViewOverlaySlotState96;
inline constexpr Entry<0x82222F70, void(int32_t slot, int32_t property, float value)>
    kSetOverlaySlotProperty;
inline constexpr Entry<0x82223138, void(int32_t slot, int32_t position, int32_t character)>
    kSetOverlaySlotTextChar;
inline constexpr Entry<0x82222B80, void(int32_t slot)> kSetOverlaySlotByte34;
inline constexpr Entry<0x82222BB8, void(int32_t slot)> kSetOverlaySlotByte35;
inline constexpr Entry<0x82222DE8, void(int32_t slot, int32_t c1, int32_t c2, int32_t c3)>
    kSetOverlaySlotColour;
inline constexpr Entry<0x82222E20, void(int32_t slot, int32_t flag)> kSetOverlaySlotEnabled;
inline constexpr Entry<0x82222E48, void(int32_t slot)> kShowOverlaySlot;
inline constexpr Entry<0x82222E78, void(int32_t slot)> kSetOverlaySlotStateTwo;
inline constexpr Entry<0x82222EA8, void(int32_t slot, uint8_t flag)> kSetOverlaySlotFlagBit3;

// ---- Effects
inline constexpr Entry<0x821949C0, void(int32_t id, uint32_t position, uint32_t direction,
                                        int32_t extra, float scale)>
    kSpawnEffect;
// The spawning owner the effect emitters read.
inline constexpr uint32_t kSpawningOwnerCell = 0x82B3CAB0;
// The rectangle tag (also read by the level-load step).
inline constexpr uint32_t kRectangleTagCell = 0x82837E54;
inline constexpr Entry<0x8218A3F8, void(int32_t a, int32_t slot, uint32_t v1, uint32_t v2, float f1,
                                        float f2, int32_t c, int32_t d)>
    kSetEffectSlotA;
inline constexpr Entry<0x8218A520,
                       void(int32_t a, int32_t slot, uint32_t v1, uint32_t v2, float f, int32_t b)>
    kSetEffectSlotB;
inline constexpr Entry<0x821A2D18, void(int32_t id)> kTriggerEffectBehaviourById;
inline constexpr Entry<0x821A5028,
                       void(int32_t id, int32_t b, uint32_t v1, uint32_t v2, int32_t c, float f)>
    kStartEffectBehaviourById;

}  // namespace tavo::script::builtins::services

// ---- Entries the first family's procedures call (placeholders, text, progress, views, controls,
// collision elements, pose channels)
namespace tavo::script::builtins::services {

// Empty functions the placeholder procedures pass their values to.
inline constexpr Entry<0x82130850, uint32_t(int32_t value)> kEmptyObjectQueryA;
inline constexpr Entry<0x82130858, uint32_t(int32_t value)> kEmptyObjectQueryB;
inline constexpr Entry<0x821EC950, void(uint32_t vector)> kEmptyPassHookA;
inline constexpr Entry<0x821EC960, void(int32_t a, int32_t b)> kEmptyPassHookB;
inline constexpr Entry<0x821EC968, void(uint32_t vector, float f, int32_t n)> kEmptyPassHookC;
inline constexpr Entry<0x821BCD48, void(uint32_t mode, int32_t value)> kEmptyCameraHook;
// Passes 4096 to an empty function.
inline constexpr Entry<0x8210C560, void()> kEmptyFrontEndHook;

// Font colour: three floats (first << 16 | second << 8 | third after scaling).
inline constexpr Entry<0x82223620, void(float first, float second, float third)> kSetFontColour;
// Returns at once.
inline constexpr Entry<0x82102340, void(uint32_t a, uint32_t b, uint32_t language_entry)>
    kEmptyDiagnosticRoutine;

// The front end's progress records.
inline constexpr Entry<0x82104A18, void(uint32_t world, uint32_t value)> kStoreWorldValue;
inline constexpr Entry<0x82104AA8, void(uint32_t world, uint32_t count)> kStoreWorldCount;
inline constexpr Entry<0x82104D88, void(uint32_t world)> kStoreCurrentWorld;
inline constexpr Entry<0x82104DE8, void(uint32_t value)> kStoreProgressFlagB;
inline constexpr Entry<0x82104DD8, void(uint32_t value)> kStoreProgressFlagA;
inline constexpr Entry<0x821048B0, void(uint32_t value)> kStoreProgressWord;

// Edits a copy of the view record by mode and stores it back; the last three integers travel in
// the stack argument slots.
inline constexpr Entry<0x82110270,
                       void(uint32_t slot, uint32_t selector, uint32_t mode, int32_t v1, int32_t v2,
                            int32_t v3, int32_t v4, int32_t v5, int32_t v6, int32_t v7, int32_t v8)>
    kConfigurePlayerView;
inline constexpr Entry<0x821103F8, void(uint32_t slot, uint32_t selector, float zoom)>
    kSetPlayerViewScale;

// The first word of the game's settings block.
inline constexpr Entry<0x8210D7C0, void(uint32_t value)> kStoreSettingsWord;

// The collision code's element access.
inline constexpr Entry<0x8228A078,
                       void(uint32_t mesh, uint32_t part, uint32_t element, uint32_t a, uint32_t b)>
    kGetCollisionPartIndexPair;
inline constexpr Entry<0x8228ACC8, void(uint32_t mesh, uint32_t out, uint32_t vertex)>
    kGetCollisionVertex;
inline constexpr Entry<0x8228AC90, void(uint32_t mesh, uint32_t in, int16_t vertex)>
    kSetCollisionVertex;

// The animation code's pose services.
inline constexpr Entry<0x8213BB88, void(uint32_t owner, uint32_t a, uint32_t b)> kSwapPoseChannels;
inline constexpr Entry<0x8213BA48,
                       void(uint32_t destination, uint32_t source, uint32_t channel, uint32_t from)>
    kCopyPoseChannel;
inline constexpr Entry<0x82118C48, void(uint32_t owner)> kRefreshPoseDependentsA;
inline constexpr Entry<0x82238E08, void(uint32_t owner)> kRefreshPoseDependentsB;
inline constexpr Entry<0x8212AA90,
                       void(uint32_t result, uint32_t owner, uint32_t text, int32_t start,
                            int32_t count, float speed, int32_t seventh, int32_t eighth)>
    kPlayChannelTextAnimation;

}  // namespace tavo::script::builtins::services
