// The throw entry defined here takes precedence over the C++ runtime's for the whole process: the
// program's calls bind to it, and the shared libraries' calls (the C++ library's own throws
// included) too, since the linker exports a program's definition of a symbol that a shared library
// defines as well. It forwards to the next definition in lookup order: the C++ runtime's, or the
// address sanitizer's interceptor in front of it.
#include "diagnostics/throw_hook.h"

#include <atomic>
#include <cstdlib>

#include <cxxabi.h>
#include <dlfcn.h>

#include <vdk/guest_setjmp.h>
#include <vdkruntime/kernel/threads.h>

#include "diagnostics/fault_record.h"

namespace tavo::diagnostics {

namespace {

using ThrowFunction = void (*)(void*, std::type_info*, void (*)(void*));

std::atomic<ThrowFunction> g_next_throw{nullptr};
std::atomic<bool> g_records_enabled{false};

struct LastThrow {
  const std::type_info* type;
  vdk::exceptions::HostException exception;
};
thread_local constinit LastThrow t_last_throw{nullptr, {}};

ThrowFunction NextThrow() {
  ThrowFunction next = g_next_throw.load(std::memory_order_acquire);
  if (next == nullptr) {
    next = reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    if (next == nullptr) std::abort();
    g_next_throw.store(next, std::memory_order_release);
  }
  return next;
}

// The types the runtime throws to move control: a guest exception to the frame that handles it,
// a guest longjmp to its setjmp, a guest thread's exit to the thread's top.
bool IsControlTransfer(const std::type_info& type) {
  return type == typeid(vdk::exceptions::FrameTransfer) || type == typeid(vdk::GuestJump) ||
         type == typeid(vdk::kernel::ThreadExit);
}

vdk::exceptions::HostException ThrowException(void* object, const std::type_info* type,
                                              const void* address) {
  vdk::exceptions::HostException exception;
  exception.code = kCxxExceptionCode;
  exception.flags = vdk::exceptions::kNonContinuable;
  exception.parameter_count = 3;
  exception.parameters[0] = kCxxExceptionMagic;
  exception.parameters[1] = reinterpret_cast<uintptr_t>(object);
  exception.parameters[2] = reinterpret_cast<uintptr_t>(type);
  exception.address = reinterpret_cast<uintptr_t>(address);
  return exception;
}

void RecordThrow(void* object, const std::type_info* type, const void* address) {
  if (!g_records_enabled.load(std::memory_order_relaxed) || IsControlTransfer(*type)) return;
  t_last_throw = {type, ThrowException(object, type, address)};
  WriteFaultRecord(t_last_throw.exception);
}

}  // namespace

void EnableThrowRecords() {
  NextThrow();
  g_records_enabled.store(true);
}

vdk::exceptions::HostException UncaughtThrow(const std::type_info& type) {
  if (t_last_throw.type != nullptr && *t_last_throw.type == type) return t_last_throw.exception;
  return ThrowException(nullptr, &type, nullptr);
}

}  // namespace tavo::diagnostics

// The C++ ABI's declaration (cxxabi.h) is in this namespace with C linkage.
namespace __cxxabiv1 {
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destructor)(void*)) {
  tavo::diagnostics::RecordThrow(object, type, __builtin_return_address(0));
  tavo::diagnostics::NextThrow()(object, type, destructor);
  __builtin_unreachable();
}
}  // namespace __cxxabiv1
