// The sound database's operations on many ids or the whole table: construction, batch
// preloading grouped by file, emptying and merging the table, the closure of an id or a list.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/ids/sound_ids_records.h"

namespace tavo::sound::data {

struct SoundDatabase;
struct SoundResourceTable;

// The empty database: its table (header in the pool's inline slot), no attached stream, an empty
// unique preloaded map. Returns the database.
vdk::GuestPtr<SoundDatabase> SoundDatabaseConstruct(vdk::GuestPtr<SoundDatabase> database);

// Creates the objects of the listed ids that are in the table and not yet preloaded, one file
// at a time (files in path order, each file's entries in request order), and records them in the
// preloaded map under the ids they carry.
void PreloadSoundObjects(vdk::GuestPtr<SoundDatabase> database,
                         vdk::GuestPtr<framework::SoundId> ids, uint32_t count);
// The same; the number of objects it recorded in the preloaded map (0: the batch resolved
// nothing).
uint32_t PreloadSoundObjectsCounted(vdk::GuestPtr<SoundDatabase> database,
                                    vdk::GuestPtr<framework::SoundId> ids, uint32_t count);

// Erases every entry of the table and frees its node chunks; the table stays usable.
void ClearSoundResourceTable(vdk::GuestPtr<SoundDatabase> database);

// Copies the other table into the database's, its entries replacing those of equal ids.
void MergeSoundResourceTable(vdk::GuestPtr<SoundDatabase> database,
                             vdk::GuestPtr<SoundResourceTable> other);

// The closure of one id into the array; the cell holds the capacity on entry and the number of
// ids gathered on return (above the capacity: the array overflowed).
bool CollectSoundClosure(vdk::GuestPtr<SoundDatabase> database,
                         vdk::GuestPtr<framework::SoundId> id,
                         vdk::GuestPtr<framework::SoundId> ids,
                         vdk::GuestPtr<vdk::be_u32> count_cell);
// The same for every id of the list in turn into one array; stops at the first id without an
// entry (false) or the first overflow (true).
bool CollectSoundClosureForList(vdk::GuestPtr<SoundDatabase> database,
                                vdk::GuestPtr<framework::SoundId> list, uint32_t list_length,
                                vdk::GuestPtr<framework::SoundId> ids,
                                vdk::GuestPtr<vdk::be_u32> count_cell);

}  // namespace tavo::sound::data
