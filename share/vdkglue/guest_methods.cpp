// The failures of calls through method tables (vdk/guest/method.h): one line on "cpu" naming the
// object, the slot and the table, then the guest fault the console takes at that point.
#include <cstdio>
#include <cstdlib>

#include <vdk/guest/method.h>
#include <vdkruntime/exceptions.h>
#include <vdkruntime/logging.h>

namespace vdk::guest::detail {

namespace {

LogCategoryId CpuLog() {
  static const LogCategoryId id = RegisterLogCategory("cpu");
  return id;
}

// The console reads the word at the guest address and faults: a read access violation there.
[[noreturn]] void RaiseReadFault(uint32_t object, uint32_t slot, uint32_t address) {
  exceptions::HostException exception;
  exception.code = exceptions::kAccessViolationCode;
  exception.parameter_count = 2;
  exception.parameters[0] = exceptions::kAccessRead;
  exception.parameters[1] = reinterpret_cast<uintptr_t>(HostOf(address));
  exceptions::Raise(exception);
  // A filter answered "continue": the word is still not there to read.
  VDK_LOG_CRITICAL(CpuLog(), "Method slot {} of object {:08X}: cannot continue after the fault",
                   slot, object);
  logging::Flush();
  std::abort();
}

}  // namespace

void MethodSlotOutOfRange(uint32_t object, uint32_t slot) {
  VDK_LOG_CRITICAL(CpuLog(),
                   "Method slot {} of object {:08X}: beyond the {} slots a table may have", slot,
                   object, kMaxMethodSlots);
  logging::Flush();
  std::abort();
}

void NoGuestThreadForMethod(uint32_t object, uint32_t slot) {
  // Logging may itself not be set up on such a thread, so the line goes to stderr directly.
  std::fprintf(stderr,
               "Method slot %u of object %08X called on a host thread with no guest thread bound\n",
               slot, object);
  logging::Flush();
  std::abort();
}

void NoMethodTable(uint32_t object, uint32_t slot) {
  if (object == 0) {
    VDK_LOG_ERROR(CpuLog(), "Method slot {} called on object 0", slot);
    RaiseReadFault(object, slot, 0);
  }
  VDK_LOG_ERROR(CpuLog(), "Method slot {} of object {:08X}: its method table pointer is 0", slot,
                object);
  RaiseReadFault(object, slot, kMethodSlotSize * slot);
}

void NoMethod(uint32_t object, uint32_t slot, uint32_t table, uint32_t code) {
  if (code == 0) {
    VDK_LOG_ERROR(CpuLog(), "Method slot {} of object {:08X}: slot empty in method table {:08X}",
                  slot, object, table);
  } else {
    VDK_LOG_ERROR(CpuLog(),
                  "Method slot {} of object {:08X}: method table {:08X} holds {:08X}, where no "
                  "guest function is",
                  slot, object, table, code);
  }
  exceptions::RaiseExecuteFault(code);
}

}  // namespace vdk::guest::detail
