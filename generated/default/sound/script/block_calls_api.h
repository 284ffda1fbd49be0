// Nested block calls: a block of the script's block table run on a cursor of its own inside the
// calling run, sharing the scratch arena; and the bound on runs nested inside runs.
#pragma once

#include <cstdint>

namespace tavo::sound::script {

// A nested call deeper than this (a script calling itself without end) is refused as a call
// whose block gets no stack is: nothing of the block runs and the caller goes on after the call
// instruction. Far above what compiled scripts nest.
inline constexpr uint32_t kMaxNestedBlockDepth = 64;

// One run started inside another on this thread: a nested block call, or a run a script starts
// through a message (an entry run by name on its own instance). Every kind counts against the
// one bound, kMaxNestedBlockDepth, so that a script recursing through any mix of them ends
// before the stacks do. A scope that could not be entered (the bound is reached; logged once)
// must not start its run.
class NestedScriptRunScope {
 public:
  NestedScriptRunScope();
  ~NestedScriptRunScope();
  NestedScriptRunScope(const NestedScriptRunScope&) = delete;
  NestedScriptRunScope& operator=(const NestedScriptRunScope&) = delete;

  bool entered() const { return entered_; }

 private:
  bool entered_;
};

// Runs nested on this thread now (0 outside any nested run).
uint32_t NestedScriptRunDepth();

}  // namespace tavo::sound::script
