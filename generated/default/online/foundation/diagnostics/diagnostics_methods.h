// The method entries of the foundation's diagnostics: the run of the foundation's block that the
// diagnostics group takes (online_methods.h), numbered here once for all of its classes.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

#include "online/online_methods.h"

namespace tavo::online::foundation {

inline constexpr vdk::own::Block kDiagnosticsMethods = MethodRun(42, MethodGroup::kDiagnostics);

// Log sinks: slot 0 (sink, flags) -> sink, slot 1 write (sink, message).
using LogSinkDestructorSignature = uint32_t(uint32_t sink, uint32_t flags);
using LogSinkWriteSignature = void(uint32_t sink, uint32_t message);

// The base's, the stream sink's and the debugger sink's deleting destructor (one routine: none
// of them owns anything).
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(0), LogSinkDestructorSignature>
    kLogSinkDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(1), LogSinkWriteSignature>
    kStreamLogSinkWriteEntry;
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(2), LogSinkDestructorSignature>
    kFileLogSinkDeletingDestructorEntry;
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(3), LogSinkWriteSignature>
    kFileLogSinkWriteEntry;
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(4), LogSinkWriteSignature>
    kDebugLogSinkWriteEntry;
// The logger's deleting destructor.
inline constexpr vdk::guest::Entry<kDiagnosticsMethods.Address(5),
                                   uint32_t(uint32_t logger, uint32_t flags)>
    kLoggerDeletingDestructorEntry;

}  // namespace tavo::online::foundation
