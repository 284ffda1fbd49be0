// Bank list files: a bank data file loaded into memory for the global database, its text
// listing's ids and definitions, and the commit of the ids to a bank.
#pragma once

#include <cstdint>
#include <string_view>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/own_entries.h>

#include "sound/data/bank_list_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/tree/sound_tree_api.h"

namespace tavo::sound::data {

// Own entries (indices of kSoundBankListMethods): 0 the id set's exit-time teardown.
inline constexpr vdk::guest::Entry<vdk::own::kSoundBankListMethods.Address(0), void()>
    kSoundListIdSetAtExit;

// The order of kSoundListIdSet.
extern const framework::SoundTreeDescriptor kSoundListIdSetOrder;

// The address of the sound data path buffer (kSoundDataPath).
uint32_t GetSoundDataPath();
// kSoundListIdSet, built on the first call (its teardown put on the C runtime's exit list then).
vdk::GuestPtr<framework::SoundTree> GetSoundListIdSet();

// The body of sound::api::kLoadSoundBankList (registered there through an adapter without the
// result, which the game's callers never read). Loads the data file <data path><name>.bnk whole
// into memory and attaches a memory stream over it to the global database (a file that does not
// open leaves the previous attachment), reads its table of contents, then reads the listing
// <data path><name>.lst: every line's id joins kSoundListIdSet, its definitions go to the
// script system's named values. A path that does not fit its 1,024-byte buffer is refused (0,
// nothing read). 1 when the table of contents was read and the listing gave a line, else 0.
uint32_t LoadSoundBankList(uint32_t name);
// Gives every id of kSoundListIdSet, in the set's order, to the bank of that name (made when
// missing) and empties the set (a bank that cannot be had keeps the ids for the next commit);
// then frees the in-memory data file, detaches it from the global database and warms the
// open-file cache with the stream files.
void CommitSoundBankList(uint32_t bank_name);

// Treats one listing line: its id (when the line is long enough to hold both fields) and its
// definition. The listing's reader calls this for every line.
void ParseSoundListLine(std::string_view line);
// The value of the text's first eight characters as hex digits, most significant first (a
// character that is no digit, or one past the text's end, counts as 0).
uint32_t ParseSoundListHex(std::string_view text);
// 0..15 for '0'-'9', 'A'-'F', 'a'-'f'; 0 for any other character.
uint32_t SoundHexDigitValue(uint8_t character);
// The set's order: the second words compared unsigned, then the first words. 1 or 0.
uint32_t SoundListIdLess(vdk::GuestPtr<framework::SoundId> first,
                         vdk::GuestPtr<framework::SoundId> second);

}  // namespace tavo::sound::data
