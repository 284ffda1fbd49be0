// The sound index entry: construction, copy, assignment and its stored form.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "sound/objects/sound_index_entry_records.h"

namespace tavo::sound::objects {

// Default construction: the invalid id, every word and flag 0, an empty related-id list, both
// strings the shared empty buffer (nothing allocated). Also: SoundResourceEntryConstruct.
inline constexpr vdk::guest::Entry<0x8216A210, void(uint32_t entry)> kSoundIndexEntryInit;
// Construction from an id (address of a SoundId), a name text (zero-terminated) and the data
// offset word; flags and data size 0, an empty list, extra_string empty. Returns the entry.
inline constexpr vdk::guest::Entry<0x8216A308, uint32_t(uint32_t entry, uint32_t id, uint32_t name,
                                                        uint32_t data_offset)>
    kSoundIndexEntryConstruct;
// Copy construction: every field, the related ids deep-copied, both strings copied. Returns the
// entry. Also: SoundResourceEntryCopy.
inline constexpr vdk::guest::Entry<0x8216A368, uint32_t(uint32_t entry, uint32_t source)>
    kSoundIndexEntryCopy;
// Assignment of every field (the entry's old strings and list released). Returns the entry.
inline constexpr vdk::guest::Entry<0x8216A518, uint32_t(uint32_t entry, uint32_t source)>
    kSoundIndexEntryAssign;
// The stored form: name, id, data offset, data size, preload word, and the related ids when the
// write (read) version is 2 or more. A read replaces the stored fields; a stream that ends or a
// list that cannot be read leaves the stream failed (its sticky failure), the caller checks it.
inline constexpr vdk::guest::Entry<0x8216A278, void(uint32_t entry, uint32_t stream)>
    kSoundIndexEntryWrite;
inline constexpr vdk::guest::Entry<0x8216A488, void(uint32_t entry, uint32_t stream)>
    kSoundIndexEntryRead;

}  // namespace tavo::sound::objects
