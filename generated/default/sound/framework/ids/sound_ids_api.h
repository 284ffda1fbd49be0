// SoundId: 64-bit ids, high word first, their generation and their text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/sound_ids_records.h"

namespace tavo::sound::framework {

// Copies both words of the source id to the destination.
inline constexpr vdk::guest::Entry<0x82151A30, void(vdk::GuestPtr<SoundId> destination,
                                                    vdk::GuestPtr<SoundId> source)>
    kSoundIdCopy;
// Fills the id from the system time and the C runtime's random generator: second word 1, first
// word never 0.
// also: SoundIdGenerate
inline constexpr vdk::guest::Entry<0x82151A48, void(vdk::GuestPtr<SoundId> destination)>
    kGenerateSoundId;

// The id as one unsigned 64-bit number (high word first).
uint64_t SoundIdValue(vdk::GuestPtr<SoundId> id);
// Writes the 64-bit number as an id.
void StoreSoundId(vdk::GuestPtr<SoundId> id, uint64_t value);
// Three-way comparison of two ids as unsigned 64-bit numbers: -1, 0 or 1.
int CompareSoundIds(vdk::GuestPtr<SoundId> a, vdk::GuestPtr<SoundId> b);
// 1 when both words equal those of kSoundInvalidId.
bool SoundIdIsInvalid(vdk::GuestPtr<SoundId> id);

// Does nothing; the id-carrying base class runs it on its id field before generating the id.
void SoundNoOp();

// The longest text the id parsers look at: the 18-character form and its terminator.
inline constexpr uint32_t kSoundIdTextLength = 18;

// Accumulates hexadecimal digits of the guest text until a stop character (the terminator, a
// hyphen and other separators); characters that are neither digits nor stops are skipped. Reads
// at most max_length characters (a text without a stop ends there). Wraps at 32 bits.
uint32_t ParseHexNumber(uint32_t text, uint32_t max_length = kSoundIdTextLength + 1);
// The same rule on host text (stops at the end of the view).
uint32_t ParseHexNumberText(std::string_view text);

// Parses the 18-character form 0000000A-0001-00FF (hyphens at 8 and 13, terminator at 18) into
// the destination: true; false leaves the destination untouched. Reads at most 19 characters.
bool ParseSoundId(vdk::GuestPtr<SoundId> destination, uint32_t text);
// The same rule on host text: the id, or nothing when the hyphens or the end are misplaced.
std::optional<uint64_t> ParseSoundIdText(std::string_view text);

// Writes the 18-character form of the id (upper-case digits) and its terminator into
// kSoundIdTextBuffer and returns the buffer's address. The next call overwrites it.
uint32_t FormatSoundId(vdk::GuestPtr<SoundId> id);

}  // namespace tavo::sound::framework
