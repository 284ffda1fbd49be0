// A save body of arbitrary bytes (at most 4,096) taken over by a load: the body is checked whole
// first. A refused body leaves the variables and the records as they were; a taken one leaves the
// unsaved variables as they were and only saved variables (kept and saved, of a known type) from
// the body, which written again give a body that checks. The list's links, tail and count stay
// right and every variable lives in the variables' pool; the checking heap finds no fault.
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

class SaveBodyWorld : public tavo::fuzz::VariableWorld {
 public:
  void Run(const uint8_t* data, size_t size) {
    Reset();
    menus::kDeclareScriptVariable(Name("unsaved"), menus::kVariableWord, 3, 1, 0);
    menus::kDeclareScriptVariable(Name("oldsave"), menus::kVariableText, 1, 1, 1);
    const uint32_t bytes = static_cast<uint32_t>(size < menus::kSaveBodyCapacity ? size : menus::kSaveBodyCapacity);
    for (uint32_t i = 0; i < bytes; ++i) vdk::guest::At<vdk::be_u8>(kBody + i) = data[i];
    const std::vector<std::string> before = Names();
    const bool valid = menus::CheckSaveBody(kBody, bytes);
    if (!valid) {
      FuzzCheck(Names() == before, "a refused body changes no variable");
      AfterStep();
      return;
    }
    FuzzCheck(bytes >= menus::kSaveMinimumBody, "a taken body holds both records");
    menus::DeleteSavedVariables();
    menus::TakeSavedVariables(kBody, bytes);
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
