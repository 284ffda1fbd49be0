// The volume and controller options the option pages edit (the entries are in menus_api.h).
#pragma once

#include <cstdint>

namespace tavo::frontend::menus {

// Controller words 1, 0, 0, 0 (word 0 = 1), the volume levels 5, 5, 5, then applied.
void ResetOptionDefaults();
// The three levels (0..10) as volumes level x 127 / 10 through the engine's volume setters.
void ApplyVolumeLevels();
// The volume levels back from their backup, applied.
void RevertVolumeEdit();
// The controller words into their backup and into the controller-options page's option bytes.
void BeginControllerOptionsEdit();
// The controller words back from their backup, then ApplyPadOption.
void RevertControllerOptions();
// Hands a waiting pad device over, then sets the pad input flag from controller word 0.
void ApplyPadOption();
// A waiting pad device (not -1) is handed to the pad input with the engine's frame count word,
// and none waits afterwards.
void HandOverPendingPadDevice();
// The pad input flag from controller word 0: from the global when set, else the plain flag.
void SetPadInputFromOption();
// Controller word 0 := value with its effect on the pad input (the controller-options page's
// row 2); a value it already has changes nothing.
void SetPadOptionWord(uint8_t value);

}  // namespace tavo::frontend::menus
