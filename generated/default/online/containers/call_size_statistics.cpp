// Named statistics built from framework strings and the request and reply pairs.
#include "online/containers/call_size_statistics.h"

#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdkruntime/crt/memory_string.h>

namespace tavo::online::containers {
namespace {

using vdk::guest::At;

// Registers `record` under the characters of the string at `name` followed by `suffix`: the
// composed text is staged on the guest stack and copied into the record's own name.
void InitWithSuffix(uint32_t record, uint32_t name, const char* suffix) {
  const uint32_t chars = At<vdk::be_u32>(name);
  const uint32_t length = chars == 0 ? 0 : vdk::crt::Strnlen(chars, kMaxCallStatisticName);
  const uint32_t suffix_length = static_cast<uint32_t>(std::char_traits<char>::length(suffix));
  vdk::guest::StackFrame frame(length + suffix_length + 1);
  const uint32_t text = frame.locals();
  if (length != 0) vdk::crt::Memcpy(text, chars, length);
  for (uint32_t i = 0; i <= suffix_length; ++i)
    At<vdk::be_u8>(text + length + i) = static_cast<uint8_t>(suffix[i]);
  core_runtime::NamedStatisticInit(record, text);
}

}  // namespace

uint32_t NamedStatisticInit(uint32_t record, uint32_t name) {
  vdk::guest::Enter<"NamedStatisticInit">();
  core_runtime::NamedStatisticInit(record, At<vdk::be_u32>(name));
  return record;
}

uint32_t CallSizeStatisticsInit(uint32_t pair, uint32_t name) {
  vdk::guest::Enter<"CallSizeStatisticsInit">();
  InitWithSuffix(pair + offsetof(CallSizeStatistics, request), name, kRequestSuffix);
  InitWithSuffix(pair + offsetof(CallSizeStatistics, reply), name, kReplySuffix);
  return pair;
}

void CallSizeStatisticsDestroy(uint32_t pair) {
  vdk::guest::Enter<"CallSizeStatisticsDestroy">();
  core_runtime::NamedStatisticDestroy(pair + offsetof(CallSizeStatistics, reply));
  core_runtime::NamedStatisticDestroy(pair + offsetof(CallSizeStatistics, request));
}

}  // namespace tavo::online::containers
