// The parameter object's base part, reached by address: construction and destruction, the
// listener set and its notification passes, the float store and the address-of-value read.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdkruntime/own_entries.h>

#include "sound/framework/parameters/sound_parameter_records.h"
#include "sound/framework/parameters/value_refs_api.h"

namespace tavo::sound::framework {

// Builds the base part with a copy of the name; returns the parameter.
inline constexpr vdk::guest::Entry<0x8215B040, uint32_t(uint32_t parameter, uint32_t name)>
    kSoundParameterConstruct;
// Tells the listeners of the destruction, releases the name and the listener set.
inline constexpr vdk::guest::Entry<0x8215AE00, void(uint32_t parameter)> kSoundParameterDestruct;
// The destructor, then the memory back to the sound heap when bit 0 of the flags is set.
inline constexpr vdk::guest::Entry<0x8215B0B0, uint32_t(uint32_t parameter, uint32_t flags)>
    kSoundParameterDelete;
// The class's deallocation function: the block back to the sound heap.
inline constexpr vdk::guest::Entry<0x8215AF30, void(uint32_t block)> kSoundParameterFree;
// Adds or removes a listener (each at most once; neither is an error when it changes nothing).
inline constexpr vdk::guest::Entry<0x8215AF38, void(uint32_t parameter, uint32_t listener)>
    kAddParameterListener;
inline constexpr vdk::guest::Entry<0x8215B100, void(uint32_t parameter, uint32_t listener)>
    kRemoveParameterListener;
// Calls every listener's changed (slot 0) or read (slot 2) operation, in ascending order.
inline constexpr vdk::guest::Entry<0x8215A898, void(uint32_t parameter)> kNotifyParameterChanged;
inline constexpr vdk::guest::Entry<0x8215A908, void(uint32_t parameter)> kNotifyParameterRead;
// Stores the float at +28, then tells the listeners of the change.
inline constexpr vdk::guest::Entry<0x82145980, void(uint32_t parameter, float value)>
    kSoundParameterSetValue;
// Tells the listeners of the read, then returns the address of the value (+28).
inline constexpr vdk::guest::Entry<0x8214A528, uint32_t(uint32_t parameter)>
    kSoundParameterGetValuePtr;

// ---- Further value access of the base part.

// The byte value's accessors are the truth-value ones (the byte at +28).
inline constexpr auto kSoundParameterGetBytePtr = kSoundParameterGetBoolPtr;
inline constexpr auto kSoundParameterSetByte = kSoundParameterSetBool;

// A second copy of kSoundParameterGetValuePtr, used for string parameters: tells the listeners of
// the read, then returns the address of the value (+28, a SoundString there).
// also: StringParameterGetValuePtr
uint32_t SoundParameterGetValuePtrCopy(uint32_t parameter);

// ---- Listeners.

// The body of kRemoveParameterListener, for host callers that stand in front of it.
void RemoveParameterListener(uint32_t parameter, uint32_t listener);

// A listener slot that ignores the notice (listeners that follow only some of the three).
inline constexpr vdk::guest::Entry<vdk::own::kSoundParameterMethods.Address(1),
                                   void(uint32_t listener, uint32_t parameter)>
    kIgnoreParameterNotice;

// The listener-set walk of the notification passes: calls the slot of every listener, lowest
// address first. Bounded by the set's count, so a damaged set cannot loop.
void NotifyParameterListeners(uint32_t parameter, uint32_t slot);

}  // namespace tavo::sound::framework
