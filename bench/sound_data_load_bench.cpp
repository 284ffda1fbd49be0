// The sound database's data file, ratio in one run: a 2,000-entry file of format version 3 (each
// entry with three dependencies, two loose and one of a language group; one entry in four
// preloaded) loaded from a memory stream attached to a fresh database, its 500 preloaded objects
// created by class name and recorded, then everything released; against a host parser of the
// same layout (the same byte-order rule) into host maps, with the same objects made from their
// windows of the data.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdkruntime/own_entries.h>

#include "../tests/game/sound_data_file_writer.h"
#include "guest_pair_bench.h"
#include "sound/data/batch_preload_api.h"
#include "sound/data/data_api.h"
#include "sound/data/data_records.h"
#include "sound/framework/framework_api.h"
#include "sound/streams/streams_api.h"

namespace {

namespace data = tavo::sound::data;
namespace fw = tavo::sound::framework;
namespace st = tavo::sound::streams;
using tavo::bench::Put;
using tavo::sound::data::test::Bytes;

constexpr uint32_t kEntries = 2000;
constexpr uint32_t kPreloadEvery = 4;
constexpr char kClassName[] = "BenchSound";

// Guest cells: the database, the attached stream, the texts, the class record, the file.
constexpr uint32_t kDatabase = 0x82500000;
constexpr uint32_t kStream = 0x82500100;
constexpr uint32_t kEmptyText = 0x82500140;
constexpr uint32_t kPath = 0x82500150;
constexpr uint32_t kName = 0x82500190;
constexpr uint32_t kRecord = 0x825001C0;
constexpr uint32_t kObjectTable = 0x82500200;
constexpr uint32_t kFile = 0x82510000;
constexpr uint32_t kLockBlock = 0x82580000;
// The bench class's code: factory, deleting destructor, read (addresses of A's own block no
// function of the game takes).
constexpr uint32_t kFactory = vdk::own::kSoundDatabaseMethods.Address(29);
constexpr uint32_t kDelete = vdk::own::kSoundDatabaseMethods.Address(30);
constexpr uint32_t kRead = vdk::own::kSoundDatabaseMethods.Address(31);
// The table word at 0, the id in the two words from 4 and the read word at 12.
constexpr uint32_t kObjectSize = 16;

uint32_t StandInAlloc(uint32_t size) {
  return vdk::heap::ProcessHeap()->Allocate(size == 0 ? 1 : size);
}
void StandInFree(uint32_t block) {
  if (block != 0) vdk::heap::ProcessHeap()->Free(block);
}
uint32_t StandInCreateLock() {
  return kLockBlock;
}
void StandInLock(uint32_t) {}

// The bench class: its object holds its table, its id and one word.
uint32_t BenchFactory(uint32_t) {
  const uint32_t object = StandInAlloc(kObjectSize);
  Put(object, kObjectTable);
  return object;
}
// Bit 0 of flags asks for the block to be freed as well; the teardown in the timed run passes 1.
uint32_t BenchDelete(uint32_t object, uint32_t flags) {
  if ((flags & 1) != 0) StandInFree(object);
  return object;
}
void BenchRead(uint32_t object, uint32_t stream) {
  // The two readers take their arguments in opposite order: destination then stream for the id,
  // stream then destination for the word. The reads follow the order in which BenchFile writes the
  // body.
  st::kStreamReadU64(object + 4, stream);
  st::kStreamReadU32(stream, object + 12);
}

// ---- The host parser: the same layout, byte order by the same swap rule, into host maps.

struct HostReader {
  const uint8_t* bytes;
  size_t size;
  size_t position = 0;
  bool swapped = false;
  bool failed = false;

  // All or nothing: a short read copies no bytes, marks the reader failed and moves to the end.
  // Word and Id start from zeroed buffers and so return 0 then. Comparing with size - position
  // avoids the overflow position + count could have, but holds only while position is not past
  // size.
  bool Take(void* out, size_t count) {
    if (size - position < count) {
      failed = true;
      position = size;
      return false;
    }
    __builtin_memcpy(out, bytes + position, count);
    position += count;
    return true;
  }
  // Unswapped data has the high byte first: 00 00 07 D0 gives 2000, and with swapped set D0 07 00
  // 00 gives the same.
  uint32_t Word() {
    uint8_t b[4] = {};
    Take(b, 4);
    return swapped ? (uint32_t{b[3]} << 24 | uint32_t{b[2]} << 16 | uint32_t{b[1]} << 8 | b[0])
                   : (uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3]);
  }
  // Ids ignore swapped: their eight bytes are read high byte first in either case.
  uint64_t Id() {
    uint8_t b[8] = {};
    Take(b, 8);
    uint64_t id = 0;
    for (const uint8_t byte : b)
      id = id << 8 | byte;
    return id;
  }
  std::string String() {
    // A length beyond the remaining bytes fails before any text is allocated, and position then
    // stays just after the length word.
    const uint32_t length = Word();
    if (length > size - position) {
      failed = true;
      return {};
    }
    std::string text(reinterpret_cast<const char*>(bytes + position), length);
    position += length;
    return text;
  }
};

// A run of ids in HostEntry::ids. first is not in the file; Load works it out from the counts.
struct HostGroup {
  uint32_t key, count, first;
};
struct HostEntry {
  uint64_t id = 0;
  uint32_t offset = 0, size = 0;
  bool preload = false;
  uint32_t loose = 0;
  std::vector<HostGroup> groups;
  std::vector<uint64_t> ids;
  std::string type_name, path;
};
struct HostObject {
  uint64_t id;
  uint32_t word;
};

struct HostDatabase {
  std::map<uint64_t, HostEntry> table;
  std::map<uint64_t, std::unique_ptr<HostObject>> preloaded;

  void Load(const Bytes& file, bool swapped, const std::string& path) {
    HostReader r{file.data(), file.size(), 0, swapped};
    const uint32_t header = r.Word();
    // The first word is the header's size with that word counted in, so header - 4 bytes are left
    // to skip.
    r.position += header - 4;
    r.Word();
    const uint32_t version = r.Word();
    const uint32_t count = r.Word();
    // Pointers into the map's nodes, which later insertions do not move.
    std::vector<const HostEntry*> preload;
    for (uint32_t i = 0; i < count && !r.failed; ++i) {
      HostEntry e;
      e.type_name = r.String();
      e.id = r.Id();
      e.offset = r.Word();
      e.size = r.Word();
      e.preload = r.Word() != 0;
      // Below version 2 an entry ends with its preload word. From 2 on all the ids come first and
      // the counts that divide them after: here total is 3 and loose 2, so one group follows, with
      // count 1 and first 2. When every id is loose no group count is read, as the next word
      // already belongs to what follows the entry.
      if (version >= 2) {
        const uint32_t total = r.Word();
        if (total != 0) {
          e.ids.resize(total);
          for (uint64_t& id : e.ids)
            id = r.Id();
          e.loose = r.Word();
          if (e.loose != total) {
            e.groups.resize(r.Word());
            uint32_t first = e.loose;
            for (HostGroup& g : e.groups) {
              g.key = r.Word();
              g.count = r.Word();
              g.first = first;
              first += g.count;
            }
          }
        }
      }
      e.path = path;
      // For a repeated id the first entry stays and the iterator points to it, so if it is a
      // preloaded one it is listed again; preloaded.emplace then drops the second object. The file
      // built here has no repeats.
      auto [it, added] = table.emplace(e.id, std::move(e));
      if (it->second.preload) preload.push_back(&it->second);
    }
    // The last listed is loaded first.
    for (auto entry = preload.rbegin(); entry != preload.rend(); ++entry) {
      const HostEntry* e = *entry;
      // The window starts at the entry's offset from the start of the file and is bounded by its
      // size, so Take and String cannot run on into the next body.
      HostReader w{file.data() + e->offset, e->size, 0, swapped};
      // The window opens with a string, which is stepped over to reach the id and the word.
      w.String();
      auto object = std::make_unique<HostObject>();
      object->id = w.Id();
      object->word = w.Word();
      preloaded.emplace(object->id, std::move(object));
    }
  }
};

Bytes BenchFile() {
  using tavo::sound::data::test::DataFileEntry;
  using tavo::sound::data::test::StreamBytes;
  tavo::sound::data::test::SoundDataFileWriter writer;
  writer.Version(3);
  for (uint32_t i = 0; i < kEntries; ++i) {
    DataFileEntry entry;
    entry.type_name = kClassName;
    // Ids rise in steps of 7919, so the entries reach the table already sorted. The dependencies
    // lie 1 to 3 above their entry and therefore name no entry of the file.
    entry.id = 0x0000100000000000ull + i * 7919ull;
    // Picks 0, 4, 8 and so on up to 1996, which makes 500; the host loads 1996 first.
    entry.preload = i % kPreloadEvery == 0;
    entry.dependencies.loose = {entry.id + 1, entry.id + 2};
    entry.dependencies.groups = {{0x656E2020, {entry.id + 3}}};
    StreamBytes body(false);
    body.Id(entry.id).Word(i);
    entry.body = body.bytes();
    writer.Add(entry);
  }
  return writer.Build();
}

void SoundDataLoadVsHostParser(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment environment(64);
  tavo::bench::TableOverrides overrides;
  const auto install = [&overrides](uint32_t address, vdk::GuestFunction fn,
                                    vdk::runtime::TypedFunction typed) {
    overrides.Install(address, fn, typed);
  };
#define BENCH_STAND_IN(address, fn) \
  install(address, vdk::guest::HostFunction<&fn>(), vdk::guest::TypedHostFunction<&fn>())
  BENCH_STAND_IN(fw::kSoundAlloc.kAddress, StandInAlloc);
  BENCH_STAND_IN(fw::kSoundFree.kAddress, StandInFree);
  BENCH_STAND_IN(fw::kCreateSoundLock.kAddress, StandInCreateLock);
  BENCH_STAND_IN(fw::kSoundLockEnter.kAddress, StandInLock);
  BENCH_STAND_IN(fw::kSoundLockLeave.kAddress, StandInLock);
  BENCH_STAND_IN(kFactory, BenchFactory);
  BENCH_STAND_IN(kDelete, BenchDelete);
  BENCH_STAND_IN(kRead, BenchRead);
#undef BENCH_STAND_IN
  // The image data the load reads: the stream tables, the serial configuration's, the shared
  // empty text, the nil node (black).
  const auto words = [](uint32_t address, std::initializer_list<uint32_t> values) {
    for (const uint32_t value : values) {
      Put(address, value);
      address += 4;
    }
  };
  words(st::kSoundMemoryStreamTable,
        {st::kSoundMemoryStreamWrite.kAddress, st::kSoundMemoryStreamRead.kAddress});
  words(st::kSoundMemoryStreamBasePartTable,
        {st::kSoundMemoryStreamDeleteThunk.kAddress, st::kSoundMemoryStreamTellThunk.kAddress,
         st::kSoundMemoryStreamSeekThunk.kAddress});
  words(st::kSoundMemoryStreamOffsetTable, {0, st::kSoundMemoryStreamBaseDistance});
  words(st::kSoundSubStreamTable, {0, st::kSoundSubStreamRead.kAddress});
  words(st::kSoundSubStreamBaseTable,
        {st::kSoundSubStreamDeleteThunk.kAddress, st::kSoundSubStreamTellThunk.kAddress,
         st::kSoundSubStreamSeekThunk.kAddress});
  words(st::kSoundSubStreamOffsetTable, {0, st::kSoundSubStreamBasePart - 4});
  words(st::kSerialConfigTable, {st::kSerialConfigFind.kAddress, st::kSerialConfigRemove.kAddress,
                                 st::kSerialConfigRegister.kAddress});
  vdk::guest::At<uint8_t>(kEmptyText) = 0;
  Put(fw::kSoundEmptyStringWord.address(), kEmptyText);
  Put(fw::kSoundTreeNil.address() + 12, 1);
  // BenchFactory puts the address of this table into each object; the deleting destructor is word
  // 0 and the read function word 2.
  words(kObjectTable, {kDelete, 0, kRead, 0});
  vdk::guest::WriteString(kPath, "game:\\sound\\bench.bin", 32);
  vdk::guest::WriteString(kName, kClassName, sizeof(kClassName));
  st::kGetSerialConfig();
  // Registered once, outside the timed part. The name matches the type name each entry of the file
  // carries, and the size is what BenchFactory allocates.
  fw::kRegisterSoundClass(kRecord, kName, kObjectSize, 1, 0, kFactory, 0);

  const Bytes file = BenchFile();
  for (size_t i = 0; i < file.size(); ++i)
    vdk::guest::At<uint8_t>(kFile + static_cast<uint32_t>(i)) = file[i];
  const std::string path = "game:\\sound\\bench.bin";
  // Entries of the table and preloaded objects each side's last load held.
  uint64_t host_counts = 0, guest_counts = 0;
  tavo::bench::TimeComparedPair(
      state, kEntries,
      [&] {
        // The database is local, so its teardown falls inside the timed run, as the guest's does.
        HostDatabase host;
        host.Load(file, false, path);
        // Table size in the high half and preloaded objects in the low half, 2000 and 500 for a
        // full load. The guest packs its counts alike, so one comparison checks both.
        host_counts = (uint64_t{host.table.size()} << 32) | host.preloaded.size();
      },
      [&] {
        data::SoundDatabaseConstruct(vdk::GuestPtr<data::SoundDatabase>{kDatabase});
        st::kSoundMemoryStreamConstruct(kStream, kFile, static_cast<uint32_t>(file.size()), 1);
        // Attached after construction and before the load, which reads its data from this stream.
        vdk::guest::At<data::SoundDatabase>(kDatabase).attached_stream = kStream;
        data::LoadSoundDatabase(kDatabase, kPath);
        auto& database = vdk::guest::At<data::SoundDatabase>(kDatabase);
        guest_counts =
            (uint64_t{database.table.tree.count} << 32) | uint64_t{database.preloaded.count};
        const auto tree =
            vdk::GuestPtr<fw::SoundTree>{kDatabase + offsetof(data::SoundDatabase, preloaded)};
        // Frees the objects but not the nodes, so SoundTreeNext can still step on from the current
        // node.
        for (uint32_t node = fw::SoundTreeBegin(tree); node != fw::SoundTreeEnd(tree);
             node = fw::SoundTreeNext(node))
          BenchDelete(vdk::guest::At<vdk::be_u32>(data::SoundObjectMapObjectOf(node)), 1);
        // Detached before the stream is destroyed, so the database holds no dead stream when it is
        // destroyed in turn.
        database.attached_stream = 0;
        st::kSoundMemoryStreamDestruct(kStream);
        data::DestroySoundDatabase(kDatabase);
      },
      [&] { return host_counts != 0 && host_counts == guest_counts; }, "host_ns", "guest_ns");
}
BENCHMARK(SoundDataLoadVsHostParser)->Iterations(20);

}  // namespace
