// Every built-in of the procedure, function and condition tables, called with each argument in
// turn replaced by a forged address: an image constant, a built-in's handler slot, the interior
// of a live record and memory that is not committed, under every value type a node can give it.
// The other arguments are plain integers or the owner. After each call no byte of the forged
// places has moved, and after each built-in the image's read-only data and its tables are as
// planted; the host never faults (a fault ends the program, naming the call).
//
// The handlers run are those the build registers: at an address a table row of their
// description names, or bound at their table slot. Whatever else they call answers from a stub.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vdk/guest/registry.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/exceptions.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/guest_memory.h>
#include <vdkruntime/heap/process_heap.h>

#include "engine/objects/live_records.h"
#include "script/interpreter/interpreter_api.h"
#include "script/interpreter/interpreter_tables.h"
#include "script_builtins_table_rows.h"
#include "sound/playback/parameters/parameter_registry_records.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

using engine::objects::AddLiveRecord;
using engine::objects::LiveKind;

constexpr uint32_t kArguments = 5;
constexpr uint32_t kRunWork = 20000;

// The places a forged argument names, each with a planted pattern.
constexpr uint32_t kImageConstant = 0x82005388;  // the image's 1.0
constexpr uint32_t kHandlerSlotIndex = 100;       // the procedure whose slot is forged
constexpr uint32_t kHandlerSlotAlternate = 99;    // when the call is procedure 100 itself
constexpr uint32_t kHandlerWord = 0x82264C98;
constexpr uint32_t kOtherObject = 0x82960000;     // a live game object no argument names
constexpr uint32_t kOtherHandle = 0x82960100;     // its live handle
constexpr uint32_t kLiveText = 0x82960200;        // a live script text
constexpr uint32_t kUncommitted = 0x30000000;
constexpr uint32_t kWatchBefore = 16;
constexpr uint32_t kWatchBytes = 64;

// Read-only data of the image checked after each built-in, and the tables.
constexpr uint32_t kReadOnlyStart = vdk::image::kImageBase;
constexpr uint32_t kReadOnlyEnd = 0x82020000;
constexpr uint32_t kTablesStart = 0x82839838;
constexpr uint32_t kTablesEnd = 0x8283CA68;

const vdk::guest::ImageTable& TableOf(BuiltinTable table) {
  switch (table) {
    case kProc:
      return interpreter::kProcedureTable;
    case kFunc:
      return interpreter::kFunctionTable;
    default:
      return interpreter::kConditionTable;
  }
}
uint8_t CallTypeOf(BuiltinTable table) {
  switch (table) {
    case kProc:
      return kTypeCallProcedure;
    case kFunc:
      return kTypeCallFunction;
    default:
      return kTypeCallCondition;
  }
}
const char* NameOf(BuiltinTable table) {
  return table == kProc ? "procedure" : table == kFunc ? "function" : "condition";
}

// Each built-in runs in a child process of its own, which reports to the parent through a pipe:
// a fault of a call jumps back to the child's loop (the call is reported, the next one made).
sigjmp_buf g_after_fault;
vdk::exceptions::HostException g_fault;
void JumpBackAfterFault(const vdk::exceptions::HostException& exception, uint32_t) {
  g_fault = exception;
  siglongjmp(g_after_fault, 1);
}

void Stub(vdk::PPCContext& ctx, uint8_t*) {
  ctx.r3.u64 = ctx.r4.u32;
}

class ForgedArgumentsTest : public ScriptInterpreterTest {
 protected:
  struct Row {
    BuiltinTable table;
    uint32_t index;
    uint32_t handler;
  };
  struct Forged {
    const char* what;
    uint32_t address;
  };

  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    vdk::heap::ProcessHeapOptions heaps;
    heaps.heap_size_mb = 16;
    heaps.physical_size_mb = 1;
    heaps.checking = true;
    ASSERT_TRUE(vdk::heap::InitProcessHeaps(memory(), heaps));
    interpreter::SetMaxRunWork(kRunWork);
    // Every slot of the three tables holds a code address of its own, which binding the image's
    // slots gives the function registered at that slot.
    uint32_t code = vdk::image::kCodeBase;
    auto next_code = [&] {
      while (vdk::runtime::ReadFunctionTable(base(), code) != nullptr) code += 4;
      const uint32_t c = code;
      code += 4;
      return c;
    };
    std::vector<Row> slots;
    for (const BuiltinTable t : {kProc, kFunc, kCond}) {
      const vdk::guest::ImageTable& table = TableOf(t);
      for (uint32_t i = 0; i < table.count; ++i) {
        const uint32_t c = next_code();
        PlantU32(table.EntryAddress(i), c);
        slots.push_back({t, i, c});
      }
    }
    vdk::guest::BindImageSlots(base());
    for (const Row& s : slots) {
      if (vdk::runtime::ReadFunctionTable(base(), s.handler) != nullptr) rows_.push_back(s);
    }
    for (const BuiltinRow& r : kDescribedBuiltinRows) {
      if (vdk::runtime::ReadFunctionTable(base(), r.handler) != nullptr)
        rows_.push_back({r.table, r.index, r.handler});
    }
    // Every other address of the code range answers from the stub.
    for (uint32_t a = vdk::image::kCodeBase; a < vdk::image::kCodeBase + vdk::image::kCodeSize;
         a += 4) {
      if (vdk::runtime::ReadFunctionTable(base(), a) == nullptr)
        vdk::runtime::WriteFunctionTable(base(), a, &Stub);
    }
    PlantFloat(kImageConstant, 1.0f);
    PlantU32(TableOf(kProc).EntryAddress(kHandlerSlotIndex), kHandlerWord);
    PlantU32(TableOf(kProc).EntryAddress(kHandlerSlotAlternate), kHandlerWord);
    for (uint32_t i = 0; i < 44; ++i) PlantU8(kOtherObject + i, static_cast<uint8_t>(0xA0 + i));
    PlantU32(kOtherHandle, 2);
    PlantU32(kOtherHandle + 4, kOtherObject);
    LiveObject(kOtherHandle, kOtherObject);
    // The sound parameter registry's method table, as the image holds it (the volume
    // procedures find their parameters through it).
    for (uint32_t slot = 0; slot < std::size(sound::playback::kSoundParameterRegistrySlots); ++slot)
      PlantU32(sound::playback::kSoundParameterRegistryTable + 4 * slot,
               sound::playback::kSoundParameterRegistrySlots[slot]);
    PlantString(kLiveText, "forged text");
    AddLiveRecord(LiveKind::kText, kLiveText, 12);
    ASSERT_FALSE(vdk::memory::IsGuestRangeCommitted(base(), kUncommitted, kWatchBytes));
  }
  void TearDown() override {
    vdk::heap::ShutdownProcessHeaps();
    ScriptInterpreterTest::TearDown();
  }

  std::vector<Forged> ForgedFor(const Row& row) const {
    const uint32_t slot = row.table == kProc && row.index == kHandlerSlotIndex
                              ? kHandlerSlotAlternate
                              : kHandlerSlotIndex;
    return {{"an image constant", kImageConstant},
            {"a built-in's handler slot", TableOf(kProc).EntryAddress(slot)},
            {"a game object's interior", kOtherObject + 8},
            {"a script text's interior", kLiveText + 4},
            {"uncommitted memory", kUncommitted}};
  }

  std::vector<uint8_t> Watched(const Forged& forged) const {
    if (forged.address == kUncommitted) return {};
    return ReadBytes(forged.address - kWatchBefore, kWatchBytes);
  }

  // Plants the call with argument `forged_at` (of node type `type`) naming `address` and the
  // others `plain` of type `plain_type`, and evaluates it.
  void Call(const Row& row, uint32_t forged_at, uint8_t type, uint32_t address, uint8_t plain_type,
            uint32_t plain) {
    ScriptNodes nodes;
    nodes.Add(CallTypeOf(row.table), row.index, 0);
    for (uint32_t a = 0; a < kArguments; ++a) {
      if (a == forged_at) {
        nodes.Add(type, address, 1);
      } else {
        nodes.Add(plain_type, plain, 1);
      }
    }
    nodes.Add(kTypeEnd, 0, 0);
    nodes.Add(kTypeEnd, 0, 0);
    interpreter::ClearNodeArrays();
    PlantScript(kNodes, nodes);
    PlantU32(kPendingTargetWord, 0);
    interpreter::kEvaluateScriptNode(kOwner, kNodes, kValue);
  }

  static std::string Hex(uint32_t v) {
    char text[12];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
  }

  // The first lines of a report, and how many there are.
  static std::string FirstLines(const std::string& lines) {
    std::string first;
    size_t count = 0;
    for (size_t at = 0, end; at < lines.size(); at = end + 1, ++count) {
      end = lines.find('\n', at);
      if (end == std::string::npos) end = lines.size();
      if (count < 4) first += "  " + lines.substr(at, end - at) + "\n";
    }
    return first + "  (" + std::to_string(count) + " lines)";
  }

  struct RowReport {
    bool finished = false;     // the child ran every call
    bool plain_faults = false;  // a call with plain arguments alone faulted
    std::string lines;         // one line per forged call that wrote or faulted
  };

  // Runs the row's calls in a child: first with plain arguments alone, then with each forged one.
  RowReport RunInChild(const Row& row) {
    int out[2];
    if (pipe(out) != 0) return {};
    // The call the child is making, shared with the parent, which names it when the child ends.
    static char* const current = static_cast<char*>(
        mmap(nullptr, kCurrentCallBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    current_call_ = current;
    std::snprintf(current, kCurrentCallBytes, "the plain calls");
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      close(out[0]);
      _exit(RunRow(row, out[1]));
    }
    close(out[1]);
    RowReport report;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) report.lines.append(buffer, n);
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    report.finished = WIFEXITED(status) && WEXITSTATUS(status) < 3;
    report.plain_faults = WIFEXITED(status) && WEXITSTATUS(status) == 1;
    if (!report.finished) {
      report.lines += (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                           : "exit " + std::to_string(WEXITSTATUS(status))) +
                      " in " + std::string(current, strnlen(current, kCurrentCallBytes));
    }
    return report;
  }

  // In the child: 0 when every call ran, 1 when a call with plain arguments faulted, 2 when a
  // call with a forged one did.
  int RunRow(const Row& row, int out) {
    vdk::exceptions::InstallFaultTranslation();
    vdk::exceptions::SetUnhandledExceptionHook(&JumpBackAfterFault);
    struct Plain {
      uint8_t type;
      uint32_t word;
    };
    static constexpr Plain kPlains[] = {{kTypeInteger, 1}, {kTypeObject, kOwner}};
    // The node types a forged word arrives in: every payload type and the vector constant
    // (whose payload is the address of its words).
    std::vector<uint8_t> types;
    for (const PayloadType& p : kPayloadTypes) types.push_back(p.type);
    types.push_back(kTypeVectorConstant);

    const uint32_t entry = TableOf(row.table).EntryAddress(row.index);
    PlantU32(entry, row.handler);
    const std::vector<uint8_t> read_only = ReadBytes(kReadOnlyStart, kReadOnlyEnd - kReadOnlyStart);
    const std::vector<uint8_t> tables = ReadBytes(kTablesStart, kTablesEnd - kTablesStart);
    auto say = [out](const std::string& line) {
      const std::string text = line + "\n";
      [[maybe_unused]] const ssize_t n = write(out, text.data(), text.size());
    };
    // One call; false when it faulted.
    vdk::PPCContext& c = ctx();
    auto call = [&](uint32_t at, uint8_t type, uint32_t address, const Plain& plain) {
      const uint64_t r1 = c.r1.u64;
      if (sigsetjmp(g_after_fault, 1) != 0) {
        c.r1.u64 = r1;
        return false;
      }
      Call(row, at, type, address, plain.type, plain.word);
      return true;
    };
    // A fault leaves the guest thread's state unknown: the child ends at the first.
    for (const Plain& plain : kPlains) {
      if (!call(kArguments, kTypeInteger, 0, plain)) {
        say("guest fault (code " + Hex(g_fault.code) + ", guest address " +
            Hex(static_cast<uint32_t>(g_fault.parameters[1] -
                                      reinterpret_cast<uintptr_t>(base()))) +
            ") with plain arguments" + (plain.type == kTypeObject ? " (the owner)" : ""));
        return 1;
      }
    }
    for (const Forged& forged : ForgedFor(row)) {
      const std::vector<uint8_t> before = Watched(forged);
      for (uint32_t at = 0; at < kArguments; ++at) {
        for (const uint8_t type : types) {
          for (const Plain& plain : kPlains) {
            const std::string what = "argument " + std::to_string(at) + " of node type " +
                                     std::to_string(type) + " naming " + forged.what +
                                     (plain.type == kTypeObject ? ", the others the owner" : "");
            std::snprintf(current_call_, kCurrentCallBytes, "%s", what.c_str());
            if (!call(at, type, forged.address, plain)) {
              say("guest fault (code " + Hex(g_fault.code) + ", host address " +
                  Hex(static_cast<uint32_t>(g_fault.parameters[1] - reinterpret_cast<uintptr_t>(base()))) +
                  " from host code " + std::to_string(g_fault.address) + "): " + what);
              return 2;
            }
            if (const std::vector<uint8_t> after = Watched(forged); after != before) {
              size_t k = 0;
              while (after[k] == before[k]) ++k;
              say("wrote through " + what + " (the byte at " +
                  Hex(forged.address - kWatchBefore + static_cast<uint32_t>(k)) + ")");
              PlantBytes(forged.address - kWatchBefore, before);
            }
          }
        }
      }
    }
    if (ReadBytes(kTablesStart, kTablesEnd - kTablesStart) != tables) {
      say("the built-in tables changed");
    }
    if (ReadBytes(kReadOnlyStart, kReadOnlyEnd - kReadOnlyStart) != read_only) {
      say("the image's read-only data changed");
    }
    return 0;
  }

  static constexpr size_t kCurrentCallBytes = 4096;
  char* current_call_ = nullptr;
  std::vector<Row> rows_;
};

// The rows that still fault with plain arguments here, and why: each needs a part of the world
// this test does not start. Any other row that faults with plain arguments fails the test.
struct UntestableRow {
  BuiltinTable table;
  uint32_t index;
  const char* reason;
};
constexpr UntestableRow kUntestableRows[] = {
    // The owner's node as this world plants it has no transforms and the scene's transform
    // stack is not started: these work on the node's world transform.
    {kProc, 186, "aims the node: needs the node's transforms and the scene's transform stack"},
    {kProc, 187, "aims the node: needs the node's transforms and the scene's transform stack"},
    {kProc, 252, "aims the node: needs the node's transforms and the scene's transform stack"},
    {kProc, 253, "aims the node: needs the node's transforms and the scene's transform stack"},
    {kFunc, 244, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 246, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 247, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 299, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 300, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 301, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 302, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 303, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 304, "a node transform vector: needs the node's transforms and the transform stack"},
    {kFunc, 0, "the target's position: needs the node's world transform"},
    {kFunc, 20, "the distance to a position: needs the node's world transform"},
    {kFunc, 254, "a shape's main axis in the world: needs the owner node's world transform"},
    {kFunc, 255, "a shape's main axis in the world: needs the owner node's world transform"},
    {kFunc, 256, "a shape's main axis in the world: needs the owner node's world transform"},
};

bool Untestable(BuiltinTable table, uint32_t index) {
  for (const UntestableRow& r : kUntestableRows)
    if (r.table == table && r.index == index) return true;
  return false;
}

TEST_F(ForgedArgumentsTest, NoBuiltinWritesThroughAForgedAddressOrFaults) {
  ASSERT_GT(rows_.size(), 400u);  // the build registers most built-ins
  std::vector<std::string> untestable;
  size_t tested = 0;
  const char* only = std::getenv("FORGED_ONLY_HANDLER");
  for (const Row& row : rows_) {
    if (only != nullptr && std::strtoul(only, nullptr, 16) != row.handler) continue;
    const RowReport report = RunInChild(row);
    const std::string name = std::string(NameOf(row.table)) + " " + std::to_string(row.index) +
                             " (handler " + Hex(row.handler) + ")";
    if (!report.finished) {
      ADD_FAILURE() << name << " ended its process: " << FirstLines(report.lines);
    } else if (report.plain_faults) {
      // A built-in that faults on plain arguments needs a world this test does not plant.
      const std::string line = name + ": " + report.lines.substr(0, report.lines.find('\n'));
      untestable.push_back(line);
      if (!Untestable(row.table, row.index))
        ADD_FAILURE() << line << " (an owner without components, or plain arguments, fault it)";
    } else {
      ++tested;
      if (!report.lines.empty()) ADD_FAILURE() << name << ":\n" << FirstLines(report.lines);
    }
  }
  std::printf("%zu built-in rows run with forged arguments; %zu fault on plain arguments here:\n",
              tested, untestable.size());
  for (const std::string& name : untestable) std::printf("  %s\n", name.c_str());
}

}  // namespace
}  // namespace tavo::test::script
