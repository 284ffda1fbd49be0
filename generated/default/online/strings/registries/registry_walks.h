// Walks over the framework's collections of live objects: the children of a composite lifecycle
// object, an owner's predicate list, the rate-meter registry, a subject's observers and the
// sample statistics registry. The child and predicate searches take no lock (their callers hold
// the owner's where it is shared); the registry walks and the broadcast take their registry's or
// subject's lock unless framework locking is disabled.
#pragma once

#include <cstdint>

namespace tavo::online::strings {

// The first child, front to back, whose lifecycle state word equals `state`; 0 when none does.
uint32_t FindChildInState(uint32_t composite, uint32_t state);
// The first child whose name (the FrameworkString before its state word) equals the one at
// `name_ref` (StringEquals: a null name is the empty text, letter case counts); 0 when none.
uint32_t FindChildByName(uint32_t composite, uint32_t name_ref);
// The first element whose predicate (slot 5) answers true for `argument`; later elements' are
// not asked. 0 when none does.
uint32_t FindFirstAccepting(uint32_t predicate_list, uint32_t argument);

// The process-wide rate-meter registry (an IntrusiveList, links in the meters' words 1 and 2),
// made empty on first use in a framework generation; guarded by StatisticsLock.
uint32_t GetStaticRegistry();
// The registered meter with this serial, under StatisticsLock; 0 when none. The caller must know
// the meter stays registered after the lock is left.
uint32_t FindRateMeterBySerial(uint32_t serial);

// Slot 1 of every observer of the subject's set with `argument`, ascending by address. No lock
// of its own: the caller holds the subject's.
void BroadcastToObservers(uint32_t subject, uint32_t argument);
// BroadcastToObservers under the subject's lock.
void NotifyObserversLocked(uint32_t subject, uint32_t argument);

// The process-wide sample statistics registry (its lock object and list), made on first use in
// a framework generation; 0 (logged) when guest memory refused it.
uint32_t SampleStatisticsRegistry();
// SampleStatisticsReset of every registered record with the current time, read before the
// registry's lock is taken.
void ResetAllSampleStatistics();

}  // namespace tavo::online::strings
