// The file codecs and the saved entry-table copies: what other subsystems call. Method 1 packs a
// file with the LZ codec, method 2 with the block dictionary codec; both report their failures
// under the codecs' own error module number.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

#include "script/codecs/codecs_records.h"

namespace tavo::script::codecs {

// ---- Saved entry-table copies ------------------------------------------------------------------

// With flag 0: makes sure the owner's holder holds a one-entry table sized like the live table's
// entry 0 (creating holder, table, items and floats when missing), copies entry 0's items and
// floats into it and returns 1. A non-zero flag does nothing and returns the owner's address.
inline constexpr vdk::guest::Entry<0x82232948,
                                   uint32_t(vdk::GuestPtr<TableOwner> owner, int8_t flag)>
    kSaveEntryTableCopy;

// Functions without a known guest entry that other subsystems call directly.

// Copies the items of saved copy k back into the live table's entry 0 (floats stay); nothing
// when k is not below the saved-copy count or the copy is missing.
void RestoreEntryTableCopy(vdk::GuestPtr<TableOwner> owner, int8_t k);
// Clears the word (and returns 1) when every item value of the table's entry 0 is below 10; 0
// when the word is 0 or a value is 10 or more. The table is not freed.
uint32_t ReleaseFadedEntryTable(vdk::GuestPtr<vdk::be_u32> table_ref);
uint32_t GetOwnerWord(vdk::GuestPtr<TableOwner> owner);
void SetOwnerWord(vdk::GuestPtr<TableOwner> owner, uint32_t word);
// Stores word at +76 of the record the object's keyed table gives for its first key.
void SetKeyedRecordWord(uint32_t object, uint32_t word);

// ---- The file codecs ---------------------------------------------------------------------------

// Obtains the codecs' error module number on the first call.
void RegisterCodecModule();

inline constexpr uint32_t kMethodLz = 1;
inline constexpr uint32_t kMethodBlock = 2;

// Packs source into destination with the method; nothing for another method or a file that does
// not open.
void PackFile(uint32_t source, uint32_t destination, uint32_t method);
// 1 when both files opened and the expansion ran, else 0 (another method included).
uint32_t UnpackFile(uint32_t source, uint32_t destination, uint32_t method);
// The file is moved to the codecs' temporary path and packed (or unpacked) from there back to
// its path; the temporary file stays. Nothing is done when the method is unknown or the move
// fails (another file at the temporary path included), so the file is never lost.
void PackFileInPlace(uint32_t path, uint32_t method);
uint32_t UnpackFileInPlace(uint32_t path, uint32_t method);

}  // namespace tavo::script::codecs
