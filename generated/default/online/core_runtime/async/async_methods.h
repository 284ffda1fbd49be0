// The method entries of the core runtime's asynchronous operations and instance tables: the run
// of subsystem 43's block that the async-and-instances group takes (online_methods.h), numbered
// here once for all of its classes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/core_runtime/async/async_records.h"
#include "online/foundation/objects/objects_methods.h"
#include "online/online_methods.h"

namespace tavo::online::core_runtime {

inline constexpr vdk::own::Block kAsyncMethods = MethodRun(43, MethodGroup::kAsyncAndInstances);

// The operation base's slots 3, 5, 6, 8 and 9.
inline constexpr vdk::guest::Entry<kAsyncMethods.Address(0), uint32_t(uint32_t op)>
    kAsyncOperationStepEntry;
inline constexpr vdk::guest::Entry<kAsyncMethods.Address(1), void(uint32_t op)>
    kAsyncOperationPollEntry;
inline constexpr vdk::guest::Entry<kAsyncMethods.Address(2), void(uint32_t op, uint32_t argument)>
    kAsyncOperationBeforeStepEntry;
inline constexpr vdk::guest::Entry<kAsyncMethods.Address(3), void(uint32_t op)>
    kAsyncOperationEndStepEntry;
inline constexpr vdk::guest::Entry<kAsyncMethods.Address(4), uint32_t(uint32_t op)>
    kAsyncOperationIsDueEntry;

// The derived operations' steps.
inline constexpr vdk::guest::Entry<kAsyncMethods.Address(5), uint32_t(uint32_t op)>
    kPeriodicOperationStepEntry;
inline constexpr vdk::guest::Entry<kAsyncMethods.Address(6), uint32_t(uint32_t op)>
    kBoundCallOperationStepEntry;

// An operation class's slots 0 to 9: the reference-counted base's deleting destructor, add-ref
// and release, the step, the base's poll, before-step, end-step and due test. A derived class
// gives its own step or deleting destructor.
constexpr std::array<uint32_t, kAsyncSlotCount> AsyncOperationSlots(
    uint32_t step = kAsyncOperationStepEntry.kAddress,
    uint32_t deleting_destructor = foundation::kRefCountedDeletingDestructorEntry.kAddress) {
  return {deleting_destructor,
          foundation::kRefCountedAddRefEntry.kAddress,
          foundation::kRefCountedReleaseEntry.kAddress,
          step,
          0,
          kAsyncOperationPollEntry.kAddress,
          kAsyncOperationBeforeStepEntry.kAddress,
          0,
          kAsyncOperationEndStepEntry.kAddress,
          kAsyncOperationIsDueEntry.kAddress};
}

// The same slots for a derived class that adds one operation of its own in slot `kSlot` (past
// the base's; the slots between hold 0).
template <uint32_t kSlot>
constexpr std::array<uint32_t, kSlot + 1> AsyncOperationSlotsWith(uint32_t step,
                                                                  uint32_t deleting_destructor,
                                                                  uint32_t operation) {
  static_assert(kSlot >= kAsyncSlotCount, "the added slot lies past the base's");
  std::array<uint32_t, kSlot + 1> slots{};
  const auto base = AsyncOperationSlots(step, deleting_destructor);
  for (size_t i = 0; i < base.size(); ++i) slots[i] = base[i];
  slots[kSlot] = operation;
  return slots;
}

}  // namespace tavo::online::core_runtime
