// The trace line header and its hooks.
#include "online/strings/diagnostics/trace_line_header.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <string>

#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/crt/format.h>
#include <vdkruntime/crt/memory_string.h>
#include <vdkruntime/kernel/exports_threads.h>

#include "online/foundation/framework/class.h"
#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/guest_word_atomic.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/time/packed_date_time.h"
#include "online/online_methods.h"
#include "online/strings/memory/allocation_wrappers.h"
#include "online/strings/timing/framework_clock.h"
#include "online/strings/diagnostics/strings_diagnostics_records.h"

namespace tavo::online::strings {
namespace {

using vdk::guest::At;

// Builds the prefix of a trace line from optional pieces, chosen by the fields of a guest header
// record. The constructor leaves every piece off and notes the start time; the owner then sets
// fields, and the format method tests them in a fixed order. Each piece is appended after the text
// already in the output, so the order of the tests is the order on the line. Some pieces get their
// numbers from guest functions stored in process-wide hooks, which all headers share and a
// framework reset clears.
inline constexpr vdk::own::Block kDiagnosticsMethods = MethodRun(44, MethodGroup::kDiagnostics);
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(0), uint32_t(uint32_t, uint32_t)>
    kTraceLineHeaderDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(1),
                                   void(uint32_t, uint32_t, uint32_t)>
    kTraceLineHeaderFormatEntry;

// The order is the table layout: slot 0 destroys, slot 1 formats.
constexpr std::array<uint32_t, 2> kTraceLineHeaderSlots{
    kTraceLineHeaderDeletingDestructorEntry.kAddress, kTraceLineHeaderFormatEntry.kAddress};
constinit const foundation::FrameworkClass kTraceLineHeaderClass{"TraceLineHeader",
                                                                 kTraceLineHeaderSlots};

// The longest piece: what a 255-byte scratch buffer holds.
constexpr size_t kMaxPiece = 254;

using foundation::FrameworkConstantText;
// The formats live in guest memory because the formatter takes a guest address. Each ends in a
// space, which separates the pieces; tag 0x1F prints as "[0000001F] ".
constinit const FrameworkConstantText kTagFormat{"[%08X] "};
constinit const FrameworkConstantText kZeroFieldFormat{"%u "};
constinit const FrameworkConstantText kThreadFormat{"T%08X "};
constinit const FrameworkConstantText kLineFormat{"#%u "};
constinit const FrameworkConstantText kDateTimeFormat{"%04u-%02u-%02u %02u:%02u:%02u "};
constinit const FrameworkConstantText kElapsedFormat{"+%ums "};
// Indexed like the hooks and the defaults below, so the three arrays must keep the same order.
constinit const FrameworkConstantText kValueFormats[4] = {
    FrameworkConstantText{"a=%u "}, FrameworkConstantText{"b=%u "}, FrameworkConstantText{"c=%u "},
    FrameworkConstantText{"d=%u "}};
constinit const FrameworkConstantText kValueDefaults[4] = {
    FrameworkConstantText{"a=- "}, FrameworkConstantText{"b=- "}, FrameworkConstantText{"c=- "},
    FrameworkConstantText{"d=- "}};

// Guest function addresses, with 0 for no hook.
std::atomic<uint32_t> g_number_hook{0};
std::array<std::atomic<uint32_t>, 4> g_value_hooks{};

void ResetHooks() {
  g_number_hook.store(0);
  for (std::atomic<uint32_t>& hook : g_value_hooks)
    hook.store(0);
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ResetHooks);

uint32_t TraceLineHeaderDeletingDestructor(uint32_t header, uint32_t flags) {
  vdk::guest::Enter<"TraceLineHeaderDeletingDestructor">();
  return DeleteRestoringTable(header, flags, kTraceLineHeaderClass.Table());
}
VDK_GUEST_FUNCTION(kTraceLineHeaderDeletingDestructorEntry, TraceLineHeaderDeletingDestructor);
VDK_GUEST_FUNCTION(kTraceLineHeaderFormatEntry, TraceLineHeaderFormat);

// Appends a text after the text in `out`, cut to what the capacity leaves with a terminator.
void AppendPiece(uint32_t out, uint32_t capacity, std::string piece) {
  // Applied before the capacity is considered, so a piece is cut to 254 characters however large
  // the output is.
  if (piece.size() > kMaxPiece) piece.resize(kMaxPiece);
  // Strnlen stops at the capacity, so an output with no terminator inside it counts as full and is
  // left alone.
  const uint32_t length = vdk::crt::Strnlen(out, capacity);
  // With capacity 16 and 12 characters present, 4 bytes remain: three characters and the
  // terminator.
  const uint32_t remaining = capacity - length;
  if (remaining == 0) return;
  vdk::guest::WriteString(out + length, piece, remaining);
}

// The piece of `format` with the values.
void AppendFormatted(uint32_t out, uint32_t capacity, const FrameworkConstantText& format,
                     std::initializer_list<vdk::guest::VarArg> values) {
  vdk::guest::VarArgs args = vdk::guest::VarArgs::FromHost(values);
  AppendPiece(out, capacity, vdk::crt::FormatToString(format.Address(), args));
}

uint32_t CallHook(uint32_t hook) {
  // A missing hook and a hook that returns 0 look the same to the caller.
  return hook != 0 ? vdk::guest::Call<uint32_t()>(hook) : 0;
}

// Hook values in the order of their pieces: A, B, C, D.
void AppendValuePiece(uint32_t out, uint32_t capacity, uint32_t index) {
  const uint32_t value = CallHook(g_value_hooks[index].load());
  // A value of 0 is shown as absent: hook A returning 7 gives "a=7 ", while 0 or no hook gives
  // "a=- ".
  if (value != 0) {
    AppendFormatted(out, capacity, kValueFormats[index], {value});
  } else {
    AppendPiece(out, capacity, std::string(kValueDefaults[index].text()));
  }
}

}  // namespace

uint32_t TraceLineHeaderTable() {
  return kTraceLineHeaderClass.Table();
}

uint32_t TraceLineHeaderInit(uint32_t header) {
  vdk::guest::Enter<"TraceLineHeaderInit">();
  TraceLineHeader& record = At<TraceLineHeader>(header);
  // The fields are set one by one because the record is raw guest memory, with no host constructor
  // to clear it.
  record.table = kTraceLineHeaderClass.Table();
  record.cleared = 0;
  record.sequence = 0;
  record.show_thread_id = 0;
  record.show_zero_field = 0;
  record.show_elapsed = 0;
  record.show_date_time = 0;
  record.show_hook_number = 0;
  record.switch_byte = 0;
  record.show_hook_value_a = 0;
  record.show_hook_value_d = 0;
  record.show_hook_value_b = 0;
  record.show_hook_value_c = 0;
  record.tag = 0;
  // Only the low word is kept; the elapsed piece allows for that by subtracting in 32 bits.
  record.start_time = static_cast<uint32_t>(CurrentTime());
  return header;
}

void AppendTraceDateTime(uint32_t out, uint32_t capacity, uint64_t packed) {
  const auto field = [packed](uint32_t low, uint32_t bits) {
    // The mask is built in 64 bits to match the packed value. The widest field has 14 bits, so the
    // narrowing loses nothing.
    return static_cast<uint32_t>((packed >> low) & ((uint64_t{1} << bits) - 1));
  };
  // From the low end the fields are seconds, minutes (6 bits each), hours, day (5 each), month (4)
  // and year (14). A packed value of 20937 is 5 * 4096 + 7 * 64 + 9, so its time part prints as
  // 05:07:09.
  AppendFormatted(
      out, capacity, kDateTimeFormat,
      {field(26, 14), field(22, 4), field(17, 5), field(12, 5), field(6, 6), field(0, 6)});
}

// The output must already hold a terminated text, possibly empty, since pieces go after it and
// nothing here clears it. When space runs out the later pieces are cut or dropped, but their hooks
// are still called and the sequence still advances.
void TraceLineHeaderFormat(uint32_t header, uint32_t out, uint32_t capacity) {
  vdk::guest::Enter<"TraceLineHeaderFormat">();
  const TraceLineHeader& record = At<TraceLineHeader>(header);
  if (const uint32_t tag = record.tag; tag != 0) AppendFormatted(out, capacity, kTagFormat, {tag});
  if (record.show_zero_field != 0) AppendFormatted(out, capacity, kZeroFieldFormat, {0u});
  if (record.show_thread_id != 0) {
    AppendFormatted(out, capacity, kThreadFormat, {vdk::kernel::GetCurrentThreadId()});
  }
  if (record.sequence != 0) {
    // The number comes from the atomic add's own result, not from a second read, so threads
    // sharing a header do not print a value read back after another's add.
    const uint32_t line =
        foundation::AtomicAddGuestWord(header + offsetof(TraceLineHeader, sequence), 1);
    AppendFormatted(out, capacity, kLineFormat, {line});
  }
  if (record.show_date_time != 0) {
    // A guest stack slot, because DateTimeSetNow takes a guest address.
    vdk::guest::StackLocal<vdk::be_u64> now;
    *now = 0;
    foundation::DateTimeSetNow(now.address());
    AppendTraceDateTime(out, capacity, now->get());
  }
  if (record.show_elapsed != 0) {
    // Cutting the difference to 32 bits keeps it right when the low word has wrapped: from
    // 0xFFFFFFF0 to 0x00000010 is 32. Spans of 2^32 or more start again from 0.
    const auto elapsed = static_cast<uint32_t>(CurrentTime() - record.start_time);
    AppendFormatted(out, capacity, kElapsedFormat, {elapsed});
  }
  if (record.show_hook_number != 0) {
    // Loaded once, so the address tested is the one called. Without a hook this piece is left out,
    // whereas the value pieces below print their defaults.
    if (const uint32_t hook = g_number_hook.load(); hook != 0) {
      AppendFormatted(out, capacity, kElapsedFormat, {CallHook(hook)});
    }
  }
  // The pieces appear as a, b, c, d, although the record stores the d switch between those of a
  // and b.
  if (record.show_hook_value_a != 0) AppendValuePiece(out, capacity, 0);
  if (record.show_hook_value_b != 0) AppendValuePiece(out, capacity, 1);
  if (record.show_hook_value_c != 0) AppendValuePiece(out, capacity, 2);
  if (record.show_hook_value_d != 0) AppendValuePiece(out, capacity, 3);
}

void SetTraceNumberHook(uint32_t function) {
  // Passing 0 removes the hook.
  g_number_hook.store(function);
}
uint32_t TraceNumberHook() {
  return g_number_hook.load();
}
void SetTraceValueHook(TraceValueHook hook, uint32_t function) {
  // The mask keeps the index inside the four hooks whatever the enum holds: 5 would select hook 1.
  g_value_hooks[static_cast<uint32_t>(hook) & 3].store(function);
}
uint32_t TraceValueHookFunction(TraceValueHook hook) {
  return g_value_hooks[static_cast<uint32_t>(hook) & 3].load();
}

}  // namespace tavo::online::strings
