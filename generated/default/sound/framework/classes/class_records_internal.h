// Helpers the class record and registry files share.
#pragma once

#include <cstdint>

namespace tavo::sound::framework {

// No class chain of the engine is deeper than a few levels; a parent chain that goes further
// loops (corrupted records) and ends the walk unmatched.
inline constexpr uint32_t kMaxSoundClassDepth = 64;

// True when the two zero-terminated texts are equal byte for byte (address 0 equals only 0).
bool SoundClassNamesEqual(uint32_t class_name, uint32_t name);

// Plain forms of the registry's entries, for the registration and look-ups of this folder.
uint32_t GetSoundClassRegistry();
void SoundClassRegistryAdd(uint32_t registry, uint32_t record);
uint32_t SoundClassRegistryFind(uint32_t registry, uint32_t name);
uint32_t SoundClassCreateInstance(uint32_t record);
uint32_t SoundClassIsKindOfName(uint32_t record, uint32_t name);

}  // namespace tavo::sound::framework
