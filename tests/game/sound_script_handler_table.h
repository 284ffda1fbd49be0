// The tests' instruction numbering for sound scripts, filled into the interpreter's own handler
// table: code 1 ends the run, the handlers of the first block have code 0x100 + their own-entry
// index, those of the second block 0x200 + theirs. Codes the numbering leaves out have no handler.
#pragma once

#include <cstdint>

#include <vdkruntime/own_entries.h>

#include "sound/script/cursor/cursor_api.h"
#include "sound/script/instructions/handler_table_api.h"
#include "sound/script/instructions/message_ops_api.h"
#include "sound/script/instructions/operator_ops_api.h"

namespace tavo::test {

inline constexpr uint16_t kTestCodeEnd = 1;
inline constexpr uint16_t kTestCodeFirstBlock = 0x100;
inline constexpr uint16_t kTestCodeSecondBlock = 0x200;

// The tests' code of a handler, from its address (0 for an address outside both blocks).
constexpr uint16_t TestCode(uint32_t handler) {
  namespace own = vdk::own;
  if (handler == sound::script::kScriptOpEnd.kAddress) return kTestCodeEnd;
  if (handler >= own::kSoundScriptHandlers.first &&
      handler < own::kSoundScriptHandlers.Address(own::kSoundScriptHandlers.count)) {
    return static_cast<uint16_t>(kTestCodeFirstBlock +
                                 (handler - own::kSoundScriptHandlers.first) / 4);
  }
  if (handler >= own::kSoundScriptOperatorHandlers.first &&
      handler <
          own::kSoundScriptOperatorHandlers.Address(own::kSoundScriptOperatorHandlers.count)) {
    return static_cast<uint16_t>(kTestCodeSecondBlock +
                                 (handler - own::kSoundScriptOperatorHandlers.first) / 4);
  }
  return 0;
}
template <typename EntryT>
constexpr uint16_t TestCode(EntryT) {
  return TestCode(EntryT::kAddress);
}

// Clears the interpreter's own table and fills it with the numbering above (guest memory must be
// committed and the handlers installed).
inline void FillTestHandlerTable() {
  namespace script = sound::script;
  script::ClearScriptHandlers();
  script::SetScriptHandler(kTestCodeEnd, script::kScriptOpEnd.kAddress);
#define TAVO_TEST_FILL_HANDLER(name, index) \
  script::SetScriptHandler(TestCode(script::kScriptOp##name), script::kScriptOp##name.kAddress);
  TAVO_SOUND_SCRIPT_HANDLERS(TAVO_TEST_FILL_HANDLER)
#undef TAVO_TEST_FILL_HANDLER
  const auto fill_second = [](uint32_t first, uint32_t count) {
    for (uint32_t i = first; i < first + count; ++i) {
      const uint32_t address = vdk::own::kSoundScriptOperatorHandlers.Address(i);
      script::SetScriptHandler(TestCode(address), address);
    }
  };
  fill_second(script::kFirstMessageHandlerIndex, 5);
  fill_second(script::kFirstOperatorHandlerIndex, script::kOperatorHandlerCount);
}

}  // namespace tavo::test
