// The paged text file built-in on any file: the scan (377), a section load (378) and page
// queries (379), with the arguments taken from the input's first bytes and the rest as the file
// in the game data folder. Each run ends, keeps the row count and width within their bounds,
// writes nothing next to the built-in's globals, copies no text past its destination (a block of
// the checking heap, whose red zones catch it) and leaves one table, which the run frees.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/crt/convert.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/heap/process_heap.h>

#include "../support/script_node_layout.h"
#include "engine/objects/live_records.h"
#include "fuzz_engine_allocator.h"
#include "fuzz_files.h"
#include "fuzz_guest_world.h"
#include "fuzz_heap_checks.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script/queries/paged_text_records.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace interpreter = tavo::script::interpreter;
namespace layout = tavo::test::script;
namespace queries = tavo::script::queries;

constexpr uint32_t kHandler = 0x82256A68;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kDataPath = kScratch;
constexpr uint32_t kNodes = kScratch + 0x100;
constexpr uint32_t kResult = kScratch + 0x200;
constexpr uint32_t kTextSize = 24;
// The built-in's globals and the spans beside them that nothing may write.
struct Guard {
  uint32_t first, end;
};
constexpr Guard kGuards[] = {
    {0x82C7F740, 0x82C7F760},  // before the path buffer
    {0x82C7F878, 0x82C7F8A0},  // after the header
    {0x82B3CAF0, 0x82B3CB00},  // around the row count
    {0x82B3CB04, 0x82B3CB10},
};
constexpr uint8_t kGuardByte = 0xA5;

uint8_t* Base() {
  return vdk::guest::Base();
}
uint32_t Word(uint32_t address) {
  return vdk::mem::Load32(Base(), address);
}

uint32_t g_text = 0;  // the localized text every id names: a heap block of kTextSize bytes

uint32_t DataPath() {
  return kDataPath;
}
int32_t ParseDecimal(uint32_t text) {
  return vdk::crt::Atoi(text);
}
uint32_t LocalizedText(uint32_t) {
  return g_text;
}
uint8_t SecondChannel() {
  return 1;
}

class PagedTextWorld {
 public:
  PagedTextWorld() {
    FuzzCheck(guest_.memory().Commit(kScratch, 0x1000), "the scratch region");
    uint8_t* const base = guest_.base();
    vdk::runtime::WriteFunctionTable(base, 0x82226B10, vdk::guest::HostFunction<&DataPath>());
    vdk::runtime::WriteFunctionTable(base, 0x82101CB0, vdk::guest::HostFunction<&ParseDecimal>());
    vdk::runtime::WriteFunctionTable(base, 0x82133348, vdk::guest::HostFunction<&LocalizedText>());
    vdk::runtime::WriteFunctionTable(base, 0x82189028, vdk::guest::HostFunction<&SecondChannel>());
    vdk::runtime::WriteFunctionTable(base, 0x82189610,
                                     vdk::guest::HostFunction<&tavo::fuzz::EngineAlloc>());
    vdk::runtime::WriteFunctionTable(base, 0x82189958,
                                     vdk::guest::HostFunction<&tavo::fuzz::EngineFree>());
    for (const layout::PayloadType& p : layout::kPayloadTypes)
      vdk::mem::Store32(base, interpreter::kNodeHandlerTable.EntryAddress(p.type), p.handler);
    vdk::guest::WriteString(kDataPath, "game:\\", 0x40);
    vdk::guest::WriteString(queries::kPagedTextFileName, "pages.txt", 16);
    vdk::guest::WriteString(queries::kPagedTextOpenMode, "rb", 4);
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        vdk::mem::Store8(base, a, kGuardByte);
    }
    vdk::files::DataRoots roots;
    roots.game_data = top_.path() / "game";
    std::filesystem::create_directories(roots.game_data);
    vdk::files::FileSystem::Get().Configure(roots);
  }
  ~PagedTextWorld() { vdk::files::FileSystem::Get().Configure({}); }
  PagedTextWorld(const PagedTextWorld&) = delete;
  PagedTextWorld& operator=(const PagedTextWorld&) = delete;

  void Run(const uint8_t* data, size_t size) {
    uint8_t args[8] = {};
    for (size_t k = 0; k < sizeof(args) && k < size; ++k)
      args[k] = data[k];
    const size_t skip = size < sizeof(args) ? size : sizeof(args);
    std::ofstream(top_.path() / "game/pages.txt", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data + skip), static_cast<std::streamsize>(size - skip));
    vdk::heap::GuestHeap& heap = *vdk::heap::ProcessHeap();
    g_text = heap.AllocateZeroed(1, kTextSize);
    FuzzCheck(g_text != 0, "the text block");
    vdk::guest::WriteString(g_text, std::string(kTextSize - 1, 't'), kTextSize);

    Call(377, {});
    CheckRows();
    Call(378, {args[0] % 8, args[1] % 8, 5});
    tavo::fuzz::HeapChecks::AfterStep(heap);
    for (int k = 0; k < 3; ++k) {
      Call(379, {(args[2 + k] % 8), args[5] % 8, static_cast<int32_t>(args[6 + k % 2] % 12) - 1, 5});
      tavo::fuzz::HeapChecks::AfterStep(heap);
    }
    if ((args[7] & 0x80) != 0) {
      Call(377, {});  // again: the first table is released
      CheckRows();
    }
    CheckGuards();
    ReleaseTable();
    FuzzCheck(heap.Free(g_text), "the text block is intact");
    FuzzCheck(tavo::fuzz::EngineBlocks().empty(), "every table but the last was released");
    checks_.AfterRun(heap);
  }

 private:
  tavo::fuzz::GuestFuzzWorld guest_;  // first: set up before and torn down after the rest
  tavo::fuzz::TempFolder top_{"paged_text_"};
  tavo::fuzz::HeapChecks checks_;

  // The call node, integer argument nodes and the end node.
  void Call(uint32_t index, std::initializer_list<int32_t> values) {
    interpreter::ClearNodeArrays();
    uint8_t* const base = Base();
    uint32_t node = kNodes;
    Plant(node, index, layout::kTypeCallFunction, 0);
    for (const int32_t v : values) {
      node += 8;
      Plant(node, static_cast<uint32_t>(v), layout::kTypeInteger, 1);
    }
    node += 8;
    Plant(node, 0, layout::kTypeEnd, 0);
    interpreter::RegisterNodeArray(kNodes, static_cast<uint32_t>(values.size()) + 2);
    vdk::mem::Store32(base, kResult + 12, 0);
    const uint32_t next =
        vdk::guest::Call<uint32_t(uint32_t, uint32_t, uint32_t)>(kHandler, 0, kNodes + 8, kResult);
    FuzzCheck(next == kNodes + 8 || next == kNodes + 8 + 8 * values.size(),
              "the handler answers its first node or the node after its arguments");
  }
  static void Plant(uint32_t node, uint32_t payload, uint8_t type, uint8_t depth) {
    uint8_t* const base = Base();
    vdk::mem::Store32(base, node, payload);
    vdk::mem::Store16(base, node + 4, 0);
    vdk::mem::Store8(base, node + 6, depth);
    vdk::mem::Store8(base, node + 7, type);
  }

  void CheckRows() {
    const auto count = static_cast<int32_t>(Word(queries::kPagedTextRowCount.address()));
    FuzzCheck(count >= 0 && count <= queries::kMaxPagedTextRows, "the row count is bounded");
    const uint32_t table = Word(queries::kPagedTextHeader.address() + 20);
    FuzzCheck(count == 0 || table != 0, "rows have a table");
  }
  void CheckGuards() {
    for (const Guard& guard : kGuards) {
      for (uint32_t a = guard.first; a < guard.end; ++a)
        FuzzCheck(vdk::mem::Load8(Base(), a) == kGuardByte, "no write next to the globals");
    }
  }
  void ReleaseTable() {
    const uint32_t cell = queries::kPagedTextHeader.address() + 20;
    const uint32_t table = Word(cell);
    if (table != 0) {
      tavo::engine::objects::RemoveLiveRecord(tavo::engine::objects::LiveKind::kRecord, table);
      tavo::fuzz::EngineFree(vdk::GuestPtr<vdk::be_u32>(cell), 1);
    }
    vdk::mem::Store32(Base(), queries::kPagedTextRowCount.address(), 0);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PagedTextWorld world;
  world.Run(data, size);
  return 0;
}
