// Building the front end's pages and opening and closing the front end: the islands the
// navigation, the activation and the UI pages call (the entries are in menus_api.h).
#pragma once

#include <cstdint>

namespace tavo::frontend::menus {

// Creates every material of the front end's pages and decorations (start-up).
void LoadFrontEndMaterials();
// The untextured fill material with the fill colour.
void CreateFillMaterial();
// A material of the named texture with the blend mode on stage 0.
uint32_t CreateFrontEndMaterial(uint32_t texture_name, uint8_t blend_mode);
// Builds every page record, its slot word and the page state after the build (start-up).
void BuildFrontEndPages();
// Opens the front end: the clock paused once, the UI frame on, the page stack empty, row 0.
void OpenFrontEnd();
// Closes it: the clock resumed when the front end paused it, the UI frame off, the pad input set
// from controller option word 0.
void CloseFrontEnd();
// The state the front end leaves behind when it closes (sounds, thumbnails, the pad device).
void LeaveFrontEndState();
// Closes the front end and starts the named level: the only way the front end hands over.
void StartLevelFromFrontEnd(uint32_t level_name);
// A new game: the revisit words and the progress cleared, the first level started; nothing while
// the first level's name word is 0.
void StartNewGame();
// Opens the code-line page for a script.
void OpenFrontEndOnCodeLine();

}  // namespace tavo::frontend::menus
