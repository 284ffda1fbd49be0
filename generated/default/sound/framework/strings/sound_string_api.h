// SoundString: one word pointing at an exactly sized text or at the shared empty buffer; formatted
// strings.
#pragma once

#include <cstdint>
#include <string>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdk/guest/varargs.h>

#include "sound/framework/strings/sound_string_records.h"
namespace tavo::sound::framework {

using SoundStringPtr = vdk::GuestPtr<SoundString>;

// Construction from a zero-terminated text (not null). When kSoundAlloc fails the string is left
// empty (the shared buffer) and the failure is logged once.
inline constexpr vdk::guest::Entry<0x821522F0, SoundStringPtr(SoundStringPtr string, uint32_t text)>
    kSoundStringFromCString;
// Copy construction; a source whose word is 0 counts as empty.
inline constexpr vdk::guest::Entry<0x82145988,
                                   SoundStringPtr(SoundStringPtr string, SoundStringPtr source)>
    kSoundStringCopy;
// Assignment from a zero-terminated text: the new text is built before the old one is released,
// so the text may lie in the string's own buffer.
inline constexpr vdk::guest::Entry<0x8214B9C8, SoundStringPtr(SoundStringPtr string, uint32_t text)>
    kSoundStringAssign;
// Destruction: frees the buffer unless it is the shared one; the word is not cleared.
inline constexpr vdk::guest::Entry<0x82140E38, void(SoundStringPtr string)> kSoundStringRelease;
// Assignment from another SoundString (a source word of 0 counts as empty).
inline constexpr vdk::guest::Entry<0x8216A3E8,
                                   SoundStringPtr(SoundStringPtr target, SoundStringPtr source)>
    kSoundStringAssignString;

// The shared empty buffer's address (the word at kSoundEmptyStringWord).
uint32_t SoundEmptyBuffer();
// The string's text (bytes up to the terminator, at most max_length), for host callers.
std::string SoundStringText(SoundStringPtr string, uint32_t max_length = 0xFFFF);

// The allocator's element destruction: kSoundStringRelease (the allocator object is ignored).
void SoundStringDestroy(uint32_t allocator, SoundStringPtr string);
// Release, then with bit 0 of the flags the string object itself goes to operator delete.
SoundStringPtr SoundStringDelete(SoundStringPtr string, uint32_t flags);
// True when the first zero-terminated name sorts before the second (unsigned bytes, as strcmp).
bool SoundNameLess(uint32_t comparator, uint32_t first, uint32_t second);

// Appends the zero-terminated text to the string's text (an empty text changes nothing). When
// kSoundAlloc fails the string is left empty (the shared buffer) and the failure is logged once.
SoundStringPtr SoundStringAppend(SoundStringPtr string, uint32_t text);
// Default construction: the shared empty buffer, the old word not looked at.
void SoundStringInitEmpty(SoundStringPtr string);
// Assignment of length bytes of text (terminated at length); the text may lie in the string.
void SoundStringAssignCounted(SoundStringPtr string, uint32_t text, uint32_t length);
// printf-style assignment through the one 512-byte format buffer: a null format does nothing, a
// text of 512 bytes or more (terminator included) leaves the string unchanged.
void SoundStringFormat(SoundStringPtr string, uint32_t format, vdk::guest::VarArgs args);
void SoundStringFormatV(SoundStringPtr string, uint32_t format, uint32_t va_list);
// The engine's debug trace hooks: they take their arguments and do nothing.
void SoundDebugTrace(uint32_t value);
void SoundDebugTraceAt(uint32_t message, uint32_t file, uint32_t line);

}  // namespace tavo::sound::framework
