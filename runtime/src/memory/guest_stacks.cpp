#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include <vdk/trace.h>
#include <vdkruntime/guest_thread.h>
#include <vdkruntime/kernel/threads.h>
#include <vdkruntime/logging.h>

namespace vdk::runtime {

namespace {

LogCategoryId CoreLog() {
  static const LogCategoryId id = RegisterLogCategory("core");
  return id;
}

// First-fit allocation of [guard, stack) runs in the stack area. Process-wide, as guest memory is.
class StackArea {
 public:
  // Start of the stack (above its guard), or nothing when the area is full.
  std::optional<uint32_t> Take(uint32_t stack_size) {
    const uint64_t need = uint64_t{kStackGuardSize} + stack_size;
    std::lock_guard lock(mutex_);
    uint64_t candidate = kStackAreaBase;
    for (const auto& [start, size] : used_) {
      if (start - candidate >= need) break;
      candidate = uint64_t{start} + size;
    }
    if (candidate + need > kStackAreaEnd) return std::nullopt;
    used_.emplace(static_cast<uint32_t>(candidate), static_cast<uint32_t>(need));
    return static_cast<uint32_t>(candidate + kStackGuardSize);
  }

  void Give(uint32_t stack_low) {
    std::lock_guard lock(mutex_);
    used_.erase(stack_low - kStackGuardSize);
  }

 private:
  std::mutex mutex_;
  std::map<uint32_t, uint32_t> used_;  // guard start -> guard + stack size
};

// Never destroyed: threads may release stacks while the process exits.
StackArea& Area() {
  static StackArea* area = new StackArea();
  return *area;
}

uint32_t RoundedStackSize(uint32_t requested) {
  const uint64_t size =
      (uint64_t{requested} + kStackGranularity - 1) & ~uint64_t{kStackGranularity - 1};
  return size == 0 ? kStackGranularity
                   : static_cast<uint32_t>(std::min<uint64_t>(size, UINT32_MAX));
}

}  // namespace

std::unique_ptr<GuestThread> GuestThread::Create(memory::GuestMemory& memory, uint32_t stack_size) {
  const uint32_t size = RoundedStackSize(stack_size);
  std::optional<uint32_t> low = Area().Take(size);
  if (!low) {
    VDK_LOG_ERROR(CoreLog(), "Guest stack of {:08X} bytes: the stack area {:08X}-{:08X} is full",
                  size, kStackAreaBase, kStackAreaEnd);
    return nullptr;
  }
  if (!memory.Commit(*low, size)) {
    VDK_LOG_ERROR(CoreLog(), "Guest stack at {:08X}: cannot commit {:08X} bytes", *low, size);
    Area().Give(*low);
    return nullptr;
  }
  return std::unique_ptr<GuestThread>(new GuestThread(memory, *low, *low + size));
}

GuestThread::GuestThread(memory::GuestMemory& memory, uint32_t stack_low, uint32_t stack_high)
    : context_(new PPCContext{}),
      memory_(&memory),
      base_(memory.base()),
      stack_low_(stack_low),
      stack_high_(stack_high) {
  context_->r1.u64 = initial_sp();
  context_->fpcr = kInitialFpcr;
  mem::Store32(base_, initial_sp(), 0);  // back chain: no caller frame
}

GuestThread::~GuestThread() {
  // An adopted thread object ends with its guest thread.
  if (kernel_thread_) kernel::detail::GuestThreadEnded(*kernel_thread_);
  if (tls_current_guest.thread == this) Unbind();
  // A raw entry on this context left it as the trace's last context: a fault record written on
  // this host thread afterwards must not read the freed context.
  if (trace::detail::tls_trace.raw_context == context_.get())
    trace::detail::tls_trace.raw_context = nullptr;
  // The memory may already be gone (and another created) when a thread outlives it.
  if (memory::GuestMemory::Active() == memory_)
    memory_->Decommit(stack_low_, stack_high_ - stack_low_);
  Area().Give(stack_low_);
}

void GuestThread::Bind() {
  tls_current_guest = CurrentGuest{context_.get(), base_, this};
}

void GuestThread::Unbind() {
  tls_current_guest = CurrentGuest{nullptr, nullptr, nullptr};
}

}  // namespace vdk::runtime
