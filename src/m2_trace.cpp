/*
 * Logs milestones, call traces and entry counts from the guest function entries that the trace
 * hook reports by name. InstallTraceProbes hooks ProbeEntry up only when the environment asked for
 * it at program start; ProbeEntry then passes each entry to the object trace and the entry
 * milestone, and to the counters if the name ends in an address. Once-flags and counters are
 * atomics shared by all threads, while the object trace belongs to each thread. The M2Object
 * functions log register values without consulting the probe setting.
 */
#include "m2_trace.h"

#include <array>
#include <atomic>
#include <bit>
#include <charconv>

#include <vdk/trace.h>
#include <vdkglue/app_log.h>
#include <vdkruntime/logging.h>
#include <vdkruntime/platform/env.h>

namespace tavo {
namespace {

// Decided before main, so that every thread sees the same answer from the first guest call on.
const bool g_probes_enabled = vdk::platform::env::is_set("TAVO_M2_PROBES");

// The JPEG decoder's first-marker routine; entering it turns the thread's object trace on.
constexpr std::string_view kObjectTraceStart = "__imp__sub_823E4AC8";
constexpr uint32_t kObjectCallsLogged = 128;

// The video kit's code.
constexpr uint32_t kVideoCodeFirst = 0x8280C600;
// Inclusive: the range check accepts this address too.
constexpr uint32_t kVideoCodeLast = 0x828225E3;

constexpr std::array<uint32_t, 16> kProbeAddresses = {
    0x822019E0, 0x822065D8, 0x82204830,              // render parameters by name
    0x822308E0, 0x822309F0, 0x82230A58, 0x82230C18,  // movie player
    0x82366910, 0x823681C0,                          // shader-compile entry (profile name check)
    0x823C2D08,                                      // shader assembler
    0x82550FF0,                                      // shader tools
    0x826B8650, 0x826B8A30, 0x826BF880,              // C runtime
    0x826CAB60,                                      // C runtime (exception unwinding)
    0x8249E3C0,                                      // audio library
};

struct ObjectTrace {
  bool on;
  uint32_t calls;  // entries logged since the trace went on; stops at kObjectCallsLogged
};
// Each thread starts with its trace off and has its own budget of logged entries.
thread_local constinit ObjectTrace tls_object_trace{false, 0};

std::atomic<bool> g_entry_logged{false};
std::atomic<bool> g_video_logged{false};
// Parallel to kProbeAddresses: the counter at an index belongs to the address at that index.
std::array<std::atomic<uint64_t>, kProbeAddresses.size()> g_probe_counts{};

uint32_t Low32(uint64_t value) {
  return static_cast<uint32_t>(value);
}

void TraceObjectCall(std::string_view name, const vdk::PPCContext& ctx) {
  // Tested before the on flag is read, so the starting entry is itself the first one logged.
  // Entering the routine again does not renew the budget, since calls is not reset here.
  if (name == kObjectTraceStart) tls_object_trace.on = true;
  if (!tls_object_trace.on || tls_object_trace.calls >= kObjectCallsLogged) return;
  ++tls_object_trace.calls;
  VDK_LOG_INFO(vdk::AppLog(), "M2 object_call function={} sp={:08X} r31={:08X} lr={:08X}", name,
               ctx.r1.u32, ctx.r31.u32, Low32(ctx.lr));
}

void LogGuestEntry(std::string_view name, const vdk::PPCContext& ctx) {
  if (name != "__imp__xstart" && name != "xstart") return;
  // exchange returns the previous value, so if several threads arrive together only one sees false
  // and logs. The name is checked first so that other functions do not use up the flag.
  if (g_entry_logged.exchange(true)) return;
  VDK_LOG_INFO(vdk::AppLog(), "M2 guest_entry_executed pc=820E13F8 lr={:08X} sp={:08X}", Low32(ctx.lr),
               ctx.r1.u32);
}

void CountGuestFunction(uint32_t address, const vdk::PPCContext& ctx) {
  // The exchange comes last in the condition, so only an address inside the range can set the
  // flag.
  if (address >= kVideoCodeFirst && address <= kVideoCodeLast && !g_video_logged.exchange(true)) {
    VDK_LOG_INFO(vdk::AppLog(), "M2 bink_code_entered function={:08X}", address);
  }
  // The table holds no duplicates; the scan does not stop at a match all the same.
  for (size_t i = 0; i < kProbeAddresses.size(); ++i) {
    if (kProbeAddresses[i] != address) continue;
    // fetch_add hands each thread a different count even with relaxed ordering, so each power of
    // two is logged once. A function entered 1000 times gives ten lines, at 1, 2, 4 and so on up
    // to 512.
    const uint64_t count = g_probe_counts[i].fetch_add(1, std::memory_order_relaxed) + 1;
    if (std::has_single_bit(count)) {
      VDK_LOG_INFO(vdk::AppLog(), "M3 probe function={:08X} count={} lr={:08X}", address, count,
                   Low32(ctx.lr));
    }
  }
}

}  // namespace

bool ProbesEnabled() {
  return g_probes_enabled;
}

bool InstallTraceProbes() {
  if (!g_probes_enabled) return false;
  vdk::trace::SetProbeHook(&ProbeEntry);
  return true;
}

// "__imp__sub_823E4AC8" gives 0x823E4AC8, while "__imp__xstart" has the tail "__xstart" and gives
// 0. Eight hexadecimal digits fill 32 bits exactly, so the value cannot overflow.
uint32_t TraceNameAddress(std::string_view name) {
  constexpr size_t kDigits = 8;
  if (name.size() < kDigits) return 0;
  const std::string_view tail = name.substr(name.size() - kDigits);
  uint32_t address = 0;
  const auto [end, error] = std::from_chars(tail.data(), tail.data() + tail.size(), address, 16);
  // from_chars succeeds on a partial number: a tail of "12AB_xyz" would give 0x12AB, and only the
  // comparison of end refuses it.
  if (error != std::errc() || end != tail.data() + tail.size()) return 0;
  return address;
}

void ProbeEntry(const char* name, vdk::PPCContext* ctx) {
  if (name == nullptr || ctx == nullptr) return;
  const std::string_view view = name;
  TraceObjectCall(view, *ctx);
  LogGuestEntry(view, *ctx);
  if (const uint32_t address = TraceNameAddress(view); address != 0) {
    CountGuestFunction(address, *ctx);
  }
}

void M2Object(const char* site, const uint32_t* object, const uint32_t* r3, const uint32_t* sp) {
  // A null pointer is logged as 0, so in the log it looks the same as a register holding 0.
  const auto value = [](const uint32_t* p) { return p != nullptr ? *p : 0u; };
  VDK_LOG_INFO(vdk::AppLog(), "M2 object_site={} object={:08X} r3={:08X} sp={:08X}",
               site != nullptr ? site : "", value(object), value(r3), value(sp));
}

namespace {
void M2ObjectAt(const char* site, const vdk::PPCContext& ctx) {
  M2Object(site, &ctx.r31.u32, &ctx.r3.u32, &ctx.r1.u32);
}
}  // namespace

void M2Object823E4BE8(vdk::PPCContext& ctx) {
  M2ObjectAt("823E4BE8", ctx);
}
void M2Object823E4BF0(vdk::PPCContext& ctx) {
  M2ObjectAt("823E4BF0", ctx);
}
void M2Object823E4BFC(vdk::PPCContext& ctx) {
  M2ObjectAt("823E4BFC", ctx);
}

namespace testing {
// The values are cleared one by one, not as a unit, so entries made by other threads meanwhile may
// or may not be counted.
void ResetProbeState() {
  g_entry_logged.store(false);
  g_video_logged.store(false);
  for (std::atomic<uint64_t>& count : g_probe_counts)
    count.store(0);
  tls_object_trace = ObjectTrace{false, 0};
}
}  // namespace testing

}  // namespace tavo
