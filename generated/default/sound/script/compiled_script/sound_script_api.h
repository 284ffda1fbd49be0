// SoundScript: the compiled sound script, its stream reader and the instances it makes.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/script/instance/script_instance_records.h"
#include "sound/script/compiled_script/sound_script_records.h"

namespace tavo::sound::script {

using SoundScriptPtr = vdk::GuestPtr<SoundScript>;

// The script class's deleting destructor and its message operation (which ignores every
// message), at own entries.
inline constexpr vdk::guest::Entry<vdk::own::kSoundScriptInstanceMethods.Address(
                                       kMethodScriptDelete),
                                   uint32_t(uint32_t script, uint32_t flags)>
    kSoundScriptDelete;
inline constexpr vdk::guest::Entry<vdk::own::kSoundScriptInstanceMethods.Address(
                                       kMethodScriptMessage),
                                   void(uint32_t script, uint32_t message, uint32_t data)>
    kSoundScriptHandleMessage;

// An empty script: its method table, class descriptor 0, the owner, version 0, an empty name,
// the header member constructed, nothing loaded. False when the header's index could not be
// made (the script is still safe to destroy).
bool SoundScriptConstruct(SoundScriptPtr script, uint32_t owner);
// Frees the data block, the child offsets, the sound ids and the name; releases the header.
void SoundScriptDestruct(SoundScriptPtr script);
uint32_t SoundScriptDelete(uint32_t script, uint32_t flags);
void SoundScriptHandleMessage(uint32_t script, uint32_t message, uint32_t data);

// Reads a script from a sound stream: version, name, header words by version, the flags word
// (versions 8 and up), the child offset count (9 and up), the data block, the child offsets
// (9 and up), the referenced sound ids, then builds the event table. True when the script ends
// up loaded. A stream that fails, a section or child offset outside the data block, or a size
// past the reader's bounds refuses the script: nothing is loaded (logged once) and the data
// block, if any was read, is freed.
bool ReadSoundScript(SoundScriptPtr script, uint32_t stream);

// The loaded data block, 0 while none is loaded.
uint32_t SoundScriptGetData(SoundScriptPtr script);
// Bits 0 to 2 of the flags word.
uint32_t SoundScriptGetLifetimeMode(SoundScriptPtr script);
// The script whose header member is at the address.
SoundScriptPtr ScriptOfHeader(uint32_t header);

// A new instance of the script (kSoundAlloc), told to the instance registry (its slot 2) when
// the script has one; 0 when the block cannot be allocated.
uint32_t SoundScriptCreateInstance(SoundScriptPtr script);

}  // namespace tavo::sound::script
