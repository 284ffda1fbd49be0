// The method entries of the strings subsystem's cipher and lifecycle operations: the run of its
// block that the cipher-and-state-machines group takes (online_methods.h).
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::strings {

inline constexpr vdk::own::Block kMachineMethods =
    MethodRun(44, MethodGroup::kCipherAndStateMachines);

// The keyed cipher's in-place transform of a buffer (its slots 1 and 3) and its key set-up
// (slot 6).
inline constexpr vdk::guest::Entry<kMachineMethods.Address(0),
                                   uint32_t(uint32_t cipher, uint32_t buffer)>
    kKeyedCipherTransformBufferEntry;
inline constexpr vdk::guest::Entry<kMachineMethods.Address(1), void(uint32_t cipher)>
    kKeyedCipherKeySetupEntry;

// Composite lifecycle objects: the update step (slot 17) and the two polling tests.
inline constexpr vdk::guest::Entry<kMachineMethods.Address(2), void(uint32_t composite)>
    kLifecycleCompositeUpdateEntry;
inline constexpr vdk::guest::Entry<kMachineMethods.Address(3), bool(uint32_t composite)>
    kLifecycleUpdateAndCheckRunningEntry;
inline constexpr vdk::guest::Entry<kMachineMethods.Address(4), bool(uint32_t composite)>
    kLifecycleUpdateAndCheckStoppedEntry;

}  // namespace tavo::online::strings
