// The object registry (ObjectRegistryRecord): observers told when framework objects are added to
// or removed from a registry, in ascending order of their level (levels 1..1024 hear additions,
// -1024..-1 removals, any other level neither), and a stack of the objects whose removal was
// announced, kept while the stack switch is set: a removal pushes, an addition pops the last
// entry, so a guard that announces an object removed and then added again pairs them last in,
// first out. No lock is taken: the registry's users hold theirs.
#pragma once

#include <cstdint>

namespace tavo::online::shared_objects {

// Observers in 1..1024 told (OnObjectEvent, slot 1), then, with the switch set, the stack's last
// entry removed (whatever it holds; an empty stack stays empty).
void NotifyObjectAdded(uint32_t registry, uint32_t object);
// With the switch set, the object pushed on the stack; then observers in -1024..-1 told.
void NotifyObjectRemoved(uint32_t registry, uint32_t object);
// The object pushed on the stack, nobody told, whatever the switch. A stack at the list's largest
// count refuses it (logged).
void PushRemovedObject(uint32_t registry, uint32_t object);
// The registry's constructor (`registry` raw memory): both lists empty, the observer list's two
// words 0 and the stack switch as given (1: the removal stack is kept, as a protocol host's
// incoming-call list keeps it). Also ConstructObservedList. Returns the registry.
uint32_t ConstructObjectRegistry(uint32_t registry, uint8_t stack_switch);
inline uint32_t ConstructObservedList(uint32_t registry, uint8_t stack_switch) {
  return ConstructObjectRegistry(registry, stack_switch);
}
// The registry's destructor: the removal stack's nodes and head freed, then the observer list's
// (category 7); no observer is told and no object touched.
void ObjectRegistryDestroy(uint32_t registry);

// The copy constructor (`destination` raw memory): lists of their own holding the source's
// observers and removal stack in order (the objects are shared, not copied), the observer list's
// two words and the switch. Returns the destination.
uint32_t CopyObjectRegistry(uint32_t destination, uint32_t source);
// The assignment: the destination's lists emptied, then given the source's entries in order, the
// two words and the switch copied; a registry assigned to itself is unchanged. Returns the
// destination.
uint32_t AssignObjectRegistry(uint32_t destination, uint32_t source);

}  // namespace tavo::online::shared_objects
