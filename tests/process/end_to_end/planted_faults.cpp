// The planted faults' entry routines of the end-to-end title (planted_faults.h).
#include "end_to_end/planted_faults.h"

#include <vdk/guest/call.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/guest.h>
#include <vdk/guest/registry.h>
#include <vdk/ppc/image.h>
#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/function_table.h>
#include <vdkruntime/kernel/launch_command_line.h>
#include <vdkruntime/own_entries.h>

#include "app/title_start.h"

namespace tavo::test::planted {
namespace {

// The two entries are test-only and listed in no block of the runtime's own addresses: they lie
// in that range above every block, where nothing is handed out (blocks are taken upward from the
// range's bottom), and this check stops the build the day a block reaches them.
constexpr bool IsFreeOwnAddress(uint32_t address) {
  if (address < vdk::own::kNextFree || address + 4 > vdk::own::kRangeEnd) return false;
  for (const vdk::own::Block& block : vdk::own::kBlocks) {
    if (address >= block.first && address < block.end()) return false;
  }
  return true;
}
static_assert(IsFreeOwnAddress(kBootOrderEntry) && IsFreeOwnAddress(kSkippedUnloadEntry));

inline constexpr vdk::guest::Entry<kBootOrderEntry, uint32_t()> kBootOrderRoutine;
inline constexpr vdk::guest::Entry<kSkippedUnloadEntry, uint32_t()> kSkippedUnloadRoutine;

// The console entry routine's steps with the main routine moved first: it reads the launch
// command line before the line is kept and runs before every static initialiser; the rest follow
// once it returns.
uint32_t BootOrderEntry() {
  vdk::guest::Enter(kBootOrderRoutine);
  const auto result = vdk::guest::Call<int32_t()>(kGameMainRoutine);
  vdk::kernel::SetLaunchCommandLine(vdk::cvar::Library().launch_line.Get());
  for (const uint32_t initialiser : kGuestStaticInitialisers) {
    if (vdk::runtime::ReadFunctionTable(vdk::guest::Base(), initialiser) != nullptr) {
      vdk::guest::Call<void()>(initialiser);
    }
  }
  return static_cast<uint32_t>(result);
}

// Takes the step's place: returns at once, leaving the registers as they are.
void SkippedStep(vdk::PPCContext& /*ctx*/, uint8_t* /*base*/) {}

uint32_t SkippedUnloadEntry() {
  vdk::guest::Enter(kSkippedUnloadRoutine);
  vdk::runtime::WriteFunctionTable(vdk::guest::Base(), kSkippedUnloadStep, &SkippedStep);
  return vdk::guest::Call<uint32_t()>(vdk::image::kEntryRoutine);
}

}  // namespace
}  // namespace tavo::test::planted

VDK_GUEST_FUNCTION(tavo::test::planted::kBootOrderRoutine, tavo::test::planted::BootOrderEntry);
VDK_GUEST_FUNCTION(tavo::test::planted::kSkippedUnloadRoutine,
                   tavo::test::planted::SkippedUnloadEntry);
