// Composite lifecycle objects (CompositeLifecycleRecord, foundation/machines/machines_records.h):
// the combined state of their children, the update step that drives the children toward the
// composite's target state, and the polling tests on top of it.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The OR of every child's state (its slot 16), in list order; 0 without children. (Also known as
// CombinedChildStates.) A composite reached again while its own children are being combined on
// this thread (it is its own descendant), or past 64 nested composites, answers Indeterminate.
uint32_t LifecycleOrChildStates(uint32_t composite);

// LifecycleCombineStates of the children's OR; with the hold word set, InUse for Running or
// InUse, StopPending for Stopping or StopPending, Indeterminate otherwise. (Also known as
// CompositeState.)
uint32_t AggregateChildState(uint32_t composite);

// The composite's update step (slot 17 of composites; also known as CompositeStep): while it is
// Stopping, stops every child not yet Stopped (or, when the children are all stopped or there
// are none, sets itself Stopped); then, while it is Starting, the same toward Running. A step
// reached again from inside its own drive (through a child that leads back to the composite) does
// nothing.
void LifecycleCompositeUpdate(uint32_t composite);

// The composite's slot 17, then whether the aggregate is Running / Stopped (the second also known
// as CompositeStepAndIsStopped). Both serve as methods of the composite classes.
bool LifecycleUpdateAndCheckRunning(uint32_t composite);
bool LifecycleUpdateAndCheckStopped(uint32_t composite);

// The guest addresses of the three methods above, for composite classes' tables.
uint32_t LifecycleCompositeUpdateAddress();
uint32_t LifecycleUpdateAndCheckRunningAddress();
uint32_t LifecycleUpdateAndCheckStoppedAddress();

// The same operations under their other names.
inline uint32_t CombinedChildStates(uint32_t composite) {
  return LifecycleOrChildStates(composite);
}
inline uint32_t CompositeState(uint32_t composite) {
  return AggregateChildState(composite);
}
inline void CompositeStep(uint32_t composite) {
  LifecycleCompositeUpdate(composite);
}
inline bool CompositeStepAndIsStopped(uint32_t composite) {
  return LifecycleUpdateAndCheckStopped(composite);
}

}  // namespace tavo::online::strings
