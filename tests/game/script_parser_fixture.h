// Shared fixture of the script parser tests: fresh guest memory with the registered functions
// installed, a checking process heap behind the C runtime's allocator (an overrun block fails the
// test), the real error records and heap manager set up as the game's start-up does it, the data
// roots over a temporary tree (game: for planted scripts, z: for files the parser writes), the
// parser's tables initialised with an error callback double that records every raised error, the
// engine's debug output captured, the program's end turned into a ProgramEnded exception, and the
// switch that makes the parser's nth allocation fail.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "platform/files_temp_tree.h"
#include "script/errors/errors_api.h"
#include "script/parser/parser_api.h"
#include "support/guest_test.h"

namespace tavo::script::parser::test {

// The parser's placed globals, as literal addresses (the tests read them without the records).
inline constexpr uint32_t kErrorStateAddress = 0x82CB0000;  // callback +0, flags +4, depth +8
inline constexpr uint32_t kRecoveryDepthAddress = 0x82CB0008;
inline constexpr uint32_t kLogPathAddress = 0x82CB000C;     // char[260]
inline constexpr uint32_t kParseErrorAddress = 0x82CB0200;  // the ParseError record
inline constexpr uint32_t kErrorCodeAddress = 0x82CB0200;
inline constexpr uint32_t kErrorSourceFileAddress = 0x82CB0204;
inline constexpr uint32_t kErrorSourceLineAddress = 0x82CB0208;
inline constexpr uint32_t kErrorMessageAddress = 0x82CB020C;   // char[2048]
inline constexpr uint32_t kErrorLocationAddress = 0x82CB0A0C;  // char[1024]
inline constexpr uint32_t kErrorContextAddress = 0x82CB0E0C;   // char[1024]
inline constexpr uint32_t kLevelStackAddress = 0x82CB1400;     // SlotList: slots, count, capacity
inline constexpr uint32_t kLevelCountAddress = 0x82CB1404;
inline constexpr uint32_t kTableRegistryAddress = 0x82CB1410;
inline constexpr uint32_t kSearchRootAAddress = 0x82CB1420;
inline constexpr uint32_t kSearchRootBAddress = 0x82CB14A0;
inline constexpr uint32_t kMemoryStateAddress = 0x82CB1600;
inline constexpr uint32_t kRecoveryStackAddress = 0x82CB2000;  // 256 contexts of 64 bytes

// Guest code addresses past the image's code that the function table serves: the error callback
// double, then room for the doubles of tests (section type handlers and the like).
inline constexpr uint32_t kErrorCallback = 0x82830000;
inline constexpr uint32_t kTestFunctionBase = 0x82830100;

// What the error callback saw of the record when an error was raised.
struct RaisedError {
  uint32_t code;
  std::string source_file;
  uint32_t source_line;
  std::string location;
  std::string context;
  std::string message;
  friend bool operator==(const RaisedError&, const RaisedError&) = default;
  friend std::ostream& operator<<(std::ostream& out, const RaisedError& e) {
    return out << "{code " << e.code << ", " << e.source_file << ":" << e.source_line
               << ", location \"" << e.location << "\", context \"" << e.context << "\"}";
  }
};

// Thrown by the program's end (the C runtime's exit) in place of ending the test program.
struct ProgramEnded {
  int32_t code;
};

class ParserTest : public GuestTest {
 protected:
  static constexpr uint32_t kScratch = 0x38000000;
  static constexpr uint32_t kScratchSize = 0x40000;
  // Heap numbers the start-up issues: the heap manager's, the engine memory's, then the parser's.
  static constexpr uint8_t kHeapModuleNumber = 0;
  static constexpr uint8_t kEngineModuleNumber = 1;
  static constexpr uint8_t kParserModuleNumber = 2;

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(64);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    InstallRegisteredFunctions();
    vdk::crt::SetExitHook([](int32_t code) { throw ProgramEnded{code}; });
    FailParserAllocation(0);
    RegisterDouble<void(uint32_t)>(kErrorCallback, [this](uint32_t record) {
      EXPECT_EQ(record, kParseErrorAddress);
      errors_.push_back(RecordedError());
    });
    RegisterDouble(errors::kDebugOutputString,
                   [this](uint32_t text) { debug_texts_.push_back(ReadString(text, 4096)); });
    // The module number bytes as the data segment has them, then the game's start-up order.
    *engine::memory::kHeapModule = errors::kUnregisteredModule;
    *engine::memory::kEngineModule = errors::kUnregisteredModule;
    *engine::memory::kHeapModule = errors::kInitErrorRecords();
    *engine::memory::kEngineModule = errors::kInitErrorRecords();
    engine::memory::kInitHeapManager(10);
    InitParser();
  }

  void TearDown() override {
    FailParserAllocation(0);
    vdk::crt::SetExitHook(nullptr);
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps(/*expect_no_reports=*/false);
    GuestTest::TearDown();
  }

  // ---- The parser ----

  // Every table initialised (the registry's order) and the error callback double installed.
  void InitParser() {
    InitAllParserTables();
    InstallErrorCallback(true);
  }
  // Every table reset and the heap destroyed.
  void ResetParser() { ResetAllParserTables(); }
  // With on false no callback is installed: a raised error ends the program (ProgramEnded).
  void InstallErrorCallback(bool on) { PlantU32(kErrorStateAddress, on ? kErrorCallback : 0); }
  // Pools for the memory blocks with the given sizes (0: the block is not set up).
  void SetUpBlocks(const std::array<uint32_t, 9>& sizes) {
    const uint32_t words = Scratch(sizeof(uint32_t) * 9);
    for (uint32_t b = 0; b < 9; ++b)
      PlantU32(words + 4 * b, sizes[b]);
    SetupMemoryBlocks(vdk::GuestPtr<vdk::be_u32>(words));
  }
  // The nth allocation or reallocation of the parser from now fails (1: the next; 0: none).
  static void FailAllocation(uint32_t nth) { FailParserAllocation(nth); }
  static uint64_t AllocationAttempts() { return ParserAllocationAttempts(); }

  // ---- Errors ----

  RaisedError RecordedError() const {
    const uint32_t file = ReadU32(kErrorSourceFileAddress);
    return {ReadU32(kErrorCodeAddress),
            file == 0 ? std::string() : ReadString(file, 256),
            ReadU32(kErrorSourceLineAddress),
            ReadString(kErrorLocationAddress, 1024),
            ReadString(kErrorContextAddress, 1024),
            ReadString(kErrorMessageAddress, 2048)};
  }
  uint32_t ErrorCode() const { return ReadU32(kErrorCodeAddress); }
  int32_t RecoveryDepth() const { return static_cast<int32_t>(ReadU32(kRecoveryDepthAddress)); }
  uint32_t LevelCount() const { return ReadU32(kLevelCountAddress); }
  // The codes the callback saw, in order.
  std::vector<uint32_t> RaisedCodes() const {
    std::vector<uint32_t> codes;
    for (const RaisedError& e : errors_)
      codes.push_back(e.code);
    return codes;
  }

  // ---- Guest texts and files ----

  // size bytes of zero-filled scratch guest memory (16-byte aligned).
  uint32_t Scratch(uint32_t size) {
    const uint32_t address = kScratch + next_;
    next_ += (size + 15) & ~15u;
    EXPECT_LE(next_, kScratchSize) << "the fixture's scratch region is full";
    std::vector<uint8_t> zeros(size);
    PlantBytes(address, zeros);
    return address;
  }
  // A zero-terminated guest text in the scratch region.
  uint32_t Str(std::string_view text) {
    const uint32_t address = Scratch(static_cast<uint32_t>(text.size()) + 1);
    PlantString(address, text);
    return address;
  }
  // A script file planted on the game data drive; its guest path is "game:\" + name (name may
  // hold '\' separated folders).
  void PlantFile(std::string_view name, std::string_view content) const {
    tree_.Write("game/" + HostRelative(name), content);
  }
  static std::string GamePath(std::string_view name) { return "game:\\" + std::string(name); }
  // Files of the writable utility drive z: (the log file, saved tables).
  static std::string UtilityPath(std::string_view name) { return "z:\\" + std::string(name); }
  void PlantUtilityFile(std::string_view name, std::string_view content) const {
    tree_.Write("cache/utility/" + HostRelative(name), content);
  }
  std::string ReadUtilityFile(std::string_view name) const {
    return tree_.Read("cache/utility/" + HostRelative(name));
  }
  bool UtilityFileExists(std::string_view name) const {
    return tree_.Exists("cache/utility/" + HostRelative(name));
  }

  tavo::test::TempTree tree_;
  std::vector<RaisedError> errors_;
  std::vector<std::string> debug_texts_;

 private:
  static std::string HostRelative(std::string_view name) {
    std::string relative(name);
    for (char& c : relative)
      if (c == '\\') c = '/';
    return relative;
  }
  uint32_t next_ = 0;
};

}  // namespace tavo::script::parser::test
