// The sound script interpreter, ratio in one run: a block of 10,001 instructions (a counter
// reset, then 3,333 passes of add-assign, compare and a conditional jump back, then the end)
// run through a script instance's named-entry message, against the same handlers, argument
// decoding and checks on a native-endian host cursor over the same code.
#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "../tests/game/sound_script_assembler.h"
#include "engine/memory/memory_api.h"
#include "engine/memory/memory_records.h"
#include "guest_pair_bench.h"
#include "script/errors/errors_api.h"
#include "sound/framework/framework_api.h"
#include "sound/script/script_api.h"
#include "sound/streams/streams_api.h"

namespace {

namespace script = tavo::sound::script;
using sound_script_test::ScriptCode;
using sound_script_test::ScriptImage;
using tavo::bench::Get;
using tavo::bench::Put;

constexpr int32_t kPasses = 3333;
constexpr uint32_t kInstructions = 2 + 3 * kPasses;

// The bench's operation codes.
enum Code : uint16_t {
  kEnd = 1,
  kConstInt = 2,
  kAddAssignInt = 3,
  kGreaterInt = 4,
  kJumpIfTrue = 5,
  // One past the last code, so it sizes the host handler table; code 0 has no operation there.
  kCodeCount = 6,
};

// Guest cells: the shared empty text, the instances' class descriptor (zeroed), the entry's
// name and the message record {name, argument area}.
constexpr uint32_t kScratch = 0x82C01800;
constexpr uint32_t kEmptyText = kScratch;
constexpr uint32_t kClassInfo = kScratch + 0x40;
constexpr uint32_t kEntryName = kScratch + 0x100;
constexpr uint32_t kMessage = kScratch + 0x140;

// counter (data 0) = 0; do { counter += 1; flag (data 8) = passes > counter } while (flag).
ScriptCode LoopCode() {
  ScriptCode code;
  code.Op(kConstInt).Data(0).Word(0);
  const uint32_t loop = code.Here();
  code.Op(kAddAssignInt).Data(0).Int(1);
  code.Op(kGreaterInt).Data(8).Int(kPasses).Data(0);
  // The jump offset counts from the start of the jump instruction itself. By the sizes the host
  // handlers step over, the reset takes 16 bytes, the add 20 and the compare 28, so loop is 16,
  // jump is 64 and the stored offset is -48.
  const uint32_t jump = code.Here();
  code.Op(kJumpIfTrue).Int(static_cast<int32_t>(loop - jump)).Data(8);
  code.Op(kEnd);
  return code;
}

// Turns the big-endian code bytes into native words once, outside the timed part, so the host
// handlers need no byte swap: 00 00 0D 05 becomes 3333. Bytes past the last whole word are
// dropped.
std::vector<uint32_t> HostWords(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> words(bytes.size() / 4);
  for (size_t i = 0; i < words.size(); ++i) {
    words[i] = uint32_t{bytes[4 * i]} << 24 | uint32_t{bytes[4 * i + 1]} << 16 |
               uint32_t{bytes[4 * i + 2]} << 8 | bytes[4 * i + 3];
  }
  return words;
}

// ---- The host side: the same algorithm on native words.

struct HostRun {
  const uint32_t* code;
  // end and read are byte offsets while code is indexed by word, so read must be a multiple of 4
  // wherever it is divided by 4.
  uint32_t end;
  uint32_t read;
  uint8_t* data;
  uint32_t data_size;
  uint32_t budget;
};
using HostHandler = void (*)(HostRun&);

struct HostArg {
  uint32_t code;
  uint32_t operand;
  uint32_t start;
};
// Rounds the position up to a word and decodes a code and operand pair there without stepping over
// it; the caller advances from start by the size its argument kind takes. With fewer than 8 bytes
// left it gives a zero code and operand. The read >= end test comes first because the unsigned
// subtraction would otherwise wrap.
[[gnu::always_inline]] inline HostArg Take(HostRun& run) {
  run.read = (run.read + 3) & ~3u;
  if (run.read >= run.end || run.end - run.read < 8) return {0, 0, run.read};
  return {run.code[run.read / 4], run.code[run.read / 4 + 1], run.read};
}
// Comparing width with the room left, not offset + width with the size, keeps a huge offset from
// wrapping round. With 16 data bytes and width 4, offset 8 passes (4 <= 8) and offset 13 gives
// null (4 > 3).
uint8_t* DataPlace(HostRun& run, uint32_t offset, uint32_t width) {
  return offset <= run.data_size && width <= run.data_size - offset ? run.data + offset : nullptr;
}
uint32_t LoadWord(const uint8_t* place) {
  uint32_t word;
  __builtin_memcpy(&word, place, 4);
  return word;
}
int32_t ReadInt(HostRun& run) {
  const HostArg arg = Take(run);
  // Steps 8 bytes whatever the code is, so an unknown kind or an out-of-range variable reads as 0
  // and the next argument is still found.
  run.read = arg.start + 8;
  switch (arg.code) {
    case sound_script_test::kArgInt:
      return static_cast<int32_t>(arg.operand);
    case sound_script_test::kArgDataVar:
    case sound_script_test::kArgDataConst: {
      const uint8_t* place = DataPlace(run, arg.operand, 4);
      return place != nullptr ? static_cast<int32_t>(LoadWord(place)) : 0;
    }
    default:
      return 0;
  }
}
uint8_t ReadBool(HostRun& run) {
  const HostArg arg = Take(run);
  switch (arg.code) {
    case sound_script_test::kArgBool:
      // An immediate bool takes 5 bytes, not 8; the next Take or the loop in RunHost rounds the
      // position up again, for example 20 + 5 = 25 to 28.
      run.read = arg.start + 5;
      return arg.operand != 0;
    case sound_script_test::kArgDataVar:
    case sound_script_test::kArgDataConst: {
      run.read = arg.start + 8;
      const uint8_t* place = DataPlace(run, arg.operand, 4);
      // Tests four bytes although HostGreaterInt stores just one. The loop's flag at data 8 reads
      // correctly because the other three bytes start at zero in host_data and no handler in this
      // loop writes them.
      return place != nullptr && LoadWord(place) != 0;
    }
    default:
      run.read = arg.start + 8;
      return 0;
  }
}
// A data variable as the destination; any other code is refused (the position left there).
uint8_t* BindPlace(HostRun& run, uint32_t width) {
  const HostArg arg = Take(run);
  if (arg.code != sound_script_test::kArgDataVar) return nullptr;
  // An out-of-range variable is still stepped over, so the handler decodes its remaining arguments
  // in place and skips just the store.
  run.read = arg.start + 8;
  return DataPlace(run, arg.operand, width);
}

void HostEnd(HostRun& run) {
  // Moving past the end makes the loop test in RunHost fail, which is how the run stops normally.
  run.read = run.end + 4;
}
void HostConstInt(HostRun& run) {
  run.read += 4;
  uint8_t* place = BindPlace(run, 4);
  // The constant is a bare word with no argument code before it, so it is read directly and not
  // through ReadInt.
  const uint32_t word = run.read + 4 <= run.end ? run.code[run.read / 4] : 0;
  run.read += 4;
  if (place != nullptr) __builtin_memcpy(place, &word, 4);
}
void HostAddAssignInt(HostRun& run) {
  run.read += 4;
  uint8_t* place = BindPlace(run, 4);
  // Read before the null test, so that the operand is consumed even when there is nothing to
  // store.
  const int32_t a = ReadInt(run);
  if (place == nullptr) return;
  const uint32_t sum = LoadWord(place) + static_cast<uint32_t>(a);
  __builtin_memcpy(place, &sum, 4);
}
void HostGreaterInt(HostRun& run) {
  run.read += 4;
  uint8_t* place = BindPlace(run, 4);
  const int32_t a = ReadInt(run);
  const int32_t b = ReadInt(run);
  // The script passes the limit as a and the counter as b. At counter 3332 the flag is 1; at 3333
  // the test 3333 > 3333 gives 0 and the loop ends after 3,333 passes.
  if (place != nullptr) *place = a > b ? 1 : 0;
}
void HostJumpIfTrue(HostRun& run) {
  const uint32_t start = run.read;
  run.read += 4;
  const int32_t offset = ReadInt(run);
  const uint8_t condition = ReadBool(run);
  if (condition == 0) return;
  // Unsigned addition makes a backward jump work: 64 plus -48 wraps to 16, the add-assign. A jump
  // to before offset 0 wraps to a large value and is clamped to the end by the next line.
  const uint32_t target = start + static_cast<uint32_t>(offset);
  run.read = target < run.end ? target : run.end;  // a jump outside the block ends the run
}

// Indexed by operation code, so the order must follow the Code values.
constexpr std::array<HostHandler, kCodeCount> kHostHandlers = {
    nullptr, HostEnd, HostConstInt, HostAddAssignInt, HostGreaterInt, HostJumpIfTrue};

// Runs until the position leaves the block, the budget is spent or a code has no handler. The
// budget is charged before dispatch, so an unknown code costs one unit too. The code is the low 16
// bits of the instruction word.
void RunHost(HostRun& run) {
  while (run.read < run.end && run.end - run.read >= 4) {
    if (run.budget == 0) return;
    --run.budget;
    const uint32_t code = run.code[run.read / 4] & 0xFFFF;
    const HostHandler handler = code < kHostHandlers.size() ? kHostHandlers[code] : nullptr;
    if (handler == nullptr) return;
    handler(run);
    run.read = (run.read + 3) & ~3u;
  }
}

// ---- The guest side.

void StartSoundMemory() {
  namespace memory = tavo::engine::memory;
  namespace errors = tavo::script::errors;
  *memory::kHeapModule = errors::kUnregisteredModule;
  *memory::kEngineModule = errors::kUnregisteredModule;
  *memory::kHeapModule = errors::kInitErrorRecords();
  *memory::kEngineModule = errors::kInitErrorRecords();
  memory::kInitHeapManager(10);
  vdk::guest::At<uint8_t>(kEmptyText) = 0;
  Put(tavo::sound::framework::kSoundEmptyStringWord.address(), kEmptyText);
  Put(tavo::sound::framework::kSoundTreeNil.address() + 12, 1);  // black
  Put(tavo::sound::streams::kSerialConfigGuard.address(),
      tavo::sound::streams::kSerialConfigGuardBuilt);
}

uint32_t InstanceClassInfo() {
  return kClassInfo;
}

// A loaded script holding the image's data block (as the stream reader leaves it).
uint32_t MakeScript(ScriptImage& image) {
  namespace fw = tavo::sound::framework;
  const std::vector<uint8_t> data = image.Build();
  const uint32_t address = fw::kSoundAlloc(sizeof(script::SoundScript));
  if (address == 0) return 0;
  const script::SoundScriptPtr s(address);
  script::SoundScriptConstruct(s, 0);
  for (uint32_t w = 0; w < 25; ++w)
    Put(s.Field(&script::SoundScript::header).address() + 4 * w, image.Header()[w]);
  s->version = 9;
  const uint32_t block = fw::kSoundAlloc(static_cast<uint32_t>(data.size()));
  for (size_t i = 0; i < data.size(); ++i)
    vdk::guest::At<uint8_t>(block + static_cast<uint32_t>(i)) = data[i];
  s->data = block;
  s->data_size = static_cast<uint32_t>(data.size());
  s->loaded = 1;
  // Comes last because it takes the header, data address and size filled in above.
  script::BuildScriptEventTable(s.Field(&script::SoundScript::header), s->data, s->data_size);
  return address;
}

void ScriptLoopVsHostInterpreter(benchmark::State& state) {
  tavo::bench::GuestBenchEnvironment env(64);
  tavo::bench::TableOverrides overrides;
  StartSoundMemory();
  overrides.Install(tavo::sound::framework::kGetClassInfoWithMessages1004.kAddress,
                    vdk::guest::HostFunction<&InstanceClassInfo>(),
                    vdk::guest::TypedHostFunction<&InstanceClassInfo>());
  script::ClearScriptHandlers();
  script::SetScriptHandler(kEnd, script::kScriptOpEnd.kAddress);
  script::SetScriptHandler(kConstInt, script::kScriptOpConstInt.kAddress);
  script::SetScriptHandler(kAddAssignInt, script::kScriptOpAddAssignInt.kAddress);
  script::SetScriptHandler(kGreaterInt, script::kScriptOpGreaterInt.kAddress);
  script::SetScriptHandler(kJumpIfTrue, script::kScriptOpJumpIfTrue.kAddress);

  const ScriptCode code = LoopCode();
  ScriptImage image;
  image.Entry("loop", code, 16);
  image.DataSize(16);
  const uint32_t s = MakeScript(image);
  const uint32_t instance =
      s == 0 ? 0 : script::SoundScriptCreateInstance(script::SoundScriptPtr(s));
  // Zero covers both failures: no script was made, or the script gave no instance.
  if (instance == 0) {
    state.SkipWithError("no script instance");
    return;
  }
  vdk::guest::WriteString(kEntryName, "loop", 5);
  Put(kMessage, kEntryName);
  Put(kMessage + 4, 0);
  const uint32_t data_area = script::InstancePtr(instance)->record.data_area;

  const std::vector<uint32_t> words = HostWords(code.Bytes());
  std::array<uint8_t, 16> host_data{};
  HostRun host{};
  uint32_t guest_count = 0;
  uint32_t host_count = 0;

  tavo::bench::TimePair(
      state, kInstructions,
      [&] {
        // Each run restarts at offset 0 with a full budget. The data is not cleared, as the script
        // resets its counter first and writes the flag before reading it.
        host = {words.data(),
                static_cast<uint32_t>(4 * words.size()),
                0,
                host_data.data(),
                static_cast<uint32_t>(host_data.size()),
                script::kScriptInstructionBudget};
        RunHost(host);
        __builtin_memcpy(&host_count, host_data.data(), 4);
        benchmark::DoNotOptimize(host_count);
      },
      [&] {
        // The named-entry message is sent anew in each run, so its own cost is spread over the
        // 10,001 instructions.
        script::HandleScriptInstanceMessage(instance, script::kScriptMessageRunNamedOnHost,
                                            kMessage);
        guest_count = Get(data_area);
        benchmark::DoNotOptimize(guest_count);
      },
      "host ns/instruction", "guest ns/instruction");
  // A run cut short by the budget, a refused code or a bad argument would leave another count than
  // 3333, and its time would mean nothing. The counts tested are those of the last runs.
  if (host_count != static_cast<uint32_t>(kPasses) || guest_count != host_count)
    state.SkipWithError("the two runs did not count to the same end");
  // The instance goes before the script it was created from.
  script::kSoundScriptInstanceDelete(instance, 1);
  script::kSoundScriptDelete(s, 1);
}
BENCHMARK(ScriptLoopVsHostInterpreter)->Unit(benchmark::kMillisecond);

}  // namespace
