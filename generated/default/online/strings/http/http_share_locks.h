// The three HTTP share locks: lock objects in guest memory, made on first use, that libcurl's
// share callbacks take so that the framework's transfers share one DNS cache. Element 1 guards
// libcurl's DNS data (CURL_LOCK_DATA_DNS, kind 3), element 0 every other kind; element 2 is
// reached only by index. Every step is skipped while framework locking is disabled; every lock is
// exclusive whatever access libcurl asks for.
#pragma once

#include <cstdint>

#include <curl/curl.h>

namespace tavo::online::strings {

// The guest address of the three 20-byte lock objects, 0 when they could not be had.
uint32_t HttpShareLocks();

// Enters (enter non-zero) or leaves the lock of libcurl's data kind. The user data is not read.
void HttpShareLockByKind(uint32_t kind, uint32_t user_data, uint32_t enter);
// libcurl's lock and unlock functions in the framework's form: HttpShareLockByKind with 1 / 0.
void HttpShareLock(uint32_t handle, uint32_t kind, uint32_t access, uint32_t user_data);
void HttpShareUnlock(uint32_t handle, uint32_t kind, uint32_t user_data);
// Enters (low byte of `enter` non-zero) or leaves element `index`; an index past the three is
// logged and does nothing. The context is not read.
void HttpShareLockByIndex(uint32_t context, uint32_t index, uint32_t enter);

// The host functions given to libcurl as CURLSHOPT_LOCKFUNC and CURLSHOPT_UNLOCKFUNC. They run on
// the thread that performs the transfer, which must have its guest thread (the framework's
// threads do): on another thread both steps are logged and skipped.
void HttpShareLockCallback(CURL* handle, curl_lock_data kind, curl_lock_access access,
                           void* user_data);
void HttpShareUnlockCallback(CURL* handle, curl_lock_data kind, void* user_data);

}  // namespace tavo::online::strings
