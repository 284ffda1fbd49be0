// Objects out of the sound database: acquisition by id, direct dependencies, the dependency
// closure and the preloaded map's clearing.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <vdk/guest/array.h>

#include "sound/data/database_containers_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/data/sound_database_api.h"
#include "sound/framework/framework_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/streams/streams_api.h"

namespace tavo::sound::data {
namespace {

namespace fw = framework;
using vdk::GuestPtr;
using vdk::guest::At;

constexpr uint32_t kIdBytes = sizeof(fw::SoundId);

uint64_t IdAt(uint32_t address) {
  return At<vdk::be_u64>(address);
}

// True when one of the first `count` ids of the array is the id. An array that lies in one host
// run is compared as stored (big-endian words against the id's stored form).
bool Gathered(uint32_t ids, uint32_t count, uint64_t id) {
  const vdk::guest::GuestArray<vdk::be_u64> array(GuestPtr<vdk::be_u64>{ids}, count);
  if (const vdk::be_u64* host = array.host(); host != nullptr) {
    vdk::be_u64 wanted;
    wanted = id;
    const auto* bytes = reinterpret_cast<const unsigned char*>(host);
    uint64_t stored;
    std::memcpy(&stored, &wanted, sizeof stored);
    for (uint32_t i = 0; i < count; ++i) {
      uint64_t word;
      std::memcpy(&word, bytes + uint64_t{i} * kIdBytes, sizeof word);
      if (word == stored) return true;
    }
    return false;
  }
  for (uint32_t i = 0; i < count; ++i) {
    if (array[static_cast<int32_t>(i)] == id) return true;
  }
  return false;
}

// The entry's direct dependencies for the language: its common ids and the language's run.
objects::SoundLanguageIds DependenciesOf(uint32_t entry, uint32_t language) {
  return objects::SoundLocalizedIdsFor(GuestPtr<SoundDataBlock>{static_cast<uint32_t>(
                                           entry + offsetof(SoundResourceEntry, related_ids))},
                                       language);
}

// One entry whose dependencies the closure walks: its runs and the next one to visit.
struct ClosureLevel {
  objects::SoundLanguageIds runs;
  uint32_t next = 0;

  uint32_t size() const { return runs.common_count + runs.language_count; }
  // The address of the level's next dependency (common ids first).
  uint32_t TakeNext() {
    const uint32_t i = next++;
    return i < runs.common_count ? runs.common + i * kIdBytes
                                 : runs.language + (i - runs.common_count) * kIdBytes;
  }
};

}  // namespace

uint32_t SoundResourceEntryFilePath(uint32_t entry) {
  return At<SoundResourceEntry>(entry).extra_string.text;
}

LocalSoundFileStream::LocalSoundFileStream() {
  streams::kSoundFileStreamConstruct(stream_.address(), 0, 0, 0, 1);
}

LocalSoundFileStream::~LocalSoundFileStream() {
  const uint32_t base_part = stream_.address() + streams::kSoundFileStreamBasePart;
  streams::kSoundFileStreamDestruct(base_part);
  streams::kSoundStreamBaseDestruct(base_part);
}

bool LocalSoundFileStream::Open(uint32_t path) {
  return streams::SoundFileStreamOpen(stream_.address(), path) != 0;
}

uint32_t AcquireSoundObject(GuestPtr<SoundDatabase> database, GuestPtr<fw::SoundId> id) {
  vdk::guest::Enter<"AcquireSoundObject">();
  const uint32_t preloaded = SoundDatabasePreloadedOf(database);
  const uint32_t node = SoundObjectMapFindNode(preloaded, id.address());
  if (node != fw::SoundTreeEnd(GuestPtr<fw::SoundTree>{preloaded})) {
    const uint32_t object = At<vdk::be_u32>(SoundObjectMapObjectOf(node));
    SoundObjectMapErase(preloaded, node);
    return object;
  }
  const uint32_t entry = SoundResourceTableFind(SoundDatabaseTableOf(database), id.address());
  if (entry == 0) return 0;
  const uint32_t path = SoundResourceEntryFilePath(entry);
  LocalSoundFileStream file;
  uint32_t stream = database->attached_stream;
  if (stream == 0) {
    if (!file.Open(path)) return 0;
    stream = file.address();
  }
  return ReadSoundObjectFromEntry(stream, entry, path);
}

bool GetSoundEntryDependencies(GuestPtr<SoundDatabase> database, GuestPtr<fw::SoundId> id,
                               GuestPtr<fw::SoundId> ids, GuestPtr<vdk::be_u32> count) {
  vdk::guest::Enter<"GetSoundEntryDependencies">();
  const uint32_t entry = SoundResourceTableFind(SoundDatabaseTableOf(database), id.address());
  if (entry == 0) return false;
  const objects::SoundLanguageIds runs = DependenciesOf(entry, objects::CurrentSoundLanguage());
  const uint64_t needed = uint64_t{runs.common_count} + runs.language_count;
  if (*count >= needed) {
    fw::kSoundMemCopy(ids.address(), runs.common, runs.common_count * kIdBytes);
    fw::kSoundMemCopy(ids.address() + runs.common_count * kIdBytes, runs.language,
                      runs.language_count * kIdBytes);
  }
  *count = static_cast<uint32_t>(needed);
  return true;
}

bool CollectSoundDependencies(GuestPtr<SoundDatabase> database, GuestPtr<fw::SoundId> id,
                              GuestPtr<fw::SoundId> ids, GuestPtr<vdk::be_u32> count,
                              uint32_t capacity) {
  vdk::guest::Enter<"CollectSoundDependencies">();
  const uint32_t table = SoundDatabaseTableOf(database);
  const uint32_t language = objects::CurrentSoundLanguage();
  // The entries whose dependencies are being visited, outermost first: the recursion of a depth
  // first walk kept on the host, so that a chain of any length needs no guest stack.
  std::vector<ClosureLevel> levels;
  uint32_t visiting = id.address();
  for (;;) {
    // Visit one id: skipped when gathered, counted alone when the array is full, else stored
    // and its entry's dependencies opened as a new level.
    uint32_t gathered = *count;
    const uint64_t value = IdAt(visiting);
    bool opened = false;
    // A count above the capacity (an overflow passed in again) searches only the array.
    if (Gathered(ids.address(), std::min(gathered, capacity), value)) {
    } else if (gathered >= capacity) {
      // An overflow count passed in again stays above the capacity instead of wrapping to 0.
      *count = gathered == UINT32_MAX ? gathered : gathered + 1;
    } else {
      At<vdk::be_u64>(ids.address() + gathered * kIdBytes) = value;
      *count = gathered + 1;
      const uint32_t entry = SoundResourceTableFind(table, visiting);
      if (entry == 0) return false;
      ClosureLevel level{DependenciesOf(entry, language)};
      if (level.size() != 0) {
        levels.push_back(level);
        opened = true;
      }
    }
    // Back to the enclosing levels: after each dependency it has visited, a level ends the walk
    // once the array is full, and a level whose dependencies are all visited returns to its own.
    bool returned = !opened;
    for (;;) {
      if (levels.empty()) return true;
      if (returned && *count >= capacity) return true;
      ClosureLevel& top = levels.back();
      if (top.next < top.size()) {
        visiting = top.TakeNext();
        break;
      }
      levels.pop_back();
      returned = true;
    }
  }
}

void ClearPreloadedSoundObjects(GuestPtr<SoundDatabase> database) {
  vdk::guest::Enter<"ClearPreloadedSoundObjects">();
  SoundObjectMapClear(SoundDatabasePreloadedOf(database));
}

}  // namespace tavo::sound::data
