// The calling thread's last system error and selected framework instance.
#include "online/serialisation/instances/system_error.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/foundation/framework/state.h"
#include "online/foundation/results/texts.h"
#include "online/serialisation/instances/per_thread_values.h"
#include "online/serialisation/instances/singleton_tables.h"
#include "online/strings/instances/per_instance_variables.h"

namespace tavo::online::serialisation {
namespace {

constexpr uint32_t kTextSize = 256;
// Guest-side scratch for one result text; PrintLastSystemError reads back at most kTextSize - 1 =
// 255 bytes, which keeps the last byte of the zero-filled buffer out of the string.
struct ErrorText {
  uint8_t bytes[kTextSize];
};

}  // namespace

// Both words are replaced on each report, so a detail never outlives its code: a report of
// (kSystemErrorWrongState, 0) also wipes an earlier detail.
void ReportSystemError(uint32_t code, uint32_t detail) {
  vdk::guest::Enter<"ReportSystemError">();
  StorePerThreadWord(LastSystemErrorCodeObject(), code);
  StorePerThreadWord(LastSystemErrorDetailObject(), detail);
}

void ClearSystemError() {
  vdk::guest::Enter<"ClearSystemError">();
  ReportSystemError(kSystemErrorNone, 0);
}

uint32_t GetLastSystemError() {
  return ReadPerThreadWord(LastSystemErrorCodeObject());
}

uint32_t GetLastSystemErrorDetail() {
  vdk::guest::Enter<"GetLastSystemErrorDetail">();
  return ReadPerThreadWord(LastSystemErrorDetailObject());
}

void PrintLastSystemError() {
  vdk::guest::Enter<"PrintLastSystemError">();
  // Held in a local so that the text and the logged number describe the same code.
  const uint32_t code = GetLastSystemError();
  vdk::guest::StackLocal<ErrorText> text;  // zero-filled
  foundation::ResultText(code, text.address(), kTextSize);
  VDK_LOG_INFO(foundation::OnlineLog(), "system error 0x{:08X}: {}", code,
               vdk::guest::ReadString(text.address(), kTextSize - 1));
}


// Success leaves the last error as it was, so callers must go by the return value. A refusal comes
// before the store and keeps the number selected earlier.
bool SetCurrentInstance(uint32_t instance) {
  vdk::guest::Enter<"SetCurrentInstance">();
  if (strings::GetMultiInstanceMode() == 0) {
    ReportSystemError(kSystemErrorWrongState, 0);
    return false;
  }
  StorePerThreadWord(ThreadInstanceNumberObject(), instance);
  return true;
}

void SelectInstanceIfMulti(uint32_t instance) {
  vdk::guest::Enter<"SelectInstanceIfMulti">();
  // Tested here first because SetCurrentInstance would report kSystemErrorWrongState with the
  // switch clear and overwrite the thread's last error.
  if (strings::GetMultiInstanceMode() == 0) return;
  SetCurrentInstance(instance);
}

uint32_t GetPerInstanceU16(uint32_t variable) {
  return strings::PerInstanceU16Value(variable, GetCurrentInstance());
}

uint32_t GetInstanceEntry(uint32_t variable) {
  return strings::PerInstanceEntryFor(variable, GetCurrentInstance());
}

}  // namespace tavo::online::serialisation
