// Frames on the guest stack for locals whose address a guest callee receives, and for the stack
// argument slots of calls with more than eight arguments.
//
// A frame moves r1 of the current guest thread down by the minimum frame (16 bytes of header and
// eight argument slots) plus its locals, rounded to 16 bytes, writes the back chain word (the
// previous r1) at the new r1, and puts r1 back when it goes out of scope, also when an exception
// leaves the scope. Locals start kMinFrameSize above the new r1, above the argument slots a callee
// may write.
//
//   StackLocal<be_u32> truth;             // zero-filled
//   Call<void(uint32_t)>(handler, truth.address());
//   if (*truth != 0) ...
#pragma once

#include <cstdint>
#include <cstring>

#include <vdk/guest/pointer.h>
#include <vdk/guest/thread.h>
#include <vdk/ppc/context.h>
#include <vdk/ppc/memory.h>
#include <vdkruntime/guest_thread.h>

namespace vdk::guest {

class StackFrame {
 public:
  // A frame with locals_size bytes of locals on the current guest thread's stack.
  explicit StackFrame(uint32_t locals_size) : StackFrame(Ctx(), Base(), locals_size) {}
  StackFrame(PPCContext& ctx, uint8_t* base, uint32_t locals_size)
      : ctx_(ctx), saved_sp_(ctx.r1.u32) {
    const uint32_t size = (runtime::kMinFrameSize + locals_size + runtime::kStackAlignment - 1) &
                          ~(runtime::kStackAlignment - 1);
    sp_ = (saved_sp_ - size) & ~(runtime::kStackAlignment - 1);
    mem::Store32(base, sp_, saved_sp_);
    ctx.r1.u64 = sp_;
  }
  ~StackFrame() { ctx_.r1.u64 = saved_sp_; }
  StackFrame(const StackFrame&) = delete;
  StackFrame& operator=(const StackFrame&) = delete;

  // r1 inside the frame, and the guest address of the first byte of the locals.
  uint32_t sp() const { return sp_; }
  uint32_t locals() const { return sp_ + runtime::kMinFrameSize; }

 private:
  PPCContext& ctx_;
  uint32_t saved_sp_;
  uint32_t sp_;
};

// A frame holding one T (a record or a big-endian field, possibly an array), zero-filled.
template <typename T>
class StackLocal {
 public:
  StackLocal() : frame_(sizeof(T)) { std::memset(HostOf(frame_.locals()), 0, sizeof(T)); }

  uint32_t address() const { return frame_.locals(); }
  GuestPtr<T> ptr() const { return GuestPtr<T>(address()); }
  T& operator*() const { return At<T>(address()); }
  T* operator->() const { return &At<T>(address()); }

 private:
  StackFrame frame_;
};

}  // namespace vdk::guest
