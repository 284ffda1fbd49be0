// The range probes and their checks.
#include "online/protocol_types/small_types/range_probes.h"

#include <atomic>

#include <vdk/guest/be.h>
#include <vdk/guest/call.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/held.h>

#include "online/connection_manager/framework/thread_scopes.h"
#include "online/foundation/framework/state.h"
#include "online/protocol_types/small_types/protocol_types_shared_methods.h"

namespace tavo::online::protocol_types {
namespace {

// Stores two guest function addresses and answers whether the value each returns lies strictly
// inside a caller's window. The setters and InstallDefaultRangeProbes write the words, the getters
// and checks read them, and both checks share InRange. The defaults are guest entries answering
// words of the calling thread's call scope. A framework reset clears the addresses and the
// installed mark together, so the next InstallDefaultRangeProbes stores the defaults again.
std::atomic<uint32_t> g_probe_a{0};
std::atomic<uint32_t> g_probe_b{0};
std::atomic<bool> g_defaults_installed{false};

void ForgetProbes() {
  g_probe_a = 0;
  g_probe_b = 0;
  g_defaults_installed = false;
}
[[maybe_unused]] const bool g_registered = foundation::OnFrameworkReset(&ForgetProbes);

// The order matters: a probe of 0 is not called, and a range outside guest memory ends the check
// before the probe runs. Both ends are excluded: bounds 10 and 20 accept 11 to 19, and bounds 10
// and 11 accept nothing.
bool InRange(uint32_t probe, uint32_t range) {
  if (probe == 0) return false;
  // The bounds are the range's second and third words.
  if (!vdk::guest::Holds<vdk::be_u32>(range, 3)) return false;
  const uint32_t lower = vdk::guest::At<vdk::be_u32>(range + 4);
  const uint32_t upper = vdk::guest::At<vdk::be_u32>(range + 8);
  const uint32_t value = vdk::guest::Call<uint32_t()>(probe);
  return lower < value && value < upper;
}

}  // namespace

void SetRangeProbeA(uint32_t probe) {
  vdk::guest::Enter<"SetRangeProbeA">();
  g_probe_a = probe;
}

void SetRangeProbeB(uint32_t probe) {
  vdk::guest::Enter<"SetRangeProbeB">();
  g_probe_b = probe;
}

uint32_t GetRangeProbeA() {
  return g_probe_a;
}

uint32_t GetRangeProbeB() {
  return g_probe_b;
}

bool IsProbeAInRange(uint32_t range) {
  vdk::guest::Enter<"IsProbeAInRange">();
  return InRange(g_probe_a, range);
}

bool IsProbeBInRange(uint32_t range) {
  vdk::guest::Enter<"IsProbeBInRange">();
  return InRange(g_probe_b, range);
}

void InstallDefaultRangeProbes() {
  vdk::guest::Enter<"InstallDefaultRangeProbes">();
  // The exchange tests and sets the mark in one step, so of two threads arriving together one
  // stores the defaults and the other returns.
  if (g_defaults_installed.exchange(true)) return;
  g_probe_a = kDefaultRangeProbeAEntry.kAddress;
  g_probe_b = kDefaultRangeProbeBEntry.kAddress;
}

uint32_t DefaultRangeProbeA() {
  vdk::guest::Enter(kDefaultRangeProbeAEntry);
  return connection_manager::GetCallScopeFirst();
}
VDK_GUEST_FUNCTION(kDefaultRangeProbeAEntry, DefaultRangeProbeA);

uint32_t DefaultRangeProbeB() {
  vdk::guest::Enter(kDefaultRangeProbeBEntry);
  return connection_manager::GetCallScopeSecond();
}
VDK_GUEST_FUNCTION(kDefaultRangeProbeBEntry, DefaultRangeProbeB);

}  // namespace tavo::online::protocol_types
