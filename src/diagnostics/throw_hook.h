// Host C++ exceptions in the fault log. The shell replaces the C++ runtime's throw entry
// (__cxa_throw) with one that writes a fault record for the throw, with code 0xE06D7363 and the
// parameters (0x19930520, the thrown object, its type), and then throws as before. The runtime's
// control transfers (guest exceptions reaching their frame, guest longjmps, guest thread exits)
// are thrown the same way but are not exceptions and leave no record.
#pragma once

#include <cstdint>
#include <typeinfo>

#include <vdkruntime/exceptions.h>

namespace tavo::diagnostics {

inline constexpr uint32_t kCxxExceptionCode = 0xE06D7363;
inline constexpr uint64_t kCxxExceptionMagic = 0x19930520;

// From now on every throw in the process writes its record. Finds the C++ runtime's own throw
// first, so that no throw has to look it up.
void EnableThrowRecords();

// The exception of a thrown object of the type that no handler caught: the record of the calling
// thread's last recorded throw when it was of that type, else one without object or address.
vdk::exceptions::HostException UncaughtThrow(const std::type_info& type);

}  // namespace tavo::diagnostics
