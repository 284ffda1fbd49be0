// The background file-copy worker: copies six data folders to the utility drive Z on a
// low-priority guest thread, so that each copy stands in for its source on drive D.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::engine::game {

// Request 1 starts the worker (when none is recorded and the data path holds a marker), request
// 2 stops it and closes every handle and deletes a half-written file; other values do nothing.
inline constexpr vdk::guest::Entry<0x820FF190, void(uint32_t request)> kControlFileCopyWorker;
// The worker thread's entry (parameter unused): exit code 0 after the six folders, 1 when stopped.
inline constexpr vdk::guest::Entry<0x820FF0E8, uint32_t(uint32_t parameter)> kFileCopyWorkerMain;
// Copies one folder and one level of its subfolders to drive Z; returns 0.
inline constexpr vdk::guest::Entry<0x820FEBA0, uint32_t(uint32_t source)> kCopyFolderToCache;
// 1 when the source must be copied to the destination (missing or of another size), else 0.
inline constexpr vdk::guest::Entry<0x820FEA58, uint32_t(uint32_t source, uint32_t destination)>
    kFileNeedsCopy;
// Copies the file in 2048-byte overlapped chunks; 1 on success, 0 when it could not be copied.
inline constexpr vdk::guest::Entry<0x820FE650, uint32_t(uint32_t source, uint32_t destination)>
    kCopyFileChunked;
// Nonzero when the directory was created or already exists, else 0.
inline constexpr vdk::guest::Entry<0x820FE600, uint32_t(uint32_t path)> kEnsureDirectory;
// 1 when the free bytes available on the cache volume exceed bytes, else 0 (also when the query
// fails).
inline constexpr vdk::guest::Entry<0x820FE9E8, uint32_t(uint32_t bytes)> kHasFreeCacheSpace;

}  // namespace tavo::engine::game
