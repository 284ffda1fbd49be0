// Storage devices and saved-game content: the device's data, the content listing, and mounting a
// content (writes staged and committed atomically).
//
// One storage device (id 1) serves the user data folder. Each saved-game content is a folder
// under <user data>/content/saves/ named by the content's file name; its display name sits beside
// it. A content opened with XamContentCreate(Ex) is mounted by its root name on a staging copy of
// that folder; XamContentClose commits the copy (files and folder synced, folders swapped by
// rename) only when every write and flush under the root succeeded, and discards it otherwise.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

namespace vdk::system {

inline constexpr uint32_t kSaveDeviceId = 1;
inline constexpr uint32_t kContentTypeSavedGame = 1;
inline constexpr uint32_t kContentDisplayNameUnits = 128;
inline constexpr uint32_t kContentFileNameBytes = 42;  // at most 41 characters and the zero

// Content creation flags.
inline constexpr uint32_t kContentCreateNew = 1;
inline constexpr uint32_t kContentCreateAlways = 2;
inline constexpr uint32_t kContentOpenExisting = 3;
inline constexpr uint32_t kContentOpenAlways = 4;
inline constexpr uint32_t kContentTruncateExisting = 5;

// The console's content record (308 bytes).
struct XContentData {
  be_u32 device_id;                                // +0
  be_u32 content_type;                             // +4
  be_u16 display_name[kContentDisplayNameUnits];   // +8 UTF-16, zero-terminated
  char file_name[kContentFileNameBytes];           // +264 zero-terminated
  Pad<2> padding;                                  // +306
};
VDK_RECORD_SIZE(XContentData, 308);
VDK_RECORD_OFFSET(XContentData, file_name, 264);

// The console's device record (80 bytes).
struct XDeviceData {
  be_u32 device_id;          // +0
  be_u32 device_type;        // +4 1: hard disk
  be_u64 total_bytes;        // +8
  be_u64 free_bytes;         // +16
  be_u16 friendly_name[28];  // +24 UTF-16, zero-terminated
};
VDK_RECORD_SIZE(XDeviceData, 80);
VDK_RECORD_OFFSET(XDeviceData, free_bytes, 16);

// Fills the device record: 0, or 1167 (device not connected) for another id or without a user
// data folder. Total and free bytes come from the host file system (or the space set below).
uint32_t XamContentGetDeviceData(uint32_t device_id, GuestPtr<XDeviceData> device_data);

// An enumeration of the saved-game contents on the device as content records (type 1 only; other
// types and devices list nothing). 0 with the handle and the buffer size for items_per_batch
// records; 87 for items_per_batch 0 or a null handle cell.
uint32_t XamContentCreateEnumerator(uint32_t user_index, uint32_t device_id, uint32_t content_type,
                                    uint32_t flags, uint32_t items_per_batch,
                                    GuestPtr<be_u32> buffer_size, GuestPtr<be_u32> handle);

// Mounts the content (its file name in the record) as "<root name>:" on a staging copy. Flags 1
// create new (183 when it exists), 2 create always, 3 open existing (2 when missing), 4 open
// always, 5 truncate existing (2 when missing; the copy starts empty). 87 for a bad record, a
// file name over 41 characters or with characters a folder name refuses, a display name over 127
// units; 1167 for an unknown device; 183 (already exists) when the root name is mounted. The
// disposition cell (when given) receives 1 opened or 2 created. With an overlapped block the
// result also arrives through it at the next frame boundary (997 now).
uint32_t XamContentCreate(uint32_t user_index, uint32_t root_name, GuestPtr<XContentData> content,
                          uint32_t flags, GuestPtr<be_u32> disposition,
                          GuestPtr<be_u32> license_mask, GuestPtr<files::XOverlapped> overlapped);
uint32_t XamContentCreateEx(uint32_t user_index, uint32_t root_name,
                            GuestPtr<XContentData> content, uint32_t flags,
                            GuestPtr<be_u32> disposition, GuestPtr<be_u32> license_mask,
                            uint32_t file_cache_size, uint64_t content_size,
                            GuestPtr<files::XOverlapped> overlapped);
// Unmounts the root and commits or discards its staging copy. 0 when committed (or nothing was
// staged); 1627 (function failed) when the stage was discarded because a write failed or the
// commit could not finish (the previous content stays); 2 when the root is not mounted.
uint32_t XamContentClose(uint32_t root_name, GuestPtr<files::XOverlapped> overlapped);

// The device selector. There is one device and no screen: *device_id becomes 1, or 0 while the
// device is lost (removed, or no user data folder). With an overlapped block the block is
// completed before the call returns (status 0, or 1223 cancelled with no device) and the call
// answers 997; without one it answers 0 or 1223. 87 for a user index above 3 (255 is taken too),
// a device cell outside guest memory or an unusable block. Content type, flags and the bytes
// requested do not change the choice.
uint32_t XamShowDeviceSelectorUI(uint32_t user_index, uint32_t content_type,
                                 uint32_t content_flags, uint64_t bytes_requested,
                                 GuestPtr<be_u32> device_id, GuestPtr<files::XOverlapped> overlapped);
// 0 while device 1 is usable; 1167 (not connected) while it is lost or for another id. With an
// overlapped block the result arrives through it at the next frame boundary (997 now).
uint32_t XamContentGetDeviceState(uint32_t device_id, GuestPtr<files::XOverlapped> overlapped);
// Who made the content: every content on the device is the local profile's. 0 with *is_creator
// 1 when the profile is signed in at user_index (0 otherwise) and *creator_xuid the profile's id
// (both cells optional); 87 for a bad record, a user index above 3 or a cell outside guest
// memory; 1167 while the device is lost; 2 when no such content exists. With an overlapped block
// the result arrives through it at the next frame boundary (997 now).
uint32_t XamContentGetCreator(uint32_t user_index, GuestPtr<XContentData> content,
                              GuestPtr<be_u32> is_creator, GuestPtr<be_u64> creator_xuid,
                              GuestPtr<files::XOverlapped> overlapped);

// ---------------------------------------------------------------------------------------------
// Host side.

// Where the contents live: <user data>/content/saves (empty without a user data folder).
std::filesystem::path SavedGameFolder();

// Start-up recovery: a swap left half done (the previous folder moved aside and the new one not
// yet in place) is rolled back, a finished one loses its leftover, and stray stages are removed.
// Runs at the first content call of a run as well; safe to call again.
void RecoverContentFolders();

// The file layer's hook, called for every write and flush on a drive: true when the drive is a
// staged content and an injected failure applies (the operation then fails as a full disk).
bool ContentWriteRefused(std::string_view drive, bool flush);
// The file layer's hook before an open that may write or create under a guest path: a content
// opened without a stage (an existing one opened to read) gets its stage now, a copy of its
// committed files, and its drive moves onto it. kStatusSuccess when there is nothing to do or
// the stage is ready; kStatusDiskFull when the copy fails (the content stays as committed).
uint32_t PrepareContentWrite(std::string_view guest_path);
// The file layer's hook after a write or flush on a drive failed (or wrote short): a staged
// content of that name will not commit.
void MarkContentWriteFailed(std::string_view drive);

// Test hooks.
// Replaces the host's total and free bytes of the device (nullopt: the host file system's).
struct DeviceSpace {
  uint64_t total_bytes = 0;
  uint64_t free_bytes = 0;
};
void SetDeviceSpaceForTesting(std::optional<DeviceSpace> space);
// Which content operation an injected failure hits.
enum class ContentStep : uint8_t {
  kFileWrite,       // a guest write under a staged root
  kFileFlush,       // a guest flush under a staged root
  kStageCopy,       // copying the previous content into the stage
  kStageSync,       // syncing the stage's files and folder before the swap
  kSwapAside,       // moving the previous folder aside
  kSwapIn,          // moving the stage into place
  kCrashAfterAside, // stop the commit after the previous folder moved aside (a crash)
  kStageCreate,     // making the stage's folder
  kAsideRemove,     // removing the previous folder once the stage is in place
  kCrashAfterSwapIn // stop the commit after the stage moved in, the previous folder still aside
};
// Called before each step with its running number per step kind (from 0); true makes it fail.
// Null clears it.
void SetContentFailureForTesting(std::function<bool(ContentStep step, uint32_t index)> fail);
// Removes the storage device (true) or puts it back (false), as a player pulling it out; a change
// of the device's presence posts notification 11.
void SetStorageDeviceRemovedForTesting(bool removed);
// Waits until no content is mounted (every save closed and committed or discarded), at most the
// milliseconds; true when none is.
bool WaitUntilNoContentMounted(uint32_t milliseconds);
// Forgets the mounts and the recovery done of this run (the folders stay) and puts a removed
// device back: a restart.
void ResetContentForTesting();
// Roots mounted now (for tests and diagnostics).
std::vector<std::string> MountedContentRoots();

}  // namespace vdk::system
