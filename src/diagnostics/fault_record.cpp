/*
 * Appends one record to the fault log: the exception with the guest location, the module of the
 * host address, then the call stack. WriteFaultRecord takes the guest state from
 * CurrentGuestLocation and resolves each address through FindModule. PrepareFaultRecords has to
 * run beforehand, outside a signal handler.
 */
#include "diagnostics/fault_record.h"

#include <execinfo.h>

#include "diagnostics/guest_location.h"
#include "diagnostics/host_modules.h"
#include "diagnostics/raw_file.h"

namespace tavo::diagnostics {

namespace {

// An address in no module has base 0, so its offset is the address itself.
unsigned long long OffsetInModule(uintptr_t address, const ModuleLocation& module) {
  return static_cast<unsigned long long>(address - module.base);
}

}  // namespace

int WriteFaultRecord(const vdk::exceptions::HostException& exception) {
  // Fewer than two parameters means no fault address, which is logged as null.
  const uint64_t fault_address = exception.parameter_count >= 2 ? exception.parameters[1] : 0;
  const GuestLocation guest = CurrentGuestLocation();
  char first_line[512];
  const size_t length = FormatInto(
      first_line, sizeof(first_line),
      "M2 exception code=%08lX host_pc=%p last_entered_function=%s lr=%08X indirect=%08X "
      "sp=%08X fault_address=%p\n",
      static_cast<unsigned long>(exception.code), AsPointer(exception.address), guest.function,
      guest.lr, guest.indirect, guest.sp, AsPointer(fault_address));

  RawFile log(kFaultLogFile, RawFile::Mode::kAppend);
  if (!log.is_open()) return vdk::exceptions::kContinueSearch;
  log.Write(first_line, length);

  ModuleLocation module;
  const auto host_pc = static_cast<uintptr_t>(exception.address);
  FindModule(host_pc, module);
  log.Print("M2 exception_location module=%s offset=%llX\n", module.path,
            OffsetInModule(host_pc, module));

  void* frames[kMaxStackFrames];
  const int count = backtrace(frames, kMaxStackFrames);
  for (int i = 0; i < count; ++i) {
    const auto frame = reinterpret_cast<uintptr_t>(frames[i]);
    // The one module object serves all frames; FindModule clears it first, so an unresolved frame
    // does not show the previous frame's path.
    FindModule(frame, module);
    log.Print("M2 stack %u module=%s offset=%llX\n", static_cast<unsigned>(i), module.path,
              OffsetInModule(frame, module));
  }
  return vdk::exceptions::kContinueSearch;
}

void PrepareFaultRecords() {
  // The first backtrace loads the unwinder's library, which allocates.
  void* frame[1];
  backtrace(frame, 1);
}

}  // namespace tavo::diagnostics
