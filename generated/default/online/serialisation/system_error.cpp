// The calling thread's last system error and selected framework instance.
#include "online/serialisation/system_error.h"

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>

#include "online/foundation/framework/state.h"
#include "online/foundation/results/texts.h"
#include "online/strings/per_instance_variables.h"

namespace tavo::online::serialisation {
namespace {

// One thread's values, tagged with the framework generation they were set in: values of an
// earlier generation read as the defaults, so a reset reaches every thread without a lock or a
// list of threads. Each thread touches only its own values.
struct ThreadValues {
  uint32_t generation = 0;
  uint32_t code = 0;
  uint32_t detail = 0;
  uint32_t instance = 0;
};

thread_local ThreadValues t_values;

ThreadValues& Values() {
  const uint32_t generation = foundation::FrameworkGeneration();
  if (t_values.generation != generation) t_values = ThreadValues{generation, 0, 0, 0};
  return t_values;
}

constexpr uint32_t kTextSize = 256;
struct ErrorText {
  uint8_t bytes[kTextSize];
};

}  // namespace

void ReportSystemError(uint32_t code, uint32_t detail) {
  vdk::guest::Enter<"ReportSystemError">();
  ThreadValues& values = Values();
  values.code = code;
  values.detail = detail;
}

void ClearSystemError() {
  vdk::guest::Enter<"ClearSystemError">();
  ReportSystemError(kSystemErrorNone, 0);
}

uint32_t GetLastSystemError() {
  return Values().code;
}

uint32_t GetLastSystemErrorDetail() {
  return Values().detail;
}

void PrintLastSystemError() {
  vdk::guest::Enter<"PrintLastSystemError">();
  const uint32_t code = GetLastSystemError();
  vdk::guest::StackLocal<ErrorText> text;  // zero-filled
  foundation::ResultText(code, text.address(), kTextSize);
  VDK_LOG_INFO(foundation::OnlineLog(), "system error 0x{:08X}: {}", code,
               vdk::guest::ReadString(text.address(), kTextSize - 1));
}

uint32_t GetCurrentInstance() {
  if (strings::GetMultiInstanceMode() == 0) return 0;
  return Values().instance;
}

bool SetCurrentInstance(uint32_t instance) {
  vdk::guest::Enter<"SetCurrentInstance">();
  if (strings::GetMultiInstanceMode() == 0) {
    ReportSystemError(kSystemErrorWrongState, 0);
    return false;
  }
  Values().instance = instance;
  return true;
}

void SelectInstanceIfMulti(uint32_t instance) {
  vdk::guest::Enter<"SelectInstanceIfMulti">();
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
