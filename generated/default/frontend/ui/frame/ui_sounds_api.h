// The front end's UI sounds: eleven sounds, 0 to 10, each bound once to a sound object; the
// brackets of a stay in the front end; a volume row applied to the sound engine's parameters.
// Sound numbers of the front end: 0 the marker's growth ended, 1 and 9 leaving, 2 cursor moved,
// 3 accepted (and 3 and 8 entering), 4 page changed, 5, 6 and 7 the volume rows 2, 0 and 1,
// 10 refused.
#pragma once

#include <cstdint>

namespace tavo::frontend::ui {

inline constexpr uint32_t kUiSoundCursorMoved = 2;
inline constexpr uint32_t kUiSoundAccepted = 3;
inline constexpr uint32_t kUiSoundPageChanged = 4;
inline constexpr uint32_t kUiSoundRefused = 10;

// Plays the sound; a number above 10 (negative numbers included) or an unbound sound is silent.
void PlayUiSound(uint32_t sound);
// Binds the table once (each id's sound object, 0 for an id the sound engine lacks), pushes one
// sound pause when pause is 1, then plays sounds 3 and 8.
void BindUiSounds(uint32_t pause);
// Plays sounds 1 and 9, then pops one sound pause when resume is 1.
void LeaveFrontEndSounds(uint32_t resume);
// Sets the row's volume parameters to level * 127 / maximum (127 at the maximum, 0 for a maximum
// of 0) and plays the row's sound: row 0 its parameter and sound 6, row 2 its parameter and
// sound 5, row 1 its three parameters and sound 7; any other row is row 1 with its first
// parameter only.
void ApplyVolumeRowLevel(int32_t row, uint32_t level, uint32_t maximum);
// The address of the eleven sound ids, and their count.
uint32_t GetUiSoundIds();
uint32_t GetUiSoundCount();
// Hands (value == 1) to the sound engine's empty entry.
void UiSoundFlagNoOp(uint32_t value);

}  // namespace tavo::frontend::ui
