// Script parser benchmarks, each a ratio against a native baseline in the same run: a whole
// script (400 sections with nested sections, entries and arguments: 54 KB as text, 48 KB in the
// binary form) walked with handlers in its text and in its binary form, against reading the same
// bytes through the file layer in 2048-byte reads; and a named-entry lookup among 10,000 entries
// against a host hash map. The walks are forced re-analyses of a file read once before (its
// section records found, not made again). Before timing, the raw read must give every byte of the
// file and a walk's handler events are counted ("events": per outer section its begin, two
// entries, the nested section's opening and end, and its end; per nested one its begin, one entry
// and its end; 3,600 for the 400 sections), so that a walk that stops early shows.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/unbuffered_io.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>

#include "../tests/game/script_parser_script_writer.h"
#include "engine/memory/memory_api.h"
#include "guest_pair_bench.h"
#include "script/errors/errors_api.h"
#include "script/parser/lines/binary_lines.h"
#include "script/parser/named/entries.h"
#include "script/parser/parser_api.h"
#include "script/parser/sections/file_analysis.h"
#include "script/parser/sections/type_table.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/stream/stream_records.h"

namespace {

namespace parser = tavo::script::parser;
namespace writer = tavo::script::parser::test::writer;

constexpr uint32_t kErrorCallback = 0x82830000;
constexpr uint32_t kTextHandler = 0x82830100;
constexpr uint32_t kBinaryHandler = 0x82830110;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kScratchSize = 0x100000;
constexpr uint32_t kEntries = 10000;
constexpr uint32_t kLookups = 1000;

void OnError(uint32_t) {}

// Handler events of the walks.
uint64_t handler_events = 0;

uint32_t TextHandler(uint32_t, uint32_t, uint32_t, uint32_t) {
  ++handler_events;
  return 0;
}

// Reads the block of a binary section header or entry as the tests' handlers do.
uint32_t BinaryHandler(uint32_t stream, uint32_t, uint32_t, uint32_t event) {
  ++handler_events;
  if (event != 1 && event != 2) return 0;
  const vdk::GuestPtr<parser::ScriptStream> s(stream);
  parser::BeginStreamBlock(s);
  const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(s->block_size)) -
                       static_cast<int32_t>(static_cast<uint32_t>(s->consumed)) - 1;
  if (left > 0) parser::SkipStreamBytes(s, left);
  parser::ReadCloseCount(s);
  return 0;
}

std::vector<writer::ScriptItem> BenchScript() {
  std::vector<writer::ScriptItem> items;
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    items.push_back(writer::Section(
        "Level", "l" + n, {n, "7"},
        {writer::Entry("Speed", {"10", "2.5"}),
         writer::Section("Door", "d" + n, {"open", n}, {writer::Entry("Knob", {"brass"})}),
         writer::Entry("Colour", {"red", "green", "blue"})}));
  }
  return items;
}

// Guest memory, the checking-free process heap, the file layer over a temporary folder with the
// two forms of the script, and the parser set up as the game's start-up does it.
class ParserBenchWorld {
 public:
  ParserBenchWorld() : env_(64) {
    std::random_device random;
    folder_ =
        std::filesystem::temp_directory_path() / ("tavo_parser_bench_" + std::to_string(random()));
    for (const char* sub : {"game", "user", "cache"})
      std::filesystem::create_directories(folder_ / sub);
    vdk::files::DataRoots roots{folder_ / "game", folder_ / "user", {}, folder_ / "cache", {}};
    vdk::files::FileSystem::Get().Configure(roots);
    const std::vector<writer::ScriptItem> script = BenchScript();
    text_ = writer::WriteTextScript(script);
    binary_ = writer::WriteBinaryScript(parser::kBinaryScriptSignature, script);
    std::ofstream(folder_ / "game" / "bench.scr", std::ios::binary) << text_;
    std::ofstream(folder_ / "game" / "bench.bin", std::ios::binary) << binary_;
    vdk::memory::GuestMemory::Active()->Commit(kScratch, kScratchSize);
    vdk::runtime::WriteFunctionTable(env_.base(), kErrorCallback,
                                     vdk::guest::HostFunction<&OnError>());
    // The handlers are bound with their typed faces, as the game's own functions are.
    vdk::runtime::WriteFunctionTable(env_.base(), kTextHandler,
                                     vdk::guest::HostFunction<&TextHandler>(),
                                     vdk::guest::TypedHostFunction<&TextHandler>());
    vdk::runtime::WriteFunctionTable(env_.base(), kBinaryHandler,
                                     vdk::guest::HostFunction<&BinaryHandler>(),
                                     vdk::guest::TypedHostFunction<&BinaryHandler>());
    // The module number bytes as the data segment has them, then the game's start-up order.
    *tavo::engine::memory::kHeapModule = tavo::script::errors::kUnregisteredModule;
    *tavo::engine::memory::kEngineModule = tavo::script::errors::kUnregisteredModule;
    *tavo::engine::memory::kHeapModule = tavo::script::errors::kInitErrorRecords();
    *tavo::engine::memory::kEngineModule = tavo::script::errors::kInitErrorRecords();
    tavo::engine::memory::kInitHeapManager(10);
    parser::InitAllParserTables();
    parser::kParseErrorState->callback = kErrorCallback;
    for (const char* word : {"Level", "Door"}) {
      parser::RegisterSectionType(Text(word), kTextHandler, 1);
      parser::RegisterSectionType(Text(word), kBinaryHandler, 3);
    }
    text_reference_ = Text("game:\\bench.scr");
    binary_reference_ = Text("game:\\bench.bin");
    buffer_ = Text(std::string(parser::kReadBufferSize, ' '));
  }
  ~ParserBenchWorld() {
    vdk::files::FileSystem::Get().Configure({});
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Zero-filled bytes of the scratch region (16-byte aligned).
  uint32_t Reserve(uint32_t size) {
    const uint32_t address = kScratch + next_;
    next_ += (size + 15) & ~15u;
    vdk::crt::Memset(address, 0, size);
    return address;
  }
  // A guest text in the scratch region.
  uint32_t Text(const std::string& text) {
    const uint32_t address = Reserve(static_cast<uint32_t>(text.size()) + 1);
    vdk::guest::WriteString(address, text, text.size() + 1);
    return address;
  }
  // The file's bytes read through the file layer as the stream reader reads them.
  uint32_t RawRead(uint32_t path) const {
    const int32_t handle =
        vdk::files::Open(path, vdk::files::kOpenReadOnly | vdk::files::kOpenBinary);
    uint32_t total = 0;
    for (int32_t got; (got = vdk::files::Read(handle, buffer_, parser::kReadBufferSize)) > 0;)
      total += static_cast<uint32_t>(got);
    vdk::files::Close(handle);
    return total;
  }

  const std::string& text() const { return text_; }
  const std::string& binary() const { return binary_; }
  uint32_t text_reference() const { return text_reference_; }
  uint32_t binary_reference() const { return binary_reference_; }

 private:
  tavo::bench::GuestBenchEnvironment env_;
  std::filesystem::path folder_;
  std::string text_, binary_;
  uint32_t next_ = 0;
  uint32_t text_reference_ = 0, binary_reference_ = 0, buffer_ = 0;
};

void Walk(benchmark::State& state, bool binary) {
  // Each run sets up a world of its own: it ends with the run, so no guest memory or heap of it
  // stays for the benchmarks after (one guest memory exists at a time, and a later benchmark
  // would otherwise be handed this one with the game state left in it).
  ParserBenchWorld world;
  const uint32_t reference = binary ? world.binary_reference() : world.text_reference();
  const size_t bytes = binary ? world.binary().size() : world.text().size();
  if (parser::AnalyseScriptFile(reference, 0) == 0) state.SkipWithError("the script failed");
  if (world.RawRead(reference) != bytes) state.SkipWithError("the raw read missed bytes");
  handler_events = 0;
  if (parser::AnalyseScriptFile(reference, 2) == 0) state.SkipWithError("the walk failed");
  state.counters["events"] = static_cast<double>(handler_events);
  tavo::bench::TimePair(
      state, 1.0, [&] { benchmark::DoNotOptimize(world.RawRead(reference)); },
      [&] { benchmark::DoNotOptimize(parser::AnalyseScriptFile(reference, 2)); }, "raw_read_ns",
      "parse_ns");
  state.counters["bytes"] = static_cast<double>(bytes);
}

void ParseTextScript(benchmark::State& state) {
  Walk(state, false);
}
void ParseBinaryScript(benchmark::State& state) {
  Walk(state, true);
}
BENCHMARK(ParseTextScript)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParseBinaryScript)->Unit(benchmark::kMicrosecond);

void NamedEntryLookup(benchmark::State& state) {
  ParserBenchWorld world;
  const uint32_t table = world.Reserve(sizeof(parser::NamedEntryTable));
  parser::RegisterNamedEntryTable(vdk::GuestPtr<parser::NamedEntryTable>(table));
  std::vector<std::string> names;
  std::vector<uint32_t> guest_names;
  std::unordered_map<std::string, uint32_t> host;
  for (uint32_t i = 0; i < kEntries; ++i) {
    names.push_back("entry_" + std::to_string(i * 7919 % 100003));
    const uint32_t name = world.Text(names.back());
    parser::SetNamedEntryValue(vdk::GuestPtr<parser::NamedEntryTable>(table), name, i + 1);
    host.emplace(names.back(), i + 1);
  }
  for (uint32_t k = 0; k < kLookups; ++k)
    guest_names.push_back(world.Text(names[k * 7 % kEntries]));
  // Each side's last run: a digest of the values found, in lookup order (0 for a name not found).
  uint64_t host_digest = 0, guest_digest = 0;
  tavo::bench::TimeComparedPair(
      state, kLookups,
      [&] {
        host_digest = 0;
        for (uint32_t k = 0; k < kLookups; ++k) {
          const auto found = host.find(names[k * 7 % kEntries]);
          host_digest = host_digest * 31 + (found == host.end() ? 0u : found->second);
        }
        benchmark::DoNotOptimize(host_digest);
      },
      [&] {
        guest_digest = 0;
        for (uint32_t k = 0; k < kLookups; ++k) {
          const auto found =
              parser::FindNamedEntry(vdk::GuestPtr<parser::NamedEntryTable>(table), guest_names[k]);
          guest_digest = guest_digest * 31 + (found ? uint32_t{found->value} : 0u);
        }
        benchmark::DoNotOptimize(guest_digest);
      },
      [&] { return host_digest != 0 && host_digest == guest_digest; }, "host_map_ns", "parser_ns");
}
BENCHMARK(NamedEntryLookup);

}  // namespace
