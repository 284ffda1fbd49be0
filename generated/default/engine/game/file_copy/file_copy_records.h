// State of the background file-copy worker and the console-image texts it uses.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

namespace tavo::engine::game {

// The worker's shared words (0x82875A74).
struct FileCopyWorkerWords {
  vdk::be_u32 thread_handle;       // 0 when no worker is recorded
  vdk::be_u32 filter;              // 1: only paths containing the filter text are copied
  vdk::be_u32 source_handle;       // the file being read
  vdk::be_u32 destination_handle;  // the file being written
  vdk::be_u32 stop_request;        // 1: the worker must stop
};
VDK_RECORD_SIZE(FileCopyWorkerWords, 20);
VDK_RECORD_OFFSET(FileCopyWorkerWords, stop_request, 16);
inline constexpr vdk::GuestPtr<FileCopyWorkerWords> kFileCopyWorker{0x82875A74};

inline constexpr vdk::GuestPtr<vdk::be_u32> kFileCopyThreadId{0x82C07EF4};
// The overlapped records of the source and the destination.
inline constexpr vdk::GuestPtr<vdk::files::Overlapped> kCopyReadRecord{0x82C07EE0};
inline constexpr vdk::GuestPtr<vdk::files::Overlapped> kCopyWriteRecord{0x82C07EC0};
// 1 while a destination file is being written, and its path.
inline constexpr vdk::GuestPtr<vdk::be_u32> kPartialFileFlag{0x82C07DA0};
inline constexpr uint32_t kPartialFilePath = 0x82C07DA4;

// Every path the worker builds fits a 256-byte buffer (255 characters and the terminator).
inline constexpr uint32_t kCopyPathBytes = 256;
inline constexpr uint32_t kCopyChunkBytes = 2048;

// A path buffer on the worker's guest stack.
struct CopyPathBuffer {
  char text[kCopyPathBytes];
};
VDK_RECORD_SIZE(CopyPathBuffer, 256);
struct CopyChunkBuffer {
  vdk::be_u8 bytes[kCopyChunkBytes];
};
VDK_RECORD_SIZE(CopyChunkBuffer, 2048);

// Console-image texts: the two data-path markers, the six source folders (the last three copied
// with the filter on), the exclusion and filter texts, the folder separator, the search wildcard
// and the cache volume.
inline constexpr uint32_t kDataPathMarkers[2] = {0x82005224, 0x8200521C};
inline constexpr uint32_t kCopySourceFolders[6] = {0x8200520C, 0x82005200, 0x820051F4,
                                                   0x820051DC, 0x820051C0, 0x820051A8};
inline constexpr uint32_t kCopyExclusionText = 0x82005198;
inline constexpr uint32_t kCopyFilterText = 0x82005190;
inline constexpr uint32_t kCopySearchWildcard = 0x820051A4;
inline constexpr uint32_t kCacheVolume = 0x8200518C;

}  // namespace tavo::engine::game
