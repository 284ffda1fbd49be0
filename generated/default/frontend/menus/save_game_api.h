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
struct SetAsideVariables;
// Declares every variable of a checked body, kept and saved, with its values; false when the
// variables' pool could not hold one of them (the others stay declared). With aside, variables
// the declarations replace are set aside there and the new ones counted.
bool TakeSavedVariables(uint32_t body, uint32_t size, SetAsideVariables* aside = nullptr);
// Steps a load takes once a body was read: the whole body checked, the saved variables set
// aside, the body's variables declared, then the old ones freed and the records copied and
// applied. 1 when taken; a body that fails the check, or whose variables the pool cannot hold
// (the old variables put back), changes nothing and is reported as a failed read of the name.
uint8_t TakeSaveBody(uint32_t body, uint32_t size, uint32_t name);
// Record fields 104 to 116 from the option words.
void RefreshProgressOptions();
// The state words and options back from the progress and options records.
void ApplyLoadedProgress();
// 1 while no save was written or read in this run.
uint8_t HasNoSaveData();

}  // namespace tavo::frontend::menus
