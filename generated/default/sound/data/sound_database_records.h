// The sound database: the catalogue of the resources of the loaded sound data files, the one
// global database and the format version of the file being read. Guest records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"
#include "sound/data/database_containers_records.h"

namespace tavo::sound::data {

struct SoundDatabase {
  vdk::be_u32 table_pointer;  // kSoundDatabaseTable (none of its operations is virtual)
  SoundResourceTable table;
  vdk::be_u32 attached_stream;  // a SoundStream the bank loader owns, read instead of a file; or 0
  SoundObjectMap preloaded;
};
VDK_RECORD_SIZE(SoundDatabase, 108);
VDK_RECORD_OFFSET(SoundDatabase, table, 4);
VDK_RECORD_OFFSET(SoundDatabase, attached_stream, 92);
VDK_RECORD_OFFSET(SoundDatabase, preloaded, 96);

inline constexpr uint32_t kSoundDatabaseGlobalsStart = placed::kSoundDatabaseGlobals.first;

// The one global database, built on first use (GlobalSoundDatabase()).
inline constexpr vdk::GuestPtr<SoundDatabase> kGlobalSoundDatabase{kSoundDatabaseGlobalsStart};
// Bit 0 set once kGlobalSoundDatabase is built.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGlobalSoundDatabaseGuard{kSoundDatabaseGlobalsStart +
                                                                      sizeof(SoundDatabase)};
// The database's class table: one word, the exit routine of the global database.
inline constexpr uint32_t kSoundDatabaseTable =
    kSoundDatabaseGlobalsStart + sizeof(SoundDatabase) + 4;
inline constexpr uint32_t kSoundDatabaseGlobalsEnd = kSoundDatabaseTable + 4;
static_assert(kSoundDatabaseGlobalsEnd <=
              placed::kSoundDatabaseGlobals.first + placed::kSoundDatabaseGlobals.size);

}  // namespace tavo::sound::data
