// A save body of arbitrary bytes (at most 4,096) taken over by a load (TakeSaveBody, the game's
// volume setters, revisit commit, mask rebuild, controller option and pause stood in for): the
// body is checked whole first. A refused body leaves the variables, the progress and options
// records and the progress table as they were; a taken one holds the body's records and table and
// only saved variables (kept and saved, of a known type) from the body beside the unsaved ones,
// which written again give a body that checks. The list's links, tail and count stay right and
// every variable lives in the variables' pool; the checking heap finds no fault.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>

#include "engine/memory/memory_api.h"
#include "frontend/menus/menus_api.h"
#include "frontend/menus/menus_records.h"
#include "fuzz_checked_world.h"
#include "script/errors/errors_api.h"
#include "variable_fuzz_support.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace menus = tavo::frontend::menus;

constexpr uint32_t kBody = tavo::fuzz::kVariableScratch + 0x1000;

void NoCall() {}
void NoVolume(int32_t) {}
void NoPoll(uint32_t) {}
uint8_t NotPaused() {
  return 0;
}

std::vector<uint8_t> Bytes(uint32_t address, uint32_t size) {
  std::vector<uint8_t> bytes(size);
  for (uint32_t i = 0; i < size; ++i) bytes[i] = vdk::guest::At<vdk::be_u8>(address + i);
  return bytes;
}

class SaveBodyWorld : public tavo::fuzz::VariableWorld {
 public:
  SaveBodyWorld() {
    uint8_t* base = guest_.base();
    for (uint32_t setter : {0x8210D8E0u, 0x8210D808u, 0x8210D870u, 0x8210D7D0u, 0x8210D8A8u})
      tavo::fuzz::Bind<&NoVolume>(base, setter);
    for (uint32_t step : {0x82104BE0u, 0x8210C340u, 0x82261B80u, 0x82102568u})
      tavo::fuzz::Bind<&NoCall>(base, step);
    tavo::fuzz::Bind<&NotPaused>(base, 0x82102528u);
    tavo::fuzz::Bind<&NoPoll>(base, 0x82297ED0u);
  }

  void Run(const uint8_t* data, size_t size) {
    Reset();
    menus::kDeclareScriptVariable(Name("unsaved"), menus::kVariableWord, 3, 1, 0);
    menus::kDeclareScriptVariable(Name("oldsave"), menus::kVariableText, 1, 1, 1);
    const uint32_t bytes = static_cast<uint32_t>(size < menus::kSaveBodyCapacity ? size : menus::kSaveBodyCapacity);
    for (uint32_t i = 0; i < bytes; ++i) vdk::guest::At<vdk::be_u8>(kBody + i) = data[i];
    const std::vector<std::string> before = Names();
    const std::vector<uint8_t> record = Bytes(menus::kProgressRecord.address(), 236);
    const std::vector<uint8_t> options = Bytes(menus::kOptionsRecord.address(), 36);
    const std::vector<uint8_t> table = Bytes(menus::kProgressTable.address(), 80);
    const bool valid = menus::CheckSaveBody(kBody, bytes);
    const uint8_t taken = menus::TakeSaveBody(kBody, bytes, Name("slot", 7));
    FuzzCheck((taken != 0) == valid, "a body is taken exactly when it checks");
    if (!valid) {
      FuzzCheck(Names() == before, "a refused body changes no variable");
      FuzzCheck(Bytes(menus::kProgressRecord.address(), 236) == record &&
                    Bytes(menus::kOptionsRecord.address(), 36) == options &&
                    Bytes(menus::kProgressTable.address(), 80) == table,
                "a refused body changes no record");
      AfterStep();
      return;
    }
    FuzzCheck(bytes >= menus::kSaveMinimumBody, "a taken body holds both records");
    FuzzCheck(Bytes(menus::kProgressTable.address(), 80) == Bytes(kBody, 80) &&
                  Bytes(menus::kOptionsRecord.address(), 36) == Bytes(kBody + 224, 36) &&
                  Bytes(menus::kProgressRecord.address() + 113, 111) == Bytes(kBody + 113, 111),
              "a taken body's records are the save's");
    CheckList();
    FuzzCheck(menus::kFindScriptVariable(Name("unsaved")) != 0, "an unsaved variable stays");
    const std::vector<std::string> after = Names();
    FuzzCheck(after.front() == "unsaved", "the unsaved variable first");
    for (uint32_t node = menus::kScriptVariables->head; node != 0;
         node = vdk::guest::At<menus::ScriptVariable>(node).next) {
      const menus::ScriptVariable& v = vdk::guest::At<menus::ScriptVariable>(node);
      if (vdk::guest::ReadString(v.name, 300) == "unsaved") continue;
      const uint8_t type = v.flags & menus::kVariableTypeMask;
      FuzzCheck((v.flags & 0xF0) == menus::kVariableSaved && type >= 1 && type <= 6,
                "a loaded variable is kept and saved, of a known type");
    }
    const uint32_t again = menus::BuildSaveBody(kBody);
    FuzzCheck(again <= menus::kSaveBodyCapacity && menus::CheckSaveBody(kBody, again),
              "the loaded variables write a body that checks");
    AfterStep();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return tavo::fuzz::RunInWorld<SaveBodyWorld>(data, size);
}
