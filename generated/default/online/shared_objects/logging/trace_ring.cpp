// The trace log ring.
#include "online/shared_objects/logging/trace_ring.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>

#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/logging.h>

#include "online/collections/secret_strings.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/locks/framework_lock.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/generation_address.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/framework/switches.h"
#include "online/foundation/text/builder.h"
#include "online/foundation/text/text_records.h"
#include "online/shared_objects/logging/log_channels.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/text/framework_string.h"
#include "online/strings/text/strings_text_records.h"

namespace tavo::online::shared_objects {
namespace {

using vdk::guest::At;

constexpr uint32_t kLockObjectSize = 20;
constexpr uint32_t kProcessLockTag = 0x40000000;
// A ring longer than this is taken as damaged.
constexpr uint32_t kMostTraceSlots = 1u << 16;
// The longest message a line takes, and the page size committed memory is checked by.
constexpr uint32_t kMostMessageLength = 1u << 20;
constexpr uint32_t kGuestPageSize = 4096;

constinit core_runtime::ProcessLockedRecord g_trace_lock{"trace lock", kLockObjectSize, 0, 1,
                                                         kProcessLockTag};
constinit const foundation::FrameworkConstantText kSeparator1{kTraceSeparator1};
constinit const foundation::FrameworkConstantText kSeparator2{kTraceSeparator2};
constinit const foundation::FrameworkConstantText kSeparator3{kTraceSeparator3};
constinit const foundation::FrameworkConstantText kNoLine{kTraceNoLineText};

// The designated log: (generation << 32) | address, 0 when none.
std::atomic<uint64_t> g_current_log{0};
constinit foundation::GenerationAddress g_default_log;

uint32_t MakeDefaultLog() {
  using core_runtime::AllocationCategory;
  const uint32_t bytes = kTraceLogReadableSlots * 4;
  const uint32_t log =
      core_runtime::FrameworkAllocate(sizeof(TraceLogRecord), AllocationCategory::kObject);
  const uint32_t slots =
      log == 0 ? 0 : core_runtime::FrameworkAllocate(bytes, AllocationCategory::kContainer);
  if (slots == 0) {
    if (log != 0) core_runtime::FrameworkRelease(log, AllocationCategory::kObject);
    VDK_LOG_CRITICAL(foundation::OnlineLog(), "no guest memory for the trace log");
    return 0;
  }
  std::memset(vdk::guest::HostOf(slots), 0, bytes);
  TraceLogRecord& record = At<TraceLogRecord>(log);
  record.slots_first = slots;
  record.slots_last = slots + bytes;
  record.slots_end = slots + bytes;
  record.next = 0;
  return log;
}

// The ring's slot count, or 0 (logged) when its vector is not a readable run of slots.
uint32_t SlotCount(uint32_t log) {
  if (!vdk::guest::Holds<TraceLogRecord>(log)) {
    VDK_LOG_WARN(foundation::OnlineLog(),
                 "trace log {:08X} lies outside guest memory: line dropped", log);
    return 0;
  }
  const TraceLogRecord& record = At<TraceLogRecord>(log);
  const uint32_t first = record.slots_first;
  const uint32_t last = record.slots_last;
  if (first == 0 || last < first || (last - first) % 4 != 0 || last - first > kMostTraceSlots * 4 ||
      !vdk::guest::HoldsBytes(first, last - first)) {
    VDK_LOG_WARN(foundation::OnlineLog(), "trace log {:08X} has no usable slots: line dropped",
                 log);
    return 0;
  }
  return (last - first) / 4;
}

// The message's text: its characters up to their terminator, but never past the counted block
// they lie in (a text without terminator in its block ends there, without reading its
// neighbours) nor past committed guest memory.
std::string MessageText(uint32_t chars) {
  uint32_t limit = kMostMessageLength;
  if (vdk::guest::HoldsBytes(chars - strings::kCountWordSize, strings::kCountWordSize))
    limit = std::min<uint32_t>(limit, At<vdk::be_u32>(chars - strings::kCountWordSize));
  uint32_t length = 0;
  for (; length < limit; ++length) {
    const bool new_page = length == 0 || ((chars + length) & (kGuestPageSize - 1)) == 0;
    if (new_page && !vdk::guest::HoldsBytes(chars + length, 1)) break;
    if (At<uint8_t>(chars + length) == 0) break;
  }
  // Sized once, so that no outgrown host buffer keeps a copy of the text.
  std::string text(length, '\0');
  for (uint32_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(At<uint8_t>(chars + i));
  return text;
}

}  // namespace

uint32_t CurrentTraceLog() {
  const uint64_t current = g_current_log.load(std::memory_order_acquire);
  if (current != 0 && static_cast<uint32_t>(current >> 32) == foundation::FrameworkGeneration())
    return static_cast<uint32_t>(current);
  return g_default_log.Get(&MakeDefaultLog);
}

void SetCurrentTraceLog(uint32_t log) {
  g_current_log.store(log == 0 ? 0 : (uint64_t{foundation::FrameworkGeneration()} << 32) | log,
                      std::memory_order_release);
}

uint32_t TraceLockAddress() {
  return g_trace_lock.Address();
}

void TraceLogAppend(uint32_t log, uint32_t message) {
  vdk::guest::Enter<"TraceLogAppend">();
  vdk::guest::StackLocal<foundation::TextBuilder> builder;
  const uint32_t b = builder.address();
  foundation::TextBuilderInit(b);
  const uint64_t now = strings::CurrentTime();
  const uint32_t thread = foundation::FrameworkCurrentThreadId();
  foundation::TextBuilderAppendString(b, kSeparator1.Address());
  foundation::TextBuilderSetAlternateFormat(b);
  foundation::TextBuilderAppendInteger(b, static_cast<int32_t>(thread));
  foundation::TextBuilderClearAlternateFormat(b);
  foundation::TextBuilderAppendString(b, kSeparator2.Address());
  foundation::TextBuilderAppendInteger64(b, static_cast<int64_t>(now));
  foundation::TextBuilderAppendString(b, kSeparator3.Address());
  const uint32_t chars = At<vdk::be_u32>(message);
  if (chars == 0) foundation::TextBuilderAppendStringRef(b, message);  // the null text

  const uint32_t length = foundation::TextBuilderLength(b);
  std::string line = vdk::guest::ReadString(foundation::TextBuilderText(b), length);
  if (chars != 0) {
    std::string text = MessageText(chars);
    line.reserve(line.size() + text.size());
    line += text;
    std::fill(text.begin(), text.end(), '\0');
  }
  RedactSecrets(line);
  {
    const core_runtime::FrameworkScopedLock held(TraceLockAddress());
    if (const uint32_t count = SlotCount(log); count != 0) {
      TraceLogRecord& record = At<TraceLogRecord>(log);
      const uint32_t next = record.next % count;
      const uint32_t slot = record.slots_first + next * 4;
      const uint32_t old = At<vdk::be_u32>(slot);
      collections::StringFromHostText(slot, line);
      collections::WipeAndFreeStringBuffer(old);
      record.next = (next + 1) % count;
    }
  }
  std::fill(line.begin(), line.end(), '\0');
  std::memset(vdk::guest::HostOf(foundation::TextBuilderText(b)), 0, length);
  foundation::TextBuilderDestroy(b);
}

uint32_t TraceLogReadSlot(uint32_t out, uint32_t log, uint32_t index) {
  vdk::guest::Enter<"TraceLogReadSlot">();
  if (index >= kTraceLogReadableSlots) {
    strings::DuplicateString(out, kNoLine.Address());
    return out;
  }
  const core_runtime::FrameworkScopedLock held(TraceLockAddress());
  const uint32_t count = SlotCount(log);
  if (index >= count) {
    strings::DuplicateString(out, kNoLine.Address());
    return out;
  }
  strings::DuplicateString(out, At<vdk::be_u32>(At<TraceLogRecord>(log).slots_first + index * 4));
  return out;
}

}  // namespace tavo::online::shared_objects
