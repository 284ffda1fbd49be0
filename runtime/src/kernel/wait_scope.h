// The calling thread's part in a kernel wait that may block.
#pragma once

#include <span>

namespace vdk::kernel {

class KernelThread;
class Waitable;

// Called, when set, by a wait that is about to block (its objects not signalled, a time-out that
// is not zero), with the objects it waits on and without the dispatcher lock: a layer whose
// pending work will signal some of them starts on that work at once. One hook, set by its layer.
using BlockingWaitHook = void (*)(std::span<Waitable* const> objects);
void SetBlockingWaitHook(BlockingWaitHook hook);

// Held while a kernel wait blocks. Entering is a safe point; while it lives the thread counts as
// suspended at once; leaving it while suspended stops the thread until it is resumed, so a
// suspended thread never returns from a wait. Inside a NoSuspendScope or the global critical
// region the wait does not count as suspended (the suspender waits for the next safe point).
class BlockingWaitScope {
 public:
  BlockingWaitScope();
  ~BlockingWaitScope();
  BlockingWaitScope(const BlockingWaitScope&) = delete;
  BlockingWaitScope& operator=(const BlockingWaitScope&) = delete;

 private:
  KernelThread* thread_;
};

}  // namespace vdk::kernel
