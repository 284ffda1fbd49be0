// Nested block calls: a block of the script's block table run on a cursor of its own inside the
// calling run, sharing the scratch arena, and their bound on this thread.
#pragma once

#include <cstdint>

namespace tavo::sound::script {

// A nested call deeper than this (a script calling itself without end) is refused as a call
// whose block gets no stack is: nothing of the block runs and the caller goes on after the call
// instruction. Far above what compiled scripts nest.
inline constexpr uint32_t kMaxNestedBlockDepth = 64;

// A nested block call on this thread: the bound kMaxNestedBlockDepth holds for all block calls
// nested on the thread, also across runs that script messages start inside a call (each of those
// starts at call depth 0, so the cursor's depth alone would not bound a script recursing through
// calls and messages; the messages themselves are bounded by the message sender). A scope that
// could not be entered (the bound is reached; logged once) must not start its run.
class NestedBlockCallScope {
 public:
  NestedBlockCallScope();
  ~NestedBlockCallScope();
  NestedBlockCallScope(const NestedBlockCallScope&) = delete;
  NestedBlockCallScope& operator=(const NestedBlockCallScope&) = delete;

  bool entered() const { return entered_; }

 private:
  bool entered_;
};

// Block calls nested on this thread now (0 outside any).
uint32_t NestedBlockCallDepth();

}  // namespace tavo::sound::script
