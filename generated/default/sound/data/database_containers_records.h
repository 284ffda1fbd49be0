// The sound database's containers: the resource entry, the table of contents with its node
// pool, the map of preloaded objects, the entries grouped by file and the preload list. Guest
// records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/tree/node_pool_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/framework/strings/sound_string_records.h"
#include "sound/framework/tree/sound_tree_records.h"
#include "sound/objects/localized_id_lists_records.h"
#include "sound/objects/sound_index_entry_records.h"

namespace tavo::sound::data {

// One resource of a sound data file: where its serialised form lies (data_offset, data_size),
// whether it is created while its file loads (preload), what it depends on (related_ids), its
// class (name) and the file it was read from (extra_string, not stored in the file). The record
// is the sound index entry.
using SoundResourceEntry = objects::SoundIndexEntry;
// The dependencies are a grouped id block: loose ids, then runs of ids each tagged with a 32-bit
// key (a language code), which is the localised id list's record.
using SoundDataBlock = objects::SoundLocalizedIdList;
using SoundIdGroup = objects::SoundLanguageRange;

// The format version of the data file being read (kept after the load): from 2 the entries carry
// their dependencies, from 3 in the block's new form.
inline constexpr auto kSoundDataFormatVersion = objects::kSoundIndexReadVersion;

// An element of the table of contents (at +16 of its node): the id, then the entry.
struct SoundResourceTableElement {
  framework::SoundId key;
  SoundResourceEntry entry;
};
VDK_RECORD_SIZE(SoundResourceTableElement, 52);
VDK_RECORD_OFFSET(SoundResourceTableElement, entry, 8);
inline constexpr uint32_t kSoundResourceTableNodeSize = 16 + sizeof(SoundResourceTableElement);

// The table of contents: a unique map from SoundId to entry whose nodes (the head node first, in
// the inline slot) come from its own node pool.
struct SoundResourceTable {
  framework::SoundTree tree;
  framework::SoundNodePool<kSoundResourceTableNodeSize> pool;
};
VDK_RECORD_SIZE(SoundResourceTable, 88);
VDK_RECORD_OFFSET(SoundResourceTable, pool, 12);

// The preloaded objects nobody has taken yet: a unique map from SoundId to an object it does not
// own (32-byte nodes: id at +16, object at +24).
using SoundObjectMap = framework::SoundTree;
struct SoundObjectMapElement {
  framework::SoundId key;
  vdk::be_u32 object;
  vdk::Pad<4> unused_12;
};
VDK_RECORD_SIZE(SoundObjectMapElement, 16);
VDK_RECORD_OFFSET(SoundObjectMapElement, object, 8);

// Entries grouped by the file they come from: a map (duplicates allowed) whose key is a pointer
// to the characters of a path it does not own.
using SoundEntriesByPath = framework::SoundTree;
struct SoundEntriesByPathElement {
  vdk::be_u32 path;
  SoundResourceEntry entry;
};
VDK_RECORD_SIZE(SoundEntriesByPathElement, 48);
VDK_RECORD_OFFSET(SoundEntriesByPathElement, entry, 4);
inline constexpr uint32_t kSoundEntriesByPathNodeSize = 16 + sizeof(SoundEntriesByPathElement);

// A circular list of entries: the head node's entry is never used; an empty list's head points
// at itself both ways.
struct SoundEntryList {
  vdk::be_u32 head;
  vdk::be_u32 count;
};
VDK_RECORD_SIZE(SoundEntryList, 8);
VDK_RECORD_OFFSET(SoundEntryList, count, 4);

struct SoundEntryListNode {
  vdk::be_u32 next;
  vdk::be_u32 previous;
  SoundResourceEntry entry;
};
VDK_RECORD_SIZE(SoundEntryListNode, 52);
VDK_RECORD_OFFSET(SoundEntryListNode, previous, 4);
VDK_RECORD_OFFSET(SoundEntryListNode, entry, 8);

}  // namespace tavo::sound::data
