// The connection, message and remote-call layers' lookups over the framework's containers: the
// next value of an in-order queue of sequence-numbered records, handlers of a handler list found
// by name or by what they accept, finds in maps of 32-bit keys (unsigned and signed) and the
// equal range of a deadline in the job scheduler's deadline queue. None takes a lock (the owners
// hold theirs); walks and searches are bounded by the containers' counts. Records:
// collections_lookup_records.h.
#pragma once

#include <cstdint>
#include <utility>

namespace tavo::online::collections {

// Handler methods by slot: accept(key) -> bool, name() -> C text, resolve(key) -> object or 0,
// query(key) -> u32; the resolved object's slot 20 takes the owner's context word.
inline constexpr uint32_t kHandlerAcceptSlot = 5;
inline constexpr uint32_t kHandlerNameSlot = 6;
inline constexpr uint32_t kHandlerResolveSlot = 9;
inline constexpr uint32_t kHandlerQuerySlot = 31;
inline constexpr uint32_t kResolvedContextSlot = 20;

// The value held under the queue's expected sequence number, the expected number then one on
// (0xFFFF wraps to 0); 0 and nothing changed when it is absent. The element stays in the map.
uint32_t SequenceMapTakeNext(uint32_t queue);
// SequenceMapTakeNext of the queue the owner refers to.
uint32_t SequenceMapTakeNextVia(uint32_t owner);

// The first handler whose name equals `name` by the C runtime's case-insensitive comparison; 0
// when none. A null name on either side never matches.
uint32_t FindHandlerByName(uint32_t list, uint32_t name);
// The first handler that accepts the key; 0 when none.
uint32_t FindAcceptingHandler(uint32_t list, uint32_t key);
// The query result of the first handler of the owner that accepts the key; 0 when none does.
uint32_t QueryAcceptingHandler(uint32_t owner, uint32_t key);
// The object the first accepting handler of the owner resolves the key to, told the owner's
// context word when it is not 0; 0 when no handler accepts or it resolves to nothing.
uint32_t ResolveThroughHandler(uint32_t owner, uint32_t key);

// The node of the element {u32 key, ...} whose key equals `key`, or the end position: under
// unsigned order, and under signed order (0xFFFFFFFF before 0).
uint32_t WordMapFind(uint32_t map, uint32_t key);
uint32_t SignedWordMapFind(uint32_t map, uint32_t key);
// {lower bound, upper bound} of `deadline` in the deadline queue (unsigned 64-bit order).
std::pair<uint32_t, uint32_t> DeadlineQueueEqualRange(uint32_t queue, uint64_t deadline);

}  // namespace tavo::online::collections
