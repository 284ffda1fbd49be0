// Guest threads: one PPCContext and one guest stack per guest thread, and the binding of a guest
// thread to the host thread that runs it.
//
// Stacks come from the stack area 0x70000000-0x7F000000 of guest memory. Each stack is committed
// on creation and has an uncommitted guard of kStackGuardSize below it, so running off the bottom
// faults instead of overwriting the next stack. The context starts with r1 kMinFrameSize below the
// top of its stack (16-byte aligned, back chain 0), leaving the first callee the frame header and
// argument slots the calling convention lets it write.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include <vdk/ppc/context.h>
#include <vdkruntime/guest_memory.h>

namespace vdk::kernel {
class KernelThread;
}

namespace vdk::runtime {

inline constexpr uint32_t kStackAreaBase = 0x70000000;
inline constexpr uint32_t kStackAreaEnd = 0x7F000000;
// Stacks and their guards are whole multiples of this.
inline constexpr uint32_t kStackGranularity = 0x10000;
inline constexpr uint32_t kStackGuardSize = 0x10000;
inline constexpr uint32_t kDefaultStackSize = 0x40000;
// The smallest guest stack frame: 16 bytes of header (back chain, saved words) and 8 argument
// slots of 8 bytes. Frames are multiples of 16 bytes.
inline constexpr uint32_t kMinFrameSize = 0x50;
inline constexpr uint32_t kStackAlignment = 16;
// The host MXCSR image a new context starts with: every exception masked, round to nearest.
inline constexpr uint32_t kInitialFpcr = 0x1F80;

class GuestThread;

// What guest code of the calling host thread runs on: its context, the base of guest memory and
// the guest thread they belong to. All null while no guest thread is bound. Constant-initialised,
// so reading it is a single thread-pointer-relative load.
struct CurrentGuest {
  PPCContext* context;
  uint8_t* base;
  GuestThread* thread;
};
inline thread_local constinit CurrentGuest tls_current_guest{nullptr, nullptr, nullptr};

class GuestThread {
 public:
  // A new context on a new stack of at least stack_size bytes (rounded up to kStackGranularity).
  // Null, with a log line on "core", when the stack area has no room or cannot be committed.
  static std::unique_ptr<GuestThread> Create(memory::GuestMemory& memory,
                                             uint32_t stack_size = kDefaultStackSize);
  ~GuestThread();
  GuestThread(const GuestThread&) = delete;
  GuestThread& operator=(const GuestThread&) = delete;

  PPCContext& context() { return *context_; }
  uint8_t* base() const { return base_; }
  // The stack occupies [stack_low, stack_high); r1 starts below stack_high.
  uint32_t stack_low() const { return stack_low_; }
  uint32_t stack_high() const { return stack_high_; }
  // r1 as the thread started: where a thread with no guest frames stands.
  uint32_t initial_sp() const { return stack_high_ - kMinFrameSize; }

  // Makes this the calling host thread's current guest thread (replacing any other binding).
  void Bind();
  // Clears the calling host thread's binding.
  static void Unbind();
  // The calling host thread's guest thread, or null.
  static GuestThread* Current() { return tls_current_guest.thread; }

  // The kernel's thread object of this guest thread (vdkruntime/kernel/threads.h): set when the
  // kernel creates the thread, or when the thread first needs one. Null until then.
  kernel::KernelThread* kernel_thread() const { return kernel_thread_.get(); }
  void set_kernel_thread(std::shared_ptr<kernel::KernelThread> thread) {
    kernel_thread_ = std::move(thread);
  }
  const std::shared_ptr<kernel::KernelThread>& kernel_thread_ref() const { return kernel_thread_; }

 private:
  GuestThread(memory::GuestMemory& memory, uint32_t stack_low, uint32_t stack_high);

  std::unique_ptr<PPCContext> context_;
  memory::GuestMemory* memory_;
  uint8_t* base_;
  uint32_t stack_low_;
  uint32_t stack_high_;
  std::shared_ptr<kernel::KernelThread> kernel_thread_;
};

}  // namespace vdk::runtime
