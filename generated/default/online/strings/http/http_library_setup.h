// libcurl's set-up for the framework: its memory on the framework allocator (category 10,
// core_runtime/allocation/library_memory.h), its global initialisation made once, and the one
// process-wide share handle through which every transfer reuses host-name answers, made by the
// first transport that opens and taken down when the last one closes. Opens and closes are
// serialised by HttpSetupLock, a framework lock of its own.
//
// A transport is core_runtime::HttpTransferGroupRecord: this layer sets and clears its multi
// handle (a handle of the handle table).
#pragma once

#include <cstdint>

#include "online/core_runtime/allocation/library_memory.h"
#include "online/strings/http/http_share_locks.h"

namespace tavo::online::strings {

// libcurl's memory functions in the framework's form, built once (library_memory.h).
inline constexpr auto HttpLibraryMalloc = &core_runtime::CurlMalloc;
inline constexpr auto HttpLibraryCalloc = &core_runtime::CurlCalloc;
inline constexpr auto HttpLibraryRealloc = &core_runtime::CurlRealloc;
inline constexpr auto HttpLibraryStrdup = &core_runtime::CurlStrdup;
inline constexpr auto HttpLibraryFree = &core_runtime::CurlFree;
// libcurl's global clean-up with its memory given back; made by the HTTP layer's shutdown after
// every handle is closed, and by a framework reset.
inline constexpr auto HttpLibraryExitCleanup = &core_runtime::ReleaseCurlMemoryFunctions;
// The share lock step of a data kind (http_share_locks.h).
inline constexpr auto HttpShareLockControl = &HttpShareLockByKind;

// libcurl's global set-up with the framework's memory, made once: true when libcurl is set up.
// A refused set-up is logged and tried again by the next call.
bool HttpLibraryInitOnce();

// The guest address of HttpSetupLock's lock object, 0 when it could not be had.
uint32_t HttpSetupLock();
// The exit step: the set-up lock's critical section freed (category 8) and its word cleared; a
// second call does nothing.
void ReleaseHttpSetupLock();
// The share handle's state: whether it exists, how many open transports use it, and its handle
// (0 while none). Read without the lock by the request builders of an open transport.
bool HttpShareReady();
int32_t HttpShareUsers();
uint32_t HttpShareHandle();

// Under HttpSetupLock: makes the share handle when there is none (libcurl set up first, then the
// handle with the transport as its user data, the framework's lock functions and the DNS cache
// shared), counts the transport as a user and gives it a new multi handle (0 when libcurl refuses
// one). A share handle libcurl refuses or will not configure is logged and left out: the
// transfers then work without a shared cache, and the next open tries again.
void HttpTransportOpen(uint32_t transport);
// The transport's teardown, under HttpSetupLock: one user fewer, the share handle taken down
// when that was the last (the DNS data unshared first), then the transport's multi handle
// closed (a handle of another kind is left open) and cleared.
void HttpTransportClose(uint32_t transport);

}  // namespace tavo::online::strings
