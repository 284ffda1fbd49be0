// The renderer core's texture cache and pixel operations against the same algorithms on
// native-endian host data, timed in alternation ("ratio" is guest / host):
// - a texture found again by name among 1,024 listed records (the descriptor built from the name,
//   then the list searched for the name or its extension-swapped form);
// - a 1024 x 1024 32-bit image downsampled (pixel pairs halved, then row pairs, both from the
//   source).
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/strings.h>

#include "engine/game/game_api.h"
#include "frontend/movie/movie_api.h"
#include "guest_pair_bench.h"
#include "render/core/core_api.h"

namespace tavo::bench {
namespace {

namespace core = render::core;

// Outside the process heap's arena.
constexpr uint32_t kScratch = 0x34000000;
constexpr uint32_t kScratchBytes = 0x01000000;
// 1,024 records take 0x54000 bytes; at most 1,170 would fit below kDataPath.
constexpr uint32_t kRecords = kScratch;                 // 1,024 records of 336 bytes
constexpr uint32_t kDataPath = kScratch + 0x00060000;
constexpr uint32_t kNames = kScratch + 0x00061000;      // the requested names, 256 bytes apart
constexpr uint32_t kCell = kScratch + 0x00080000;
constexpr uint32_t kImage = kScratch + 0x00100000;      // 4 MiB
constexpr uint32_t kHalved = kScratch + 0x00600000;     // 2 MiB
constexpr uint32_t kListChannels = 0x82C3C400;
constexpr uint32_t kListResources = 0x82C3D420;
constexpr uint32_t kRecordCount = 1024;
constexpr uint32_t kLookups = 64;

uint32_t DataPath() {
  return kDataPath;
}
uint32_t AltChannelMode() {
  return 0;
}

std::string RecordName(uint32_t i) {
  return "textures\\level_" + std::to_string(i % 7) + "\\object_" + std::to_string(i) + ".dds";
}
// The names asked for: mixed case and slashes, under the data path; spread over the list.
std::string RequestName(uint32_t k) {
  // For k = 0 the result is game:\data\textures/level_1/Object_1023.dds, and k = 63 asks for
  // record 15. The prefix is added after the loop, so it keeps the exact spelling HostDescriptor
  // searches for.
  std::string name = RecordName(1023 - 16 * k);
  for (char& c : name) {
    if (c == '\\') c = '/';
    if (c == 'o') c = 'O';
  }
  return "game:\\data\\" + name;
}

// The guest world of one benchmark, set up by it and taken down when it ends.
std::unique_ptr<GuestBenchEnvironment> World() {
  auto w = std::make_unique<GuestBenchEnvironment>(64);
  {
    vdk::memory::GuestMemory::Active()->Commit(kScratch, kScratchBytes);
    vdk::runtime::WriteFunctionTable(w->base(), frontend::movie::kGetDataPathBuffer.kAddress,
                                     vdk::guest::HostFunction<&DataPath>());
    vdk::runtime::WriteFunctionTable(w->base(), engine::game::kGetAltChannelMode.kAddress,
                                     vdk::guest::HostFunction<&AltChannelMode>());
    vdk::guest::WriteString(kDataPath, "game:\\data", 32);
    for (uint32_t i = 0; i < kRecordCount; ++i) {
      const uint32_t record = kRecords + i * 336;
      std::memset(vdk::guest::HostOf(record), 0, 336);
      // The name fills the record to its end, 74 + 262 = 336, and 262 is also the size of the
      // host's name array.
      vdk::guest::WriteString(record + 74, RecordName(i), 262);
      Put(kListChannels + 4 * i, 2);
      Put(kListResources + 4 * i, record);
    }
    for (uint32_t k = 0; k < kLookups; ++k)
      vdk::guest::WriteString(kNames + 256 * k, RequestName(k), 256);
  }
  return w;
}

// ---- The lookup on host records -------------------------------------------------------------

struct HostRecord {
  std::array<char, 262> name;
};
struct HostEntry {
  uint32_t channel;
  const HostRecord* record;
};

// The entries hold pointers into records, so records is sized once before they are made; growing
// it later would leave them dangling.
struct HostList {
  std::vector<HostRecord> records;
  std::vector<HostEntry> entries;
  std::vector<std::string> requests;
  std::string data_path = "game:\\data";
};

HostList& Host() {
  // Built on the first call and kept for the life of the process, so the setup is not repeated
  // when the benchmark function is called again.
  static HostList* host = [] {
    auto* h = new HostList;
    h->records.resize(kRecordCount);
    for (uint32_t i = 0; i < kRecordCount; ++i) {
      h->records[i].name = {};
      const std::string name = RecordName(i);
      std::memcpy(h->records[i].name.data(), name.c_str(), name.size() + 1);
      h->entries.push_back({2, &h->records[i]});
    }
    for (uint32_t k = 0; k < kLookups; ++k)
      h->requests.push_back(RequestName(k));
    return h;
  }();
  return *host;
}

void HostDescriptor(const HostList& h, const std::string& name, std::array<char, 262>& out) {
  const size_t found = name.find(h.data_path);
  // The 10 characters of the data path and one separator are skipped, so copying starts at index
  // 11; a name without the path is taken whole.
  const size_t start = found == std::string::npos ? 0 : found + h.data_path.size() + 1;
  size_t n = 0;
  for (size_t i = start; i < name.size() && n < 261; ++i, ++n) {
    char c = name[i];
    out[n] = c == '/' ? '\\' : (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  out[n] = '\0';
}

// Compares a name in two pieces: up to ending it must match as it is, and after that either the
// extension asked for or the swapped one will do. For a\b.dds the length is 7 and ending is 4, so
// a\b.tga is found too, whichever comes first in the list. Any other extension leaves ending at
// the length, so the second piece is empty and only the exact name matches.
const HostRecord* HostFind(const HostList& h, const std::array<char, 262>& exact) {
  std::array<char, 262> swapped = exact;
  const size_t length = std::strlen(exact.data());
  size_t ending = length;
  if (const char* dot = std::strrchr(swapped.data(), '.')) {
    char* ext = swapped.data() + (dot - swapped.data()) + 1;
    if (std::strcmp(ext, "tga") == 0) {
      // Four bytes carry the terminator along. The swap keeps the length, which lets one length
      // test serve both forms.
      std::memcpy(ext, "dds", 4);
      ending = static_cast<size_t>(ext - swapped.data());
    } else if (std::strcmp(ext, "dds") == 0) {
      std::memcpy(ext, "tga", 4);
      ending = static_cast<size_t>(ext - swapped.data());
    }
  }
  for (const HostEntry& e : h.entries) {
    if (e.channel == 0xC0DE0005 || e.record == nullptr || e.channel == 4) continue;
    const char* name = e.record->name.data();
    if (std::memcmp(name, exact.data(), ending) != 0 || name[length] != '\0') continue;
    if (std::memcmp(name + ending, exact.data() + ending, length - ending) == 0 ||
        std::memcmp(name + ending, swapped.data() + ending, length - ending) == 0)
      return e.record;
  }
  return nullptr;
}

void BM_TextureLookupByNameGuestVsNative(benchmark::State& state) {
  const auto world = World();
  HostList& host = Host();
  uint64_t found = 0;
  TimePair(
      state, kLookups,
      [&] {
        for (uint32_t k = 0; k < kLookups; ++k) {
          std::array<char, 262> descriptor;
          HostDescriptor(host, host.requests[k], descriptor);
          found += HostFind(host, descriptor) != nullptr;
        }
        benchmark::DoNotOptimize(found);
      },
      [&] {
        for (uint32_t k = 0; k < kLookups; ++k) {
          const uint32_t made = core::GetOrCreateTexture(vdk::GuestPtr<vdk::be_u32>(kCell), 0,
                                                         kNames + 256 * k, 0, 0);
          found += made == 0 && Get(kCell) != 0;
        }
        benchmark::DoNotOptimize(found);
      },
      "host_ns", "guest_ns");
  // Both sides add to found, 64 per round each, so the total fits only if no lookup failed and
  // each side ran once more than the counted iterations: 10 iterations need 2 * 64 * 11 = 1,408.
  if (found != 2 * kLookups * static_cast<uint64_t>(state.iterations() + 1))
    state.SkipWithError("a name was not found");
}
BENCHMARK(BM_TextureLookupByNameGuestVsNative);

// ---- The downsampling on host pixels --------------------------------------------------------

uint32_t Average(uint32_t a, uint32_t b) {
  return ((a >> 1) & 0x7F7F7F7F) + ((b >> 1) & 0x7F7F7F7F);
}

// The pair pass writes length / 2 * rows words, and the row pass then overwrites from the start of
// destination, so the order of the two shows in the result. For 1024 by 1024 the first writes
// 524,288 words and the second replaces the first 262,144 of them, 256 rows of 1,024.
void HostDownsample(const uint32_t* source, uint32_t* destination, int32_t rows, int32_t length) {
  if (length >= 4 && rows > 0) {
    const uint32_t n = static_cast<uint32_t>(length / 2) * static_cast<uint32_t>(rows);
    for (uint32_t i = 0; i < n; ++i)
      destination[i] = Average(source[2 * i], source[2 * i + 1]);
  }
  const int32_t half = rows / 2;
  if (half > 3) {
    const auto l = static_cast<uint32_t>(length);
    for (uint32_t k = 0; k < static_cast<uint32_t>(half / 2); ++k) {
      for (uint32_t x = 0; x < l; ++x)
        destination[k * l + x] = Average(source[2 * k * l + x], source[(2 * k + 1) * l + x]);
    }
  }
}

void BM_DownsampleGuestVsNative(benchmark::State& state) {
  const auto world = World();
  constexpr int32_t kSide = 1024;
  std::vector<uint32_t> source(kSide * kSide);
  std::vector<uint32_t> destination(kSide * kSide / 2);
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < source.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    source[i] = seed;
    Put(kImage + 4 * i, seed);
  }
  TimePair(
      state, 1.0,
      [&] {
        HostDownsample(source.data(), destination.data(), kSide, kSide);
        benchmark::DoNotOptimize(destination.data());
      },
      [&] { core::DownsampleImage(kImage, kHalved, kSide, kSide, 8888); }, "host_ns", "guest_ns");
  // Checks every 4,099th word of the last outputs, 128 in all: 64 lie in the part the row pass
  // wrote and 64 in what is left of the pair pass.
  for (uint32_t i = 0; i < destination.size(); i += 4099) {
    if (Get(kHalved + 4 * i) != destination[i]) state.SkipWithError("the images differ");
  }
}
BENCHMARK(BM_DownsampleGuestVsNative);

}  // namespace
}  // namespace tavo::bench
