// The sound database: reading a sound data file's table of contents, creating its preloaded
// resources, the one global database.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>
#include <vdk/guest/method.h>
#include <vdkruntime/own_entries.h>

#include "sound/data/sound_database_records.h"

namespace tavo::sound::data {

// The exit routine the global database's first use lists with the C runtime: destroys it.
inline constexpr vdk::guest::Entry<vdk::own::kSoundDatabaseMethods.Address(0), void()>
    kGlobalSoundDatabaseAtExit;

// The objects the database creates: their own SoundId follows the class table pointer, and their
// slot 2 reads their stored form from a stream (its result is not used).
inline constexpr uint32_t kSoundResourceObjectIdOffset = 4;
inline constexpr vdk::guest::Method<2, void(uint32_t object, uint32_t stream)>
    kSoundResourceObjectRead;

// kGlobalSoundDatabase, built (SoundDatabaseConstruct) on the first call, its destruction listed
// with the C runtime's exit routines.
uint32_t GlobalSoundDatabase();

// Reads the table of contents of the data file at path (zero-terminated) into the database and
// creates the resources marked for preloading (in the reverse of file order) into its preloaded
// map. The database's attached stream is read instead of the file when it is set (the path is
// then never opened, but it is every entry's file path). 1 when the table was read; 0 when the
// file cannot be opened or its header is refused (a header size below 4 or past the data, more
// entries than the bytes left can hold, no memory for the table's nodes): nothing is changed
// then. A table cut short keeps the entries read before the cut.
uint8_t LoadSoundDatabase(uint32_t database, uint32_t path);
// Forgets the preloaded objects (they stay alive) and destroys the table with its node pool.
void DestroySoundDatabase(uint32_t database);

// Creates the entry's resource object from its data in the stream: seeks to the data offset,
// reads through a window of the data size (cut to the bytes the stream holds) under a load scope
// naming scope_path, skips the leading string and lets the object of the entry's class read the
// rest (its slot 2). The new object (the caller owns it), or 0 when the data lies past the end
// of the stream, no class has the entry's type name or the data ends before the object's id
// (the object is deleted; one diagnostic line for each of the last two cases).
uint32_t ReadSoundObjectFromEntry(uint32_t stream, uint32_t entry, uint32_t scope_path);

}  // namespace tavo::sound::data
