// The sound database's dependency closure, ratio in one run: the closure of a root id over a
// table of 1,000 entries (each with two common dependencies and one for the current language, the
// language ids closing cycles) gathered into a 1,024-id array, against the same iterative walk on
// host structures (an ordered map of host entries, the gathered ids in a host array searched
// linearly). Both gather the same 1,000 ids in the same order.
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include <benchmark/benchmark.h>

#include "guest_pair_bench.h"
#include "sound/data/batch_preload_api.h"
#include "sound/data/database_containers_api.h"
#include "sound/data/database_objects_api.h"
#include "sound/framework/memory/sound_locks_api.h"
#include "sound/framework/memory/sound_memory_api.h"
#include "sound/framework/strings/sound_string_api.h"
#include "sound/objects/localized_id_lists_api.h"
#include "sound/objects/sound_index_entry_api.h"

namespace {

namespace data = tavo::sound::data;
namespace fw = tavo::sound::framework;
namespace objects = tavo::sound::objects;
using tavo::bench::Put;

// Every index below kEntries descends from entry 0, so the closure is the whole table. kCapacity
// is larger, so the walk ends because no dependency is left, not because the array is full.
constexpr uint32_t kEntries = 1000;
constexpr uint32_t kCapacity = 1024;
constexpr uint32_t kLanguage = 0x66722020;  // "fr  "
constexpr uint32_t kOtherLanguage = 0x64652020;
constexpr uint32_t kDatabase = 0x82500000;
constexpr uint32_t kCell = 0x82500100;
constexpr uint32_t kRoot = 0x82500108;
constexpr uint32_t kEntry = 0x82500200;
constexpr uint32_t kDepIds = 0x82500300;
constexpr uint32_t kRanges = 0x82500400;
constexpr uint32_t kGathered = 0x82510000;
constexpr uint32_t kEmptyWord = 0x82837578;
constexpr uint32_t kEmptyBuffer = 0x82500180;
constexpr uint32_t kNilColour = 0x8283757C + 12;

// The multiplier shares no factor with the modulus, so the ids are distinct for the indexes used.
// They do not sort by index: IdOf(1) ends in 9E3779B1 and IdOf(2) in 3C6EF363, so the ordered
// table gets its entries out of order.
uint64_t IdOf(uint32_t i) {
  return 0x5D00000000000000ull | (uint64_t{i} * 0x9E3779B1u % 0xFFFFFFFFu);
}

// Entry i depends on 2i+1 and 2i+2 (those below kEntries) and, for the current language, on
// (7i + 3) mod kEntries; another language's group comes first and is never taken.
struct Dependencies {
  std::vector<uint64_t> common;
  uint64_t language;
};
// Entry 0 gives 1 and 2 in common and 3 for the language. Entry 499 keeps only 999, since 1000 is
// out of range, and gives 496 for the language. From entry 500 on there is no common dependency.
// No entry names itself, as 6i + 3 is odd and so never a multiple of 1000.
Dependencies DependenciesOf(uint32_t i) {
  Dependencies d;
  for (uint32_t child : {2 * i + 1, 2 * i + 2})
    if (child < kEntries) d.common.push_back(IdOf(child));
  d.language = IdOf((7 * i + 3) % kEntries);
  return d;
}

uint32_t StandInAlloc(uint32_t size) {
  return vdk::heap::ProcessHeap()->Allocate(size);
}
void StandInFree(uint32_t block) {
  if (block != 0) vdk::heap::ProcessHeap()->Free(block);
}
uint32_t StandInCreateLock() {
  return 0x82500180;
}
void StandInLock(uint32_t) {}

void PutId(uint32_t address, uint64_t id) {
  Put(address, static_cast<uint32_t>(id >> 32));
  Put(address + 4, static_cast<uint32_t>(id));
}

// The guest table: every entry built as the data file's reader leaves it.
void BuildGuestTable() {
  data::SoundDatabaseConstruct(vdk::GuestPtr<data::SoundDatabase>(kDatabase));
  const uint32_t table = kDatabase + offsetof(data::SoundDatabase, table);
  data::SoundResourceTableReserve(table, kEntries);
  for (uint32_t i = 0; i < kEntries; ++i) {
    objects::kSoundIndexEntryInit(kEntry);
    PutId(kEntry, IdOf(i));
    const Dependencies d = DependenciesOf(i);
    const uint32_t common = static_cast<uint32_t>(d.common.size());
    for (uint32_t k = 0; k < common; ++k)
      PutId(kDepIds + 8 * k, d.common[k]);
    // For entry 0 the array is IdOf(1), IdOf(2), IdOf(0), IdOf(3), with common = 2. The ranges
    // index this whole array, common ids included, so the other language's range starts at 2 and
    // the current one's at 3.
    PutId(kDepIds + 8 * common, IdOf(0));  // the other language's id
    PutId(kDepIds + 8 * (common + 1), d.language);
    for (const auto& [slot, code, first] :
         {std::tuple{0u, kOtherLanguage, common}, std::tuple{1u, kLanguage, common + 1}}) {
      Put(kRanges + 12 * slot, code);
      Put(kRanges + 12 * slot + 4, 1);
      Put(kRanges + 12 * slot + 8, first);
    }
    objects::kSoundLocalizedIdListSet(kEntry + offsetof(data::SoundResourceEntry, related_ids),
                                      common, 2, kRanges, kDepIds);
    data::SoundResourceTableInsert(table, kEntry);
    data::SoundResourceEntryDestroy(kEntry);
  }
}

// The same entries on the host, and the same walk.
struct HostRange {
  uint32_t code;
  uint32_t count;
  uint32_t first;
};
struct HostEntry {
  uint32_t common_count;
  std::vector<HostRange> ranges;
  std::vector<uint64_t> ids;
};
// One entry whose dependencies are being followed. The pointers borrow from the entry's ids, which
// stay put because the table is const during the walk. next counts through the common ids and then
// on into the language ids.
struct HostLevel {
  const uint64_t* common;
  uint32_t common_count;
  const uint64_t* language;
  uint32_t language_count;
  uint32_t next;
};

std::map<uint64_t, HostEntry> BuildHostTable() {
  std::map<uint64_t, HostEntry> table;
  for (uint32_t i = 0; i < kEntries; ++i) {
    const Dependencies d = DependenciesOf(i);
    HostEntry e;
    e.common_count = static_cast<uint32_t>(d.common.size());
    e.ids = d.common;
    e.ids.push_back(IdOf(0));
    e.ids.push_back(d.language);
    e.ranges = {{kOtherLanguage, 1, e.common_count}, {kLanguage, 1, e.common_count + 1}};
    table.emplace(IdOf(i), std::move(e));
  }
  return table;
}

bool HostGathered(const uint64_t* gathered, uint32_t count, uint64_t id) {
  for (uint32_t i = 0; i < count; ++i)
    if (gathered[i] == id) return true;
  return false;
}

// Depth-first walk with its own stack, gathering each id before its dependencies: entries 0, 1, 3,
// 7 and 15 come first. count is input as well as output. The result is false only when an id has
// no entry, and that id stays gathered; a full array still gives true.
bool HostClosure(const std::map<uint64_t, HostEntry>& table, uint64_t root, uint32_t language,
                 uint64_t* gathered, uint32_t& count, uint32_t capacity) {
  std::vector<HostLevel> levels;
  uint64_t visiting = root;
  for (;;) {
    const uint32_t n = count;
    bool opened = false;
    // The search is clamped because count can go past capacity while the array cannot.
    if (HostGathered(gathered, n < capacity ? n : capacity, visiting)) {
    } else if (n >= capacity) {
      // The id does not fit: it is counted but not stored, so a count above capacity tells the
      // caller that something was left out.
      count = n + 1;
    } else {
      // Recording the id before following its dependencies is what ends cycles. Entry 571 names
      // entry 0 for the language (7 * 571 + 3 = 4000), and that second visit finds the id and
      // opens no level.
      gathered[n] = visiting;
      count = n + 1;
      const auto found = table.find(visiting);
      if (found == table.end()) return false;
      const HostEntry& e = found->second;
      HostLevel level{e.ids.data(), e.common_count, nullptr, 0, 0};
      for (const HostRange& r : e.ranges)
        if (r.code == language) {
          level.language = e.ids.data() + r.first;
          level.language_count = r.count;
          break;
        }
      if (level.common_count + level.language_count != 0) {
        levels.push_back(level);
        opened = true;
      }
    }
    // Set when a subtree has just ended. The capacity test below waits for that, so a level opened
    // by the id that filled the array still tries its first dependency.
    bool returned = !opened;
    for (;;) {
      if (levels.empty()) return true;
      if (returned && count >= capacity) return true;
      HostLevel& top = levels.back();
      if (top.next < top.common_count + top.language_count) {
        // The cursor moves before the descent, so the level resumes at the following dependency
        // when it is on top again. For entry 0, i = 2 is past the two common ids and takes
        // language[0].
        const uint32_t i = top.next++;
        visiting = i < top.common_count ? top.common[i] : top.language[i - top.common_count];
        break;
      }
      levels.pop_back();
      returned = true;
    }
  }
}

void SoundDataClosureVsHost(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(64);
  tavo::bench::TableOverrides overrides;
  overrides.Install(fw::kSoundAlloc.kAddress, vdk::guest::HostFunction<&StandInAlloc>(),
                    vdk::guest::TypedHostFunction<&StandInAlloc>());
  overrides.Install(fw::kSoundFree.kAddress, vdk::guest::HostFunction<&StandInFree>(),
                    vdk::guest::TypedHostFunction<&StandInFree>());
  overrides.Install(fw::kCreateSoundLock.kAddress, vdk::guest::HostFunction<&StandInCreateLock>(),
                    vdk::guest::TypedHostFunction<&StandInCreateLock>());
  overrides.Install(fw::kSoundLockEnter.kAddress, vdk::guest::HostFunction<&StandInLock>(),
                    vdk::guest::TypedHostFunction<&StandInLock>());
  overrides.Install(fw::kSoundLockLeave.kAddress, vdk::guest::HostFunction<&StandInLock>(),
                    vdk::guest::TypedHostFunction<&StandInLock>());
  Put(kNilColour, 1);
  vdk::guest::At<vdk::be_u8>(kEmptyBuffer) = 0;
  Put(kEmptyWord, kEmptyBuffer);
  // The guest call below takes no language argument, while HostClosure is passed kLanguage; both
  // must use the same one or the closures differ.
  objects::kSoundLanguageSettingSet(objects::kGetSoundLanguageSetting(), kLanguage);
  BuildGuestTable();
  PutId(kRoot, IdOf(0));
  const auto table = BuildHostTable();
  std::vector<uint64_t> host_gathered(kCapacity);
  const auto database = vdk::GuestPtr<data::SoundDatabase>(kDatabase);
  uint32_t guest_count = 0;
  uint32_t host_count = 0;
  tavo::bench::TimePair(
      state, 1.0,
      [&] {
        // Without the reset a second run would find the root already gathered and return at once.
        host_count = 0;
        benchmark::DoNotOptimize(
            HostClosure(table, IdOf(0), kLanguage, host_gathered.data(), host_count, kCapacity));
      },
      [&] {
        // The cell carries the capacity in and the count out, so it is filled again before each
        // call.
        Put(kCell, kCapacity);
        benchmark::DoNotOptimize(data::CollectSoundClosure(
            database, vdk::GuestPtr<fw::SoundId>(kRoot), vdk::GuestPtr<fw::SoundId>(kGathered),
            vdk::GuestPtr<vdk::be_u32>(kCell)));
        guest_count = tavo::bench::Get(kCell);
      },
      "host_ns", "guest_ns");
  if (guest_count != kEntries || host_count != kEntries) {
    state.SkipWithError("the closure did not gather every entry");
  }
  for (uint32_t i = 0; i < kEntries; ++i) {
    const uint64_t guest = uint64_t{tavo::bench::Get(kGathered + 8 * i)} << 32 |
                           tavo::bench::Get(kGathered + 8 * i + 4);
    if (guest != host_gathered[i]) {
      state.SkipWithError("the guest and host closures differ");
      break;
    }
  }
  data::ClearSoundResourceTable(database);
}
BENCHMARK(SoundDataClosureVsHost)->Unit(benchmark::kMicrosecond);

}  // namespace
