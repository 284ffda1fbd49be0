// Random sequences of script variable calls: declarations of any name, type, count and flags,
// sets and gets of any element with script values of any type (texts with backslashes), deletes
// by name, unkept and saved clears, a new game, declaration letters, and the save body written
// from the list. After every call the list's links, tail and count agree and every node and name
// lies in the variables' pool, a written body checks, and the checking heap finds no fault.
#include <cstdint>
#include <string>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "variable_fuzz_support.h"

namespace {

using tavo::fuzz::FuzzCheck;
using tavo::fuzz::kVariableScratch;
namespace menus = tavo::frontend::menus;

// Offsets within the scratch area must not overlap: a value takes 16 bytes from 0x900, the
// declaration cells start at 0x940, a text may fill 0xA00 to 0xAFF, and the save body is written
// from 0x2000 up.
constexpr uint32_t kValue = kVariableScratch + 0x900;
constexpr uint32_t kCells = kVariableScratch + 0x940;
constexpr uint32_t kText = kVariableScratch + 0xA00;
constexpr uint32_t kBody = kVariableScratch + 0x2000;
constexpr size_t kMaxCalls = 256;
// Type 9 is the one PlantValue backs with a real string; the others carry raw input words.
constexpr uint32_t kValueTypes[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 21, 36, 11, 255};
constexpr const char* kNames[] = {"a", "B", "b", "PlayerName", "", "a longer variable name"};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool more() const { return at_ < size_; }
  // Past the end this yields 0, so a call begun on the last byte still completes, with zero
  // operands.
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  // The length is 0 to most inclusive. Setting the low bit keeps every character nonzero, so no
  // text ends early: 0x00 becomes 0x01, 0x40 becomes 0x41.
  std::string Text(size_t most) {
    const size_t n = Byte() % (most + 1);
    std::string text;
    for (size_t i = 0; i < n; ++i) text.push_back(static_cast<char>(Byte() | 1));
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

class VariableCallsWorld : public tavo::fuzz::VariableWorld {
 public:
  void Run(const uint8_t* data, size_t size) {
    Reset();
    Input in(data, size);
    // Input is tested only between calls. Checking after each one ties a broken list or heap to
    // the call that caused it.
    for (size_t call = 0; call < kMaxCalls && in.more(); ++call) {
      Step(in);
      CheckList();
      checks_.AfterStep(*vdk::heap::ProcessHeap());
    }
    // The base class's own check, separate from checks_.AfterStep; it runs once, even for empty
    // input.
    AfterStep();
  }

 private:
  // Picks below 200 reuse the short name list, so later calls often hit a variable declared
  // earlier; 13 % 6 = 1 gives "B". Higher picks spell a name of up to 12 characters.
  uint32_t PickName(Input& in) {
    const uint8_t pick = in.Byte();
    if (pick < 200) return Name(kNames[pick % std::size(kNames)], pick);
    return Name(in.Text(12), pick);
  }
  uint32_t PlantValue(Input& in) {
    const uint32_t type = kValueTypes[in.Byte() % std::size(kValueTypes)];
    uint32_t w0 = in.Word();
    // A text value's first word must be the address of a string, so the random word is replaced,
    // though its four bytes are still consumed.
    if (type == 9) {
      vdk::guest::WriteString(kText, in.Text(60), 0x100);
      w0 = kText;
    }
    vdk::guest::At<vdk::be_u32>(kValue) = w0;
    vdk::guest::At<vdk::be_u32>(kValue + 4) = in.Word();
    vdk::guest::At<vdk::be_u32>(kValue + 8) = in.Word();
    vdk::guest::At<vdk::be_u32>(kValue + 12) = type;
    return kValue;
  }

  void Step(Input& in) {
    switch (in.Byte() % 11) {
      case 0: {
        const uint32_t name = PickName(in);
        // Separate declarators fix the order in which bytes are read; inside the argument list it
        // would be unspecified. Types run 0 to 15, beyond the 1 to 6 a parsed declaration may
        // give.
        const uint8_t type = in.Byte() % 16, count = in.Byte(), flags = in.Byte();
        menus::kDeclareScriptVariable(name, type, count, flags & 1, flags & 2);
        return;
      }
      case 1: {
        const uint32_t name = PickName(in);
        const uint32_t index = in.Byte();
        menus::kSetScriptVariableElement(name, index, PlantValue(in));
        return;
      }
      case 2: {
        const uint32_t name = PickName(in);
        const uint32_t index = in.Byte();
        menus::GetScriptVariableElement(name, index, PlantValue(in));
        return;
      }
      case 3:
        menus::kDeleteScriptVariableByName(PickName(in));
        return;
      case 4:
        menus::kDeleteUnkeptVariable(PickName(in));
        return;
      case 5: {
        const uint32_t name = PickName(in);
        const uint32_t found = menus::kFindScriptVariable(name);
        FuzzCheck((found != 0) == (menus::ScriptVariableExists(name) != 0), "find and exists agree");
        return;
      }
      case 6:
        menus::kParseVariableDeclaration(Name(in.Text(20), 7), kCells, kCells + 4, kCells + 5);
        FuzzCheck(vdk::guest::At<vdk::be_u32>(kCells) >= 1 && vdk::guest::At<vdk::be_u32>(kCells) <= 6,
                  "a declaration's type is 1..6");
        return;
      case 7:
        menus::DeleteUnkeptVariables();
        return;
      case 8:
        menus::DeleteSavedVariables();
        return;
      case 9:
        // Only bytes 0 to 15 clear, so the list usually survives to grow. Exhausted input reads as
        // 0 and does clear.
        if (in.Byte() < 16) menus::ClearProgressAndVariables();
        return;
      // Reached by remainder 10 alone, for example byte 21.
      default: {
        const uint32_t size = menus::BuildSaveBody(kBody);
        // The size is tested first, so CheckSaveBody never gets a length over capacity.
        FuzzCheck(size <= menus::kSaveBodyCapacity && menus::CheckSaveBody(kBody, size),
                  "a written body checks");
        return;
      }
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<VariableCallsWorld>(data, size);
}
