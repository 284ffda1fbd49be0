#include <cstdlib>

#include <vdkruntime/guest_memory.h>

#include "dispatch.h"

namespace vdk::exceptions {

void RaiseGuestException(const GuestExceptionRecord& record) {
  HostException exception;
  exception.code = kGuestExceptionCode;
  exception.flags = record.flags & kNonContinuable;
  exception.parameter_count = 1;
  exception.parameters[0] = reinterpret_cast<uintptr_t>(&record);
  exception.address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  Raise(exception);
}

void RaiseGuestUnwind(const GuestUnwindTarget& target) {
  HostException exception;
  exception.code = kGuestUnwindCode;
  exception.flags = kNonContinuable;
  exception.parameter_count = 1;
  exception.parameters[0] = reinterpret_cast<uintptr_t>(&target);
  exception.address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  Raise(exception);
  // An unwind has no place to continue at.
  detail::Fatal(exception);
}

void RaiseExecuteFault(uint32_t guest_address) {
  // The same parameters as a host fault on the address: the access kind and the host address.
  const memory::GuestMemory* memory = memory::GuestMemory::Active();
  HostException exception;
  exception.code = kAccessViolationCode;
  exception.parameter_count = 2;
  exception.parameters[0] = kAccessExecute;
  exception.parameters[1] = memory != nullptr
                                ? reinterpret_cast<uintptr_t>(memory->base() + guest_address)
                                : guest_address;
  exception.address = reinterpret_cast<uintptr_t>(__builtin_return_address(0));
  Raise(exception);
  // Continuing would call the missing function again: nothing a filter does can make it exist.
  detail::Fatal(exception);
}

}  // namespace vdk::exceptions
