// The save game's routines without an address (SaveGameToStorage and LoadGameFromStorage are
// entries of menus_api.h): the body's writer, checker and reader, and the progress record's
// exchange with the state words.
#pragma once

#include <cstdint>

namespace tavo::frontend::menus {

// Writes the body (the progress record's saved bytes, the options record, the saved variables'
// records, the end marker) into the 4,096-byte buffer; returns its size. A variable whose record
// would not fit whole ends the list.
uint32_t BuildSaveBody(uint32_t buffer);
// True when the whole body of size bytes is well formed: both records, known types, names and
// texts ending at their zero, every count inside the body and an end marker.
bool CheckSaveBody(uint32_t body, uint32_t size);
// Declares every variable of a checked body, kept and saved, with its values.
void TakeSavedVariables(uint32_t body, uint32_t size);
// Steps a load takes once a body was read: the whole body checked, then the saved variables
// replaced, the records copied and applied, the loaded variables declared. 1 when taken; a body
// that fails the check changes nothing and is reported as a failed read of the name.
uint8_t TakeSaveBody(uint32_t body, uint32_t size, uint32_t name);
// Record fields 104 to 116 from the option words.
void RefreshProgressOptions();
// The state words and options back from the progress and options records.
void ApplyLoadedProgress();
// 1 while no save was written or read in this run.
uint8_t HasNoSaveData();

}  // namespace tavo::frontend::menus
