// Objects out of the sound database: one object acquired by id, the direct dependencies of an
// entry and the dependency closure of an id, the preloaded objects nobody took forgotten, and the
// read of one resource object through a window of its data.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "sound/framework/sound_ids_records.h"

namespace tavo::sound::data {

struct SoundDatabase;
struct SoundResourceEntry;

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
// deep as the data without using the guest stack.
bool CollectSoundDependencies(vdk::GuestPtr<SoundDatabase> database,
                              vdk::GuestPtr<framework::SoundId> id,
                              vdk::GuestPtr<framework::SoundId> ids,
                              vdk::GuestPtr<vdk::be_u32> count, uint32_t capacity);

// Empties the preloaded map; the objects stay alive.
void ClearPreloadedSoundObjects(vdk::GuestPtr<SoundDatabase> database);

// ---- Host forms.

// Where an entry's direct dependencies lie for one language: the common run and the run of the
// first language group with that code (none: count 0). Guest addresses of SoundIds.
struct SoundDependencyRuns {
  uint32_t common = 0;
  uint32_t common_count = 0;
  uint32_t language = 0;
  uint32_t language_count = 0;
};
SoundDependencyRuns SoundEntryDependencyRuns(vdk::GuestPtr<SoundResourceEntry> entry,
                                             uint32_t language);

// The sound language the dependency records are read for (the sound-language setting).
uint32_t CurrentSoundLanguage();

// One resource object read from the stream (complete object) at the entry's data: the stream
// sought to the data offset, a window of the data size over it (cut to what the stream holds),
// a load scope naming scope_path for the window while the object reads, the unused leading
// string, the object of the entry's type name made and its read slot called.
struct SoundResourceRead {
  uint32_t object = 0;         // the new object, or 0
  bool class_missing = false;  // no class has the entry's type name
};
SoundResourceRead ReadSoundResourceObject(uint32_t stream,
                                          vdk::GuestPtr<SoundResourceEntry> entry,
                                          uint32_t scope_path);

// The diagnostic line for an entry whose type name has no class: its file path, its type name
// and its id's text.
void ReportMissingSoundClass(vdk::GuestPtr<SoundResourceEntry> entry);

}  // namespace tavo::sound::data
