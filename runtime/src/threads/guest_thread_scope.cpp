#include <vdkruntime/guest_thread_scope.h>
#include <vdkruntime/logging.h>

#include "../runtime/core_log.h"

namespace vdk::runtime {

GuestThreadScope::GuestThreadScope(uint32_t stack_size) {
  if (GuestThread* current = GuestThread::Current()) {
    thread_ = current;
    return;
  }
  memory::GuestMemory* memory = memory::GuestMemory::Active();
  if (memory == nullptr) {
    VDK_LOG_ERROR(vdk::detail::CoreLog(), "Guest thread for a host thread: no guest memory");
    return;
  }
  own_ = GuestThread::Create(*memory, stack_size);  // logs why when it cannot
  if (!own_) return;
  own_->Bind();
  thread_ = own_.get();
}

GuestThreadScope::~GuestThreadScope() {
  if (!own_) return;
  // The thread had no binding before the scope, and has none after it.
  GuestThread::Unbind();
  own_.reset();
}

}  // namespace vdk::runtime
