// How typed guest functions reach guest memory and their thread: through the calling host
// thread's current guest thread (bound with vdk::runtime::GuestThread::Bind), which holds the
// context and the base of guest memory. Each accessor is one thread-local load.
//
// A typed function called through its adapter runs on the context the adapter was given, which
// is the current guest thread's context: the runtime runs a guest thread's code only on the host
// thread bound to it.
#pragma once

#include <cstdint>

#include <vdk/ppc/context.h>
#include <vdkruntime/guest_thread.h>

namespace vdk::guest {

// The calling thread's guest context and guest memory base (undefined while none is bound).
inline PPCContext& Ctx() {
  return *runtime::tls_current_guest.context;
}
inline uint8_t* Base() {
  return runtime::tls_current_guest.base;
}
inline bool HasCurrentThread() {
  return runtime::tls_current_guest.context != nullptr;
}

}  // namespace vdk::guest
