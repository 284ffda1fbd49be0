// Objects out of the sound database: one object acquired by id, the direct dependencies of an
// entry and the dependency closure of an id, the preloaded objects nobody took forgotten.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/pointer.h>

#include "sound/data/sound_database_records.h"
#include "sound/framework/ids/sound_ids_records.h"
#include "sound/streams/file_stream_records.h"

namespace tavo::sound::data {

// The object made for the id: the preloaded one (taken out of the preloaded map), else a new one
// read from the entry's data. The caller owns it. 0 when the id has no entry, the entry's file
// cannot be opened, its data lies outside the stream or no class has the entry's type name.
uint32_t AcquireSoundObject(vdk::GuestPtr<SoundDatabase> database,
                            vdk::GuestPtr<framework::SoundId> id);

// The id's direct dependencies for the current sound language: the common ids, then the
// language's ids, copied into the array only when all of them fit the capacity (the count on
// entry). False (count untouched) when the id has no entry; else the count becomes the number of
// direct dependencies, whether or not they were copied.
bool GetSoundEntryDependencies(vdk::GuestPtr<SoundDatabase> database,
                               vdk::GuestPtr<framework::SoundId> id,
                               vdk::GuestPtr<framework::SoundId> ids,
                               vdk::GuestPtr<vdk::be_u32> count);

// Gathers the id and everything it depends on, directly or not, into the array after the count
// ids already there: depth first, an id before its dependencies, each id once. The first id that
// finds the array full is counted without being stored (count = capacity + 1) and ends the walk
// with true. False when an id met on the way has no entry (the ids gathered stay). Iterative: as
// deep as the data without using the guest stack; an entry's dependency list of any length is
// walked whole.
bool CollectSoundDependencies(vdk::GuestPtr<SoundDatabase> database,
                              vdk::GuestPtr<framework::SoundId> id,
                              vdk::GuestPtr<framework::SoundId> ids,
                              vdk::GuestPtr<vdk::be_u32> count, uint32_t capacity);

// Empties the preloaded map; the objects stay alive.
void ClearPreloadedSoundObjects(vdk::GuestPtr<SoundDatabase> database);

// ---- Host forms.

// The guest addresses of the database's table and preloaded map.
inline uint32_t SoundDatabaseTableOf(vdk::GuestPtr<SoundDatabase> database) {
  return database.address() + static_cast<uint32_t>(offsetof(SoundDatabase, table));
}
inline uint32_t SoundDatabasePreloadedOf(vdk::GuestPtr<SoundDatabase> database) {
  return database.address() + static_cast<uint32_t>(offsetof(SoundDatabase, preloaded));
}

// The characters of the entry's file path.
uint32_t SoundResourceEntryFilePath(uint32_t entry);

// A file stream in the caller's guest frame, with no file until Open; the file is given back and
// the stream destroyed with the scope.
class LocalSoundFileStream {
 public:
  LocalSoundFileStream();
  ~LocalSoundFileStream();
  LocalSoundFileStream(const LocalSoundFileStream&) = delete;
  LocalSoundFileStream& operator=(const LocalSoundFileStream&) = delete;

  // Opens the whole file at the path (characters), giving back a file opened before; false when
  // it cannot be opened (the stream then has no file).
  bool Open(uint32_t path);
  // The stream's complete object (its SoundStream face).
  uint32_t address() const { return stream_.address(); }

 private:
  vdk::guest::StackLocal<streams::SoundFileStream> stream_;
};

}  // namespace tavo::sound::data
