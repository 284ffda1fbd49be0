// The script parser on any set of script files: the input is cut into up to four files (at each
// line "====="), planted on the game data drive; a part that starts with "BIN" becomes a file of
// the binary form (the signature and the rest). Section types for a few words record nothing but
// answer with a verdict taken from their text, read the blocks of binary sections, and analyse
// the script reference an entry names (includes and references resolve among the files, cycles
// included). Each file is analysed whole, by section and with the reference check, and the path
// texts are taken apart; after each step no recovery context is open, no level entered, every
// table is consistent and no free found a block of the checking heap overrun. The parser is reset
// for each input, and then the heap checked (fuzz_heap_checks.h).
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/crt/exit.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "../game/script_parser_invariants.h"
#include "engine/memory/memory_api.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "fuzz_target.h"
#include "script/errors/errors_api.h"
#include "script/parser/lines/binary_lines.h"
#include "script/parser/parser_api.h"
#include "script/parser/recovery/interface_entries.h"
#include "script/parser/sections/file_analysis.h"
#include "script/parser/sections/path_texts.h"
#include "script/parser/sections/type_table.h"
#include "script/parser/stream/script_stream.h"
#include "script/parser/stream/stream_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace parser = tavo::script::parser;
using vdk::guest::At;

constexpr uint32_t kErrorCallback = 0x82830000;
constexpr uint32_t kHandler = 0x82830100;
constexpr uint32_t kScratch = 0x38000000;  // texts handed to the parser
constexpr uint32_t kScratchSize = 0x4000;
constexpr size_t kMaxFiles = 4;
constexpr const char* kFileNames[kMaxFiles] = {"a.scr", "b.scr", "c.scr", "d.scr"};
constexpr uint32_t kMaxNestedCalls = 40;

uint32_t g_nested_calls = 0;

uint32_t PutText(uint32_t address, std::string_view text, uint32_t capacity) {
  vdk::guest::WriteString(address, text, capacity);
  return address;
}

void OnError(uint32_t) {}

// A handler: reads a binary section's block, analyses the reference an entry names (a text
// starting with game:), and answers with a verdict from the text's length.
uint32_t Handler(uint32_t stream, uint32_t text, uint32_t arguments, uint32_t event) {
  const std::string said = vdk::guest::ReadString(text, 256);
  const vdk::GuestPtr<parser::ScriptStream> s(stream);
  if ((event == 1 || event == 2) && s->binary != 0 && said.size() % 2 == 0) {
    parser::BeginStreamBlock(s);
    const int32_t left = static_cast<int32_t>(static_cast<uint32_t>(s->block_size)) -
                         static_cast<int32_t>(static_cast<uint32_t>(s->consumed)) - 1;
    if (left > 0) parser::SkipStreamBytes(s, left);
    parser::ReadCloseCount(s);
  }
  if (event == 2 && s->binary == 0 && g_nested_calls < kMaxNestedCalls) {
    const uint32_t first = At<vdk::be_u32>(arguments);
    if (first != 0) {
      const std::string reference = vdk::guest::ReadString(first, 300);
      if (reference.rfind("game:", 0) == 0) {
        ++g_nested_calls;
        vdk::guest::StackLocal<std::array<char, 512>> copy;
        PutText(copy.address(), reference, 512);
        parser::AnalyseScriptFile(copy.address(), static_cast<uint16_t>(said.size() % 11));
      }
    }
  }
  return static_cast<uint32_t>(said.size() % 6);
}

class ParserWorld {
 public:
  ParserWorld() : folder_("tavo_parser_fuzz_") {
    FuzzCheck(world_.memory().Commit(kScratch, kScratchSize), "scratch range");
    vdk::files::DataRoots roots;
    roots.game_data = folder_.path() / "game";
    roots.user_data = folder_.path() / "user";
    roots.cache = folder_.path() / "cache";
    for (const auto& p : {roots.game_data, roots.user_data, roots.cache})
      std::filesystem::create_directories(p);
    vdk::files::FileSystem::Get().Configure(roots);
    vdk::runtime::WriteFunctionTable(world_.base(), kErrorCallback,
                                     vdk::guest::HostFunction<&OnError>());
    vdk::runtime::WriteFunctionTable(world_.base(), kHandler, vdk::guest::HostFunction<&Handler>());
    vdk::crt::SetExitHook([](int32_t) { FuzzCheck(false, "the parser ended the program"); });
    *tavo::engine::memory::kHeapModule = tavo::script::errors::kUnregisteredModule;
    *tavo::engine::memory::kEngineModule = tavo::script::errors::kUnregisteredModule;
    *tavo::engine::memory::kHeapModule = tavo::script::errors::kInitErrorRecords();
    *tavo::engine::memory::kEngineModule = tavo::script::errors::kInitErrorRecords();
    tavo::engine::memory::kInitHeapManager(10);
  }

  void Run(const uint8_t* data, size_t size) {
    const std::vector<std::string> files =
        Split(std::string_view(reinterpret_cast<const char*>(data), size));
    for (size_t i = 0; i < kMaxFiles; ++i) {
      const std::filesystem::path path = folder_.path() / "game" / kFileNames[i];
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
      if (i < files.size()) std::ofstream(path, std::ios::binary) << files[i];
    }
    InitParser();
    for (const char* word : {"Level", "Door", "S", "game:\\a.scr"}) {
      for (uint8_t mode = 0; mode < 4; ++mode)
        parser::RegisterSectionType(PutText(kScratch, word, 64), kHandler, mode);
    }
    const std::string_view references[] = {
        "game:\\a.scr",   "game:\\a.scr^Level:one",      "game:\\b.scr",       "game:\\c.scr^Door",
        "game:\\d.scr^S", "game:\\a.scr^Level:one^Door", "game:\\missing.scr", "*.scr",
    };
    uint16_t flags = static_cast<uint16_t>(size % 16);
    for (const std::string_view reference : references) {
      g_nested_calls = 0;
      parser::AnalyseScriptFile(PutText(kScratch, reference, 512), flags);
      Check();
      flags = static_cast<uint16_t>((flags * 5 + 3) % 16);
    }
    const uint32_t out = kScratch + 0x400;
    for (const std::string& file : files) {
      const std::string head = file.substr(0, 1000);
      PutText(kScratch, head, 1024);
      parser::SplitSectionPath(kScratch, out, out + 0x400, out + 0x800);
      parser::SplitSearchDirectoryPrefix(kScratch, out, out + 0x400);
      Check();
    }
    ResetParser();
    heap_checks_.AfterRun(*vdk::heap::ProcessHeap());
  }

 private:
  static std::vector<std::string> Split(std::string_view input) {
    std::vector<std::string> files;
    while (files.size() + 1 < kMaxFiles) {
      const size_t cut = input.find("\n=====\n");
      if (cut == std::string_view::npos) break;
      files.emplace_back(input.substr(0, cut));
      input.remove_prefix(cut + 7);
    }
    files.emplace_back(input);
    for (std::string& file : files) {
      if (file.rfind("BIN", 0) == 0)
        file = std::string(parser::kBinaryScriptSignature) + file.substr(3);
    }
    return files;
  }

  void InitParser() {
    parser::InitParseLevelStack();
    parser::InitParseErrorState();
    parser::InitTableRegistry();
    parser::InitParserMemory();
    parser::kParseErrorState->callback = kErrorCallback;
  }
  void ResetParser() {
    parser::ResetParseLevelStack();
    parser::ResetTableRegistry();
    parser::DestroyMemoryBlockPools(0, parser::kNoMemoryBlock);
    parser::ClearBlockState();
    parser::DestroyParserHeap();
  }

  void Check() {
    FuzzCheck(parser::kParseErrorState->recovery_depth == -1, "a recovery context stays open");
    tavo::script::parser::invariants::Checker checker(
        {[](uint32_t a) { return static_cast<uint32_t>(At<vdk::be_u32>(a)); }});
    const std::vector<std::string> problems = checker.Check();
    if (!problems.empty()) std::fprintf(stderr, "%s\n", problems.front().c_str());
    FuzzCheck(problems.empty(), "the parser's tables are consistent");
    tavo::fuzz::HeapChecks::AfterStep(*vdk::heap::ProcessHeap());
  }

  tavo::fuzz::GuestFuzzWorld world_;
  tavo::fuzz::TempFolder folder_;
  tavo::fuzz::HeapChecks heap_checks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ParserWorld world;
  world.Run(data, size);
  return 0;
}
