// Random sound scripts run through a script instance's messages: the input is decoded into the
// run, start and stop blocks, four named entries (two of them events) and two blocks of the block
// table, each a random sequence of instruction words of the tests' handler numbering, stored
// arguments of every type code with small operands, texts of the string pool and raw words.
// The instance is started with a context whose two name scopes know a parameter of every value
// kind, then gets the named run, the events, the running queries, hold and release and the stop.
// Checked: nothing outside the scratch arena, the instance's data area, the run's argument
// blocks and the parameters' values is written (the script's data block, the context, the
// scopes, the value types and the parameters' other fields keep their bytes; the checking heap
// catches a write past any block), every arena block is given back, every sound block is freed
// (string objects the scripts made and did not free are freed here) and the run's notifications
// name only the planted parameters.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdkruntime/function_table.h>

#include "../game/sound_script_assembler.h"
#include "../game/sound_script_handler_table.h"
#include "fuzz_guest_world.h"
#include "fuzz_input.h"
#include "fuzz_run_blocks.h"
#include "fuzz_sound_blocks.h"
#include "fuzz_target.h"
#include "placed_globals.h"
#include "sound/framework/framework_api.h"
#include "sound/script/script_api.h"
#include "sound/streams/streams_api.h"

namespace {

namespace framework = tavo::sound::framework;
namespace script = tavo::sound::script;
using sound_script_test::ScriptCode;
using sound_script_test::ScriptImage;
using tavo::fuzz::FuzzCheck;
using tavo::fuzz::FuzzInput;
using tavo::fuzz::SoundBlocks;
using vdk::guest::At;

void Put(uint32_t address, uint32_t value) {
  At<vdk::be_u32>(address) = value;
}
uint32_t Get(uint32_t address) {
  return At<vdk::be_u32>(address);
}
std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) {
  std::vector<uint8_t> out(size);
  for (uint32_t i = 0; i < size; ++i)
    out[i] = At<uint8_t>(address + i);
  return out;
}

// Guest cells of the target, past the built-ins' own globals in their placed block: the shared
// empty text, the instances' class descriptor, the context {table, first scope, second scope},
// the scopes, the source record's method table, the value types and the message records.
constexpr uint32_t kCells = tavo::placed::kSoundScriptBuiltinGlobals.first + 0x100;
constexpr uint32_t kCellsSize = 0x300;
static_assert(tavo::placed::kSoundScriptBuiltinGlobals.Holds(kCells, kCellsSize));
constexpr uint32_t kEmptyText = kCells;
constexpr uint32_t kClassInfo = kCells + 0x10;
constexpr uint32_t kContext = kCells + 0x80;
constexpr uint32_t kScope = kCells + 0x90;  // both name scopes: {table}
constexpr uint32_t kScopeTable = kCells + 0xA0;
constexpr uint32_t kContextTable = kCells + 0xB0;  // 8 slots
constexpr uint32_t kValueTypes = kCells + 0x100;   // 7 records of 16 bytes
constexpr uint32_t kMessageRecord = kCells + 0x200;
constexpr uint32_t kValueRef = kCells + 0x220;
constexpr uint32_t kAnswerWord = kCells + 0x230;
constexpr uint32_t kEventWord = kCells + 0x234;
constexpr uint32_t kEntryName = kCells + 0x240;
// The stand-ins' code addresses: a range the function table serves and nothing registers.
constexpr uint32_t kStandInCode = 0x82832000;

// The parameters the scopes know: name, value type kind, built-in type code, value bytes.
struct ParameterKind {
  const char* name;
  uint32_t kind;
  uint32_t code;
  uint32_t value_bytes;
};
constexpr std::array<ParameterKind, 7> kParameterKinds = {{
    {"p_int", 0, 0, 4},
    {"p_float", 0, 1, 4},
    {"p_text", 0, 2, 4},
    {"p_bool", 0, 3, 4},
    {"p_byte", 0, 4, 4},
    {"p_handle", 3, 0, 4},
    {"p_id", 4, 0, 8},
}};
constexpr uint32_t kParameterValue = 28;

// What the stand-ins see of the current run.
struct RunState {
  std::array<uint32_t, kParameterKinds.size()> parameters{};
  bool IsParameter(uint32_t parameter) const {
    return std::find(parameters.begin(), parameters.end(), parameter) != parameters.end();
  }
};
RunState g_run;

void CheckParameter(uint32_t parameter) {
  FuzzCheck(g_run.IsParameter(parameter), "notifications name only the planted parameters");
}
void NotifyStandIn(uint32_t parameter) {
  CheckParameter(parameter);
}
void SetValueStandIn(uint32_t parameter, float value) {
  CheckParameter(parameter);
  At<vdk::be_f32>(parameter + kParameterValue) = value;
}
uint32_t ValuePlaceStandIn(uint32_t parameter) {
  CheckParameter(parameter);
  return parameter + kParameterValue;
}
void SetBoolStandIn(uint32_t parameter, uint8_t value) {
  CheckParameter(parameter);
  At<uint8_t>(parameter + kParameterValue) = value;
}
uint32_t ClassInfoStandIn() {
  return kClassInfo;
}
// The name scopes: the parameter of that name, or 0.
uint32_t FindByNameStandIn(uint32_t, uint32_t name) {
  const std::string text = vdk::guest::ReadString(name, 32);
  for (size_t i = 0; i < kParameterKinds.size(); ++i) {
    if (text == kParameterKinds[i].name) return g_run.parameters[i];
  }
  return 0;
}
// The context's operations: host functions by name, holds, releases and registrations.
void CallHostStandIn(uint32_t, uint32_t, uint32_t) {}
uint32_t HoldStandIn(uint32_t, uint32_t) {
  return 0;
}
uint32_t RegisterStandIn(uint32_t, uint32_t, uint32_t, uint32_t) {
  return 0;
}

template <auto Fn>
void InstallAt(uint8_t* base, uint32_t address) {
  vdk::runtime::WriteFunctionTable(base, address, vdk::guest::HostFunction<Fn>(),
                                   vdk::guest::TypedHostFunction<Fn>());
}

class ScriptRunWorld {
 public:
  ScriptRunWorld() {
    uint8_t* base = world_.base();
    tavo::fuzz::InstallFuzzSoundAllocator(base);
    InstallAt<&NotifyStandIn>(base, framework::kNotifyParameterChanged.kAddress);
    InstallAt<&NotifyStandIn>(base, framework::kNotifyParameterRead.kAddress);
    InstallAt<&SetValueStandIn>(base, framework::kSoundParameterSetValue.kAddress);
    InstallAt<&ValuePlaceStandIn>(base, framework::kSoundParameterGetValuePtr.kAddress);
    InstallAt<&SetBoolStandIn>(base, framework::kSoundParameterSetBool.kAddress);
    InstallAt<&ValuePlaceStandIn>(base, framework::kSoundParameterGetBoolPtr.kAddress);
    InstallAt<&ClassInfoStandIn>(base, framework::kGetClassInfoWithMessages1004.kAddress);
    InstallAt<&FindByNameStandIn>(base, kStandInCode);
    InstallAt<&CallHostStandIn>(base, kStandInCode + 4);
    InstallAt<&HoldStandIn>(base, kStandInCode + 8);
    InstallAt<&RegisterStandIn>(base, kStandInCode + 12);

    for (uint32_t offset = 0; offset < kCellsSize; offset += 4)
      Put(kCells + offset, 0);
    Put(framework::kSoundEmptyStringWord.address(), kEmptyText);
    Put(framework::kSoundTreeNil.address() + 12, 1);  // black
    Put(tavo::sound::streams::kSerialConfigGuard.address(),
        tavo::sound::streams::kSerialConfigGuardBuilt);
    Put(kContext, kContextTable);
    Put(kContext + 4, kScope);
    Put(kContext + 8, kScope);
    Put(kScope, kScopeTable);
    Put(kScopeTable, kStandInCode);
    Put(kContextTable + 16, kStandInCode + 4);   // slot 4: call a host function by name
    Put(kContextTable + 20, kStandInCode + 8);   // 5: hold
    Put(kContextTable + 24, kStandInCode + 8);   // 6: release
    Put(kContextTable + 28, kStandInCode + 12);  // 7: register
    for (size_t i = 0; i < kParameterKinds.size(); ++i) {
      const uint32_t type = kValueTypes + 16 * static_cast<uint32_t>(i);
      Put(type + 4, kParameterKinds[i].kind);
      Put(type + 12, kParameterKinds[i].code);
    }
    vdk::guest::WriteString(kEntryName, "go", 3);

    tavo::test::FillTestHandlerTable();
    const script::ScriptHandlerTableView table = script::ScriptHandlerTable();
    for (uint32_t code = 0; code < table.count; ++code) {
      if (Get(table.address + 4 * code) != 0) codes_.push_back(static_cast<uint16_t>(code));
    }
    for (uint32_t event : {0u, 1u, 4u, 22u})
      event_names_.push_back(vdk::guest::ReadString(script::ScriptEventNameAddress(event), 32));

    // What lives for the process: the arena, the monitor holder, the id registry, the tree lock.
    script::GetScratchArena();
    script::GetScriptMonitorHolder();
    framework::kGetSoundIdRegistry();
    framework::SoundTreeLockLeave(framework::SoundTreeLockEnter());
    cells_ = Bytes(kCells, kCellsSize);
    kept_blocks_ = SoundBlocks();
  }

  void Run(const uint8_t* data, size_t size) {
    blocks_.Begin();
    FuzzInput input(data, size);
    PlantParameters();
    const uint32_t s = MakeScript(input);
    if (s != 0) {
      const uint32_t block = script::SoundScriptPtr(s)->data;
      const uint32_t block_size = script::SoundScriptPtr(s)->data_size;
      const std::vector<uint8_t> code = Bytes(block, block_size);
      RunInstance(s);
      FuzzCheck(Bytes(block, block_size) == code, "the script's data block is not written");
      script::kSoundScriptDelete(s, 1);
    }
    FuzzCheck(script::GetScratchArena()->live_count == 0, "every arena block is given back");
    FuzzCheck(Bytes(kCells, kCellsSize) == cells_, "context, scopes and value types unchanged");
    for (size_t i = 0; i < kParameterKinds.size(); ++i) {
      FuzzCheck(Bytes(g_run.parameters[i], kParameterValue) == parameter_heads_[i],
                "a parameter's fields other than its value unchanged");
    }
    ReleaseParameters();
    FreeLeftStringObjects();
    FuzzCheck(SoundBlocks() == kept_blocks_, "every sound block of the run is freed");
    blocks_.End();
  }

 private:
  // The parameters, each in a block of its own exact size (a write past one is caught).
  void PlantParameters() {
    for (size_t i = 0; i < kParameterKinds.size(); ++i) {
      const uint32_t size = kParameterValue + kParameterKinds[i].value_bytes;
      const uint32_t parameter = blocks_.Block(size);
      for (uint32_t offset = 0; offset < size; offset += 4)
        Put(parameter + offset, 0);
      Put(parameter + 4, kValueTypes + 16 * static_cast<uint32_t>(i));
      Put(parameter + 24, kEmptyText);  // the name, never read by the scripts
      if (kParameterKinds[i].code == 2 && kParameterKinds[i].kind == 0)
        Put(parameter + kParameterValue, kEmptyText);  // an empty SoundString
      g_run.parameters[i] = parameter;
      parameter_heads_[i] = Bytes(parameter, kParameterValue);
    }
  }
  void ReleaseParameters() {
    const uint32_t text = g_run.parameters[2];
    framework::kSoundStringRelease(framework::SoundStringPtr(text + kParameterValue));
    g_run.parameters = {};
  }
  // String objects a script made with no free instruction after them: their text and the object.
  static void FreeLeftStringObjects() {
    const std::vector<uint32_t> left(SoundBlocks().begin(), SoundBlocks().end());
    for (const uint32_t block : left) {
      if (!script::IsScriptStringObject(block)) continue;
      script::RemoveScriptStringObject(block);
      framework::kSoundStringRelease(framework::SoundStringPtr(block));
      framework::kSoundFree(block);
    }
  }

  // One code block of random elements.
  ScriptCode Block(FuzzInput& input, ScriptImage& image) {
    ScriptCode code;
    const uint32_t elements = input.Byte() % 48;
    for (uint32_t n = 0; n < elements && input.More(); ++n) {
      const uint8_t selector = input.Byte();
      if (selector < 0x70) {
        code.Op(codes_[input.Byte() % codes_.size()]);
      } else if (selector < 0x78) {
        const uint32_t high = input.Byte();
        const uint32_t low = input.Byte();
        code.Op(static_cast<uint16_t>(high << 8 | low), input.Byte());  // a code of no handler
      } else if (selector < 0xF0) {
        Argument(input, image, code, 1 + (selector - 0x78) % 20);
      } else {
        code.Word(input.Word());
      }
    }
    return code;
  }
  // A stored argument of the type code (20: a code outside the table), with a small operand.
  void Argument(FuzzInput& input, ScriptImage& image, ScriptCode& code, uint32_t type) {
    const uint8_t operand = input.Byte();
    switch (type) {
      case sound_script_test::kArgByte:
        code.Byte(operand);
        return;
      case sound_script_test::kArgShort:
        code.Short(static_cast<uint16_t>(operand << 8 | input.Byte()));
        return;
      case sound_script_test::kArgId64: {
        const uint32_t first = input.Word();
        code.Id64(first, input.Word());
        return;
      }
      case sound_script_test::kArgString:
      case sound_script_test::kArgNamed1:
      case sound_script_test::kArgNamed1Const:
      case sound_script_test::kArgNamed2:
      case sound_script_test::kArgNamed2Const:
      case sound_script_test::kArgVarName:
        code.Arg(type, TextOffset(image, operand));
        return;
      case sound_script_test::kArgInt:
      case sound_script_test::kArgFloat:
        code.Arg(type, (operand & 0x80) != 0 ? input.Word() : operand);
        return;
      default:
        code.Arg(type == 20 ? input.Word() : type, operand);
    }
  }
  // The offset of a pool text: a parameter's name, an entry's name, a number, or past the pool.
  uint32_t TextOffset(ScriptImage& image, uint8_t choice) {
    static const char* const kTexts[] = {"go", "sub", "42", "abc", ""};
    const uint32_t count = kParameterKinds.size() + std::size(kTexts);
    const uint32_t pick = choice % (count + 1);
    if (pick < kParameterKinds.size()) return image.Text(kParameterKinds[pick].name);
    if (pick < count) return image.Text(kTexts[pick - kParameterKinds.size()]);
    return 0x10000 + choice;  // outside the pool
  }

  // The script: sizes from the first two bytes, then the blocks.
  uint32_t MakeScript(FuzzInput& input) {
    ScriptImage image;
    image.DataSize(4 * (input.Byte() & 63));
    const uint8_t stack = input.Byte();
    const uint32_t stack_size = (stack & 0xC0) == 0xC0 ? 6000 : 4 * (stack & 63);
    image.Block(ScriptImage::kRun, Block(input, image), stack_size);
    image.Block(ScriptImage::kStart, Block(input, image), stack_size);
    image.Block(ScriptImage::kStop, Block(input, image), 8);
    image.Entry("go", Block(input, image), stack_size);
    image.Entry(event_names_[0], Block(input, image), 16);
    const std::string& event = event_names_[input.Byte() % event_names_.size()];
    image.Entry(event, Block(input, image), 32);
    image.Entry("sub", Block(input, image), 8);
    image.TableBlock(Block(input, image), 16);
    image.TableBlock(Block(input, image), stack_size);
    const std::vector<uint8_t> bytes = image.Build();

    const uint32_t address = framework::kSoundAlloc(sizeof(script::SoundScript));
    FuzzCheck(address != 0, "a script object");
    const script::SoundScriptPtr s(address);
    script::SoundScriptConstruct(s, 0);
    for (uint32_t w = 0; w < 25; ++w)
      Put(s.Field(&script::SoundScript::header).address() + 4 * w, image.Header()[w]);
    s->version = 9;
    s->flags = input.Byte() & 7;
    const uint32_t block = framework::kSoundAlloc(static_cast<uint32_t>(bytes.size()));
    FuzzCheck(block != 0, "a data block");
    for (size_t i = 0; i < bytes.size(); ++i)
      At<uint8_t>(block + static_cast<uint32_t>(i)) = bytes[i];
    s->data = block;
    s->data_size = static_cast<uint32_t>(bytes.size());
    s->loaded = 1;
    script::BuildScriptEventTable(s.Field(&script::SoundScript::header), s->data, s->data_size);
    return address;
  }

  // The messages of an instance's life, each with an argument block of its own.
  void RunInstance(uint32_t s) {
    const uint32_t instance = script::SoundScriptCreateInstance(script::SoundScriptPtr(s));
    if (instance == 0) return;
    auto arguments = [this] {
      const uint32_t block = blocks_.Block(64);
      for (uint32_t offset = 0; offset < 64; offset += 4)
        Put(block + offset, 0);
      return block;
    };
    auto send = [instance](uint32_t message, uint32_t data) {
      script::HandleScriptInstanceMessage(instance, message, data);
    };
    send(script::kMessageStart, kContext);
    Put(kMessageRecord, kEntryName);
    Put(kMessageRecord + 4, arguments());
    send(script::kMessageRunNamedSelf, kMessageRecord);
    Put(kMessageRecord + 4, 0);
    send(script::kMessageRunNamedOther, kMessageRecord);
    for (uint32_t message : {0u, 1u, 2u, 3u, 6u, 12u, 22u})
      send(message, arguments());
    Put(kValueRef, 1);
    Put(kValueRef + 4, kAnswerWord);
    send(script::kMessageIsRunning, kValueRef);
    Put(kEventWord, 4);
    Put(kMessageRecord, kEventWord);
    Put(kMessageRecord + 4, kValueRef);
    send(script::kMessageHasEvent, kMessageRecord);
    send(script::kMessageHold, 0);
    send(script::kMessageRelease, 0);
    send(script::kMessageStop, 0);
    script::kSoundScriptInstanceDelete(instance, 1);
    // The message cells go back to their planted state for the comparison.
    for (uint32_t cell :
         {kMessageRecord, kMessageRecord + 4, kValueRef, kValueRef + 4, kAnswerWord, kEventWord})
      Put(cell, 0);
  }

  tavo::fuzz::GuestFuzzWorld world_{32, 8};
  tavo::fuzz::RunBlocks blocks_;
  std::vector<uint16_t> codes_;
  std::vector<std::string> event_names_;
  std::vector<uint8_t> cells_;
  std::array<std::vector<uint8_t>, kParameterKinds.size()> parameter_heads_;
  std::set<uint32_t> kept_blocks_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScriptRunWorld world;
  world.Run(data, size);
  return 0;
}
