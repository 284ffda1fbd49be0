// UI pages, localized text and fonts: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/pages/ui_pages_api.h"
#include "frontend/ui/toolkit/ui_toolkit_api.h"
#include "frontend/ui/frame/ui_sounds_api.h"
#include "frontend/ui/pages/score_code_api.h"

namespace tavo::frontend::ui {

// The address of the localized text of an id (id -1 gives a fixed default text).
inline constexpr vdk::guest::Entry<0x82133348, uint32_t(uint32_t id)> kGetLocalizedText;

// Word +4 of the record (a ModelRecord's collision holder, a zone node owner's parser entry).
inline constexpr vdk::guest::Entry<0x82222848, uint32_t(uint32_t record)> kReadSecondWord;
// The box an overlay slot's text takes: left, top, right and bottom into four 32-bit integers.
inline constexpr vdk::guest::Entry<0x82225B48, void(uint32_t slot, uint32_t left,
                                                    uint32_t top, uint32_t right,
                                                    uint32_t bottom)>
    kGetOverlaySlotTextBox;

// ---- Entries the script built-ins call

// The overlay slots; each slot setter ignores a slot of 200 or more.
inline constexpr uint32_t kOverlaySlotCount = 200;
inline constexpr uint32_t kOverlaySlotTable = 0x82C5C6E0;  // 40-byte slots, +0 text address
inline constexpr uint32_t kOverlaySlotSize = 40;
inline constexpr vdk::guest::Entry<0x82222D78, void(int32_t slot, uint32_t position, float size,
                                                    uint32_t text, uint8_t alpha)>
    kSetupOverlaySlot;
inline constexpr vdk::guest::Entry<0x82222BF0, void(int32_t view, int32_t slot, uint32_t position,
                                                    float size, uint32_t text, uint8_t alpha)>
    kSetupOverlaySlotForView;
inline constexpr vdk::guest::Entry<0x82222CF8,
                                   void(int32_t view, int32_t slot, uint32_t position, float size,
                                        uint32_t text, uint8_t alpha, uint32_t vector)>
    kSetupOverlaySlotForViewWithFlags;
inline constexpr vdk::guest::Entry<0x82222F70, void(int32_t slot, int32_t property, float value)>
    kSetOverlaySlotProperty;
inline constexpr vdk::guest::Entry<0x82223138,
                                   void(int32_t slot, int32_t position, int32_t character)>
    kSetOverlaySlotTextChar;
inline constexpr vdk::guest::Entry<0x82222B80, void(int32_t slot)> kSetOverlaySlotShowWhileRunning;
inline constexpr vdk::guest::Entry<0x82222BB8, void(int32_t slot)> kSetOverlaySlotSpareFlag;
inline constexpr vdk::guest::Entry<0x82222DE8,
                                   void(int32_t slot, int32_t c1, int32_t c2, int32_t c3)>
    kSetOverlaySlotColour;
inline constexpr vdk::guest::Entry<0x82222E20, void(int32_t slot, int32_t flag)>
    kSetOverlaySlotEnabled;
inline constexpr vdk::guest::Entry<0x82222E48, void(int32_t slot)> kShowOverlaySlot;
inline constexpr vdk::guest::Entry<0x82222E78, void(int32_t slot)> kFadeOutOverlaySlot;
inline constexpr vdk::guest::Entry<0x82222EA8, void(int32_t slot, uint8_t flag)>
    kSetOverlaySlotFlagBit3;
// Sets each text entry's shown byte from its visibility (the effect hook forwards to it).
inline constexpr vdk::guest::Entry<0x822233F0, void()> kComputeOverlayViewAlphas;
// Stores the low byte of value in every text entry (the effect hook forwards to it).
inline constexpr vdk::guest::Entry<0x82223520, void(uint32_t value)> kSetAllOverlaySlotsAlpha;
// Font colour: three floats (first << 16 | second << 8 | third after scaling).
inline constexpr vdk::guest::Entry<0x82223620, void(float first, float second, float third)>
    kSetDefaultTextColour;

// ---- Text drawing (the effect caption draws its label and text with these)

// The text-drawing style globals back to their defaults.
inline constexpr vdk::guest::Entry<0x82225C00, void()> kResetTextStyle;
// Measures a text: r3 the text, r4 and r5 addresses of two f32 results (the first the extent along
// the line).
inline constexpr vdk::guest::Entry<0x82226768, void(uint32_t text, uint32_t first,
                                                    uint32_t second)>
    kMeasureText;
// Draws a text in a colour: r3 target, r4 text, f1 x, f2 y, f3 a third float, r8 the colour word.
inline constexpr vdk::guest::Entry<0x82225ED8, void(uint32_t target, uint32_t text, float x,
                                                    float y, float third, uint32_t colour)>
    kDrawColouredTextAt;

// Word +0 of a record (a model's level table).
inline constexpr vdk::guest::Entry<0x82222840, uint32_t(uint32_t record)> kReadFirstWord;
// A ModelRecord's spheres: visual (+8) and collision (+12).
inline constexpr vdk::guest::Entry<0x82222858, uint32_t(uint32_t model)> kReadThirdWord;
inline constexpr vdk::guest::Entry<0x82222860, uint32_t(uint32_t model)> kReadFourthWord;
inline constexpr vdk::guest::Entry<0x82222868, void(uint32_t model, uint32_t sphere)>
    kWriteThirdWord;
inline constexpr vdk::guest::Entry<0x82222870, void(uint32_t model, uint32_t sphere)>
    kWriteFourthWord;
// Creates the model's two spheres around its first level mesh and its collision mesh.
inline constexpr vdk::guest::Entry<0x82222878, void(uint32_t model)> kBuildGeometryBoundingSpheres;

// ---- Start-up

// Sets the game language byte of the engine state block from the console language (German 3
// gives 4, French 4 gives 0, Spanish 5 gives 2, Italian 6 gives 3, every other value 1).
void LanguageFromConsole();

// Called by the game entry module's module initialisation.
// The text system's start-up (clears the bytes 0x82B3C294 to 0x82B3C296, sets up the glyph
// tables).
inline constexpr vdk::guest::Entry<0x822267E8, void()> kResetTextSystem;
// Called by the game entry module's level load, set-up and unload.
// The text layer's level reset.
inline constexpr vdk::guest::Entry<0x822235A8, void()> kClearOverlaySlots;

// ---- The names other subsystems gave these entries
inline constexpr auto kDrawFrontEndPages = kRunUiFrame;
inline constexpr auto kSetupViewOverlaySlotState96 = kSetupOverlaySlotForViewWithFlags;
inline constexpr auto kSetupViewOverlaySlot = kSetupOverlaySlotForView;
inline constexpr auto kSetOverlaySlotByte34 = kSetOverlaySlotShowWhileRunning;
inline constexpr auto kSetOverlaySlotByte35 = kSetOverlaySlotSpareFlag;
inline constexpr auto kSetOverlaySlotStateTwo = kFadeOutOverlaySlot;
inline constexpr auto kRefreshTextEntryVisibility = kComputeOverlayViewAlphas;
inline constexpr auto kResetTextEntries = kSetAllOverlaySlotsAlpha;
inline constexpr auto kSetFontColour = kSetDefaultTextColour;
inline constexpr auto kStartUiElementRoutines = kGetOverlaySlotTextBox;
inline constexpr auto kDrawTextColoured = kDrawColouredTextAt;
inline constexpr auto kStartTextSystem = kResetTextSystem;
inline constexpr auto kResetTextForLevel = kClearOverlaySlots;
inline constexpr auto kGetModelVisualSphere = kReadThirdWord;
inline constexpr auto kGetModelCollisionSphere = kReadFourthWord;
inline constexpr auto kSetModelVisualSphere = kWriteThirdWord;
inline constexpr auto kSetModelCollisionSphere = kWriteFourthWord;
inline constexpr auto kPrepareModelSpheres = kBuildGeometryBoundingSpheres;

}  // namespace tavo::frontend::ui
