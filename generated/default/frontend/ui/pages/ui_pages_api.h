// The menu pages of the front end (the volume, name-entry, save-slot, saved-games, unlock list and
// grid, text sheet, picture and code pages), the notice line and the score status with its button
// legend, and the front-end services that change what these pages show (volume levels, the typed
// name, the save-slot thumbnails). The page routines take no arguments and draw on the current
// text view; the UI frame's page dispatch calls them (they are declared with its page table in
// ui_frame_api.h); the helpers and services here are the pages' own.
#pragma once

#include <cstdint>

#include "frontend/ui/frame/ui_frame_api.h"
#include "frontend/ui/pages/ui_pages_records.h"

namespace tavo::frontend::ui {

// ---- Page 8, sound volume

// Ten segments from (x, y): the first `level` lit.
void DrawLevelBar(uint8_t level, float x, float y);
// The selected row's level up (to 10) or down (from 0) and applied while page 8 is current.
void RaiseVolumeLevel();
void LowerVolumeLevel();

// ---- Page 0, name entry and its keyboard

// Accept on the selected key: types it, or deletes on the last key.
void PressNameEntryKey();
// Types ch (a to z upper-cased) or, with is_delete non-zero, deletes one character.
void TypeNameCharacter(uint8_t ch, int32_t is_delete);

// ---- Page 14, save slots

void DrawSaveSlotSideSprites();
void SelectPreviousSaveSlot();
void SelectNextSaveSlot();
void SwapSaveThumbnailTextures();
// Frees both thumbnails and the save-slot list and returns the loader to its start.
void ReleaseSaveThumbnails();

// ---- Pages 5 and 25, text sheets

// The text in black offset by the shadow constant, then in colour at (x, y).
void DrawUiTextBlackShadow(uint32_t text, uint32_t colour, float x, float y);

// ---- The ordinary pages' notice line, score status and button legend

void DrawNoticeLine();
void DrawScoreStatus();
void DrawButtonLegend();

}  // namespace tavo::frontend::ui
