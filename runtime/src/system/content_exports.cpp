// The exports of storage devices, content enumeration and mounts.
#include <algorithm>
#include <memory>
#include <string>

#include <vdk/guest/adapter.h>
#include <vdk/guest/held.h>
#include <vdk/guest/strings.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/enumerator.h>
#include <vdkruntime/system/notifications.h>
#include <vdkruntime/system/users.h>

#include "content_store.h"
#include "system_families.h"

namespace vdk::system {

namespace {

// Serves the guest's calls on storage: choosing and querying the one save device, listing saved
// games, and opening and closing them under a root name. Arguments are checked here and the folder
// work goes to the content store, whose stage codes are turned into Win32 error codes. Opening
// mounts a content and closing commits or discards what was written, so a save is only in place
// once its close succeeds. The work itself is done during the call; an overlapped block delays the
// report of the result, not its effects.
constexpr uint32_t kErrorSuccess = 0;
constexpr uint32_t kErrorFileNotFound = 2;
constexpr uint32_t kErrorInvalidParameter = 87;
constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kErrorDeviceNotConnected = 1167;
constexpr uint32_t kErrorCancelled = 1223;
constexpr uint32_t kErrorNoSuchUser = 0x525;
// Accepted by the device selector in place of a local user slot.
constexpr uint32_t kAnyUserIndex = 0xFF;
constexpr uint32_t kErrorFunctionFailed = 1627;
constexpr uint32_t kDeviceTypeHardDisk = 1;
// Callers read one character more than this, so that a name too long shows up as such instead of
// being cut to one that fits.
constexpr uint32_t kMaxRootNameLength = 64;
// The largest batch whose size in bytes still fits 32 bits; the enumerator's buffer size is
// computed by a 32-bit multiplication that would wrap above it.
constexpr uint32_t kMaxItemsPerBatch = 0xFFFFFFFFu / sizeof(XContentData);

// The result a request gives: with an overlapped block, through the block at the next frame
// boundary (997 now); without one, at once.
uint32_t Finish(GuestPtr<files::XOverlapped> overlapped, uint32_t result) {
  if (overlapped.address() == 0) return result;
  // The result is captured by value because the callback runs after this call has returned. A
  // block with an event is completed inside this call instead, so its waiter is not held until a
  // boundary.
  CompleteAtNextFrame(overlapped, [result] { return Completion{result, 0}; });
  // Returned even when the block is already complete: the caller takes the outcome from the block,
  // not from this value.
  return kErrorIoPending;
}

// The saved-game contents as content records, handed out a batch at a time.
class ContentEnumerator final : public Enumerator {
 public:
  // The list is a snapshot: contents created or committed after the enumerator was made do not
  // appear in it.
  ContentEnumerator(std::vector<ListedContent> items, uint32_t per_batch)
      : items_(std::move(items)), per_batch_(per_batch) {}
  uint32_t item_size() const override { return sizeof(XContentData); }
  // Writes as many records as the buffer, the batch limit and the remaining items allow, and
  // returns that count. Ten items with a batch of 4 and a large enough buffer give 4, 4, 2 and
  // then 0. A buffer smaller than one record also gives 0, without moving on.
  uint32_t Next(uint32_t buffer, uint32_t buffer_size) override {
    const size_t fit = std::min<size_t>(buffer_size / sizeof(XContentData), per_batch_);
    // The position never passes the end of the list, so this unsigned subtraction cannot wrap.
    const size_t count = std::min(fit, items_.size() - next_);
    for (size_t i = 0; i < count; ++i) {
      const ListedContent& item = items_[next_ + i];
      const uint32_t at = buffer + static_cast<uint32_t>(i * sizeof(XContentData));
      // Clears the whole record first: the display name is copied below without a terminator and
      // relies on these zeros for it, and no old guest bytes stay in the unused parts.
      for (uint32_t b = 0; b < sizeof(XContentData); ++b) *guest::HostOf(at + b) = 0;
      GuestPtr<XContentData> record{at};
      record->device_id = kSaveDeviceId;
      record->content_type = kContentTypeSavedGame;
      // Keeps the last unit free for the terminating zero; a longer name is cut.
      const size_t units = std::min<size_t>(item.display_name.size(), kContentDisplayNameUnits - 1);
      for (size_t u = 0; u < units; ++u) record->display_name[u] = item.display_name[u];
      guest::WriteString(at + offsetof(XContentData, file_name), item.file_name,
                         kContentFileNameBytes);
    }
    next_ += count;
    return static_cast<uint32_t>(count);
  }

 private:
  std::vector<ListedContent> items_;
  // Index of the first item not yet handed out; it only moves forward.
  size_t next_ = 0;
  uint32_t per_batch_;
};

// The content record's names, checked: the file name 1 to 41 characters a folder may have, the
// display name at most 127 units.
bool ReadContentNames(GuestPtr<XContentData> content, std::string& file_name,
                      std::u16string& display_name) {
  if (content.address() == 0) return false;
  const uint32_t at = content.address();
  // The output strings may already be changed when a later check returns false, so callers use
  // them only on true.
  file_name = guest::ReadString(at + offsetof(XContentData, file_name), kContentFileNameBytes);
  // A name as long as its field has no terminator and is refused. The character check also matters
  // because the name becomes a folder name: it keeps out separators, "." and "..".
  if (file_name.size() >= kContentFileNameBytes || !IsContentFileName(file_name)) return false;
  const uint32_t display = at + offsetof(XContentData, display_name);
  if (guest::WideStringLength(display, kContentDisplayNameUnits) >= kContentDisplayNameUnits) {
    return false;
  }
  display_name = guest::ReadWideString(display, kContentDisplayNameUnits);
  return true;
}

// The common part of both create exports. The order of the checks decides which error a call with
// several faults gets, and nothing is mounted before all of them pass.
uint32_t CreateContent(uint32_t root_name, GuestPtr<XContentData> content, uint32_t flags,
                       GuestPtr<be_u32> disposition, GuestPtr<files::XOverlapped> overlapped) {
  if (root_name == 0) return Finish(overlapped, kErrorInvalidParameter);
  const std::string root = guest::ReadString(root_name, kMaxRootNameLength + 1);
  if (root.empty() || root.size() > kMaxRootNameLength) {
    return Finish(overlapped, kErrorInvalidParameter);
  }
  std::string file_name;
  std::u16string display_name;
  if (!ReadContentNames(content, file_name, display_name)) {
    return Finish(overlapped, kErrorInvalidParameter);
  }
  const uint32_t device = content->device_id;
  // The folder is also empty while the device is removed or the content folder cannot be used, so
  // these cases give the same error as an unknown device.
  if (device != kSaveDeviceId || SavedGameFolder().empty()) {
    return Finish(overlapped, kErrorDeviceNotConnected);
  }
  if (content->content_type != kContentTypeSavedGame) {
    return Finish(overlapped, kErrorInvalidParameter);
  }
  // Read before the open, since the disposition reports the state the call found. The lookup runs
  // the start-up recovery if it is still due, so a save left aside by a half-done commit can count
  // as existing.
  const bool exists = SavedGameExists(file_name);
  bool copy_previous = exists;
  switch (flags) {
    case kContentCreateNew:
      if (exists) return Finish(overlapped, kErrorAlreadyExists);
      break;
    case kContentCreateAlways:
    case kContentOpenAlways: break;
    case kContentOpenExisting:
      if (!exists) return Finish(overlapped, kErrorFileNotFound);
      break;
    case kContentTruncateExisting:
      if (!exists) return Finish(overlapped, kErrorFileNotFound);
      // The stage starts empty, but the committed folder stays until the close swaps the stage in;
      // if a write fails, the old save is kept.
      copy_previous = false;
      break;
    default: return Finish(overlapped, kErrorInvalidParameter);
  }
  // An existing content opened as it is reads its committed folder: nothing is copied or
  // rewritten (a load on a full disk works, and leaves the save untouched); the first open that
  // may write stages it.
  const bool as_committed =
      exists && (flags == kContentOpenExisting || flags == kContentOpenAlways);
  const uint32_t staged =
      as_committed ? OpenCommitted(root, file_name, std::move(display_name))
                   : OpenStage(root, file_name, std::move(display_name), copy_previous);
  switch (staged) {
    case kStageOk: break;
    // Either the root name is already mounted or this content is already open under another root.
    case kStageBusy: return Finish(overlapped, kErrorAlreadyExists);
    case kStageNoDevice: return Finish(overlapped, kErrorDeviceNotConnected);
    case kStageBadRoot: return Finish(overlapped, kErrorInvalidParameter);
    default: return Finish(overlapped, kErrorFunctionFailed);
  }
  // 1 means the content existed and 2 that it is new. Written only after a successful open, and at
  // once, before an overlapped block completes.
  if (disposition.address() != 0) *disposition = exists ? 1u : 2u;
  return Finish(overlapped, kErrorSuccess);
}

// Whether device 1 can be reached now; listeners hear of it going or coming back
// (notification 11) when the game looks.
bool DevicePresentNow() {
  // Presence means that space information could be had, not that there is room: a full device is
  // still present.
  const bool present = DeviceSpaceNow().has_value();
  ReportStorageDevicePresent(present);
  return present;
}

}  // namespace

uint32_t XamShowDeviceSelectorUI(uint32_t user_index, uint32_t /*content_type*/,
                                 uint32_t /*content_flags*/, uint64_t /*bytes_requested*/,
                                 GuestPtr<be_u32> device_id, GuestPtr<files::XOverlapped> overlapped) {
  // These errors are returned directly, since the block itself may be what cannot be used.
  if ((user_index >= kLocalUserSlots && user_index != kAnyUserIndex) ||
      !guest::Holds<be_u32>(device_id.address()) ||
      (overlapped.address() != 0 && !UsableOverlapped(overlapped.address()))) {
    return kErrorInvalidParameter;
  }
  // One device, so there is nothing to show: it is chosen at once, or none is while it is gone.
  const bool present = DevicePresentNow();
  *device_id = present ? kSaveDeviceId : 0u;
  const uint32_t result = present ? kErrorSuccess : kErrorCancelled;
  if (overlapped.address() == 0) return result;
  // Completed before the call returns, without waiting for a frame boundary, and the block's event
  // is set if it has one.
  CompleteOverlappedNow(overlapped, Completion{result, 0});
  return kErrorIoPending;
}

uint32_t XamContentGetDeviceState(uint32_t device_id, GuestPtr<files::XOverlapped> overlapped) {
  // Looked up before the id is compared, so listeners are told of a change even when the call
  // names another device.
  const bool present = DevicePresentNow();
  return Finish(overlapped,
                device_id == kSaveDeviceId && present ? kErrorSuccess : kErrorDeviceNotConnected);
}

uint32_t XamContentGetCreator(uint32_t user_index, GuestPtr<XContentData> content,
                              GuestPtr<be_u32> is_creator, GuestPtr<be_u64> creator_xuid,
                              GuestPtr<files::XOverlapped> overlapped) {
  std::string file_name;
  std::u16string display_name;
  // The order matters: the record must be known to be held in guest memory before its names and
  // type are read.
  if (user_index >= kLocalUserSlots || !guest::Holds<XContentData>(content.address()) ||
      (is_creator.address() != 0 && !guest::Holds<be_u32>(is_creator.address())) ||
      (creator_xuid.address() != 0 && !guest::Holds<be_u64>(creator_xuid.address())) ||
      !ReadContentNames(content, file_name, display_name) ||
      content->content_type != kContentTypeSavedGame) {
    return Finish(overlapped, kErrorInvalidParameter);
  }
  if (content->device_id != kSaveDeviceId || SavedGameFolder().empty()) {
    return Finish(overlapped, kErrorDeviceNotConnected);
  }
  if (!SavedGameExists(file_name)) return Finish(overlapped, kErrorFileNotFound);
  // Every content on the device was made by the one local profile.
  const bool created = LocalProfileUserIndex() == user_index;
  if (is_creator.address() != 0) *is_creator = created ? 1u : 0u;
  // The local profile's id is given even when the user asked about is not the creator.
  if (creator_xuid.address() != 0) *creator_xuid = LocalProfileXuid();
  return Finish(overlapped, kErrorSuccess);
}

uint32_t XamContentGetDeviceData(uint32_t device_id, GuestPtr<XDeviceData> device_data) {
  if (device_id != kSaveDeviceId || device_data.address() == 0) return kErrorDeviceNotConnected;
  // One reading serves both the presence report and the sizes, so the two cannot disagree.
  const std::optional<DeviceSpace> space = DeviceSpaceNow();
  ReportStorageDevicePresent(space.has_value());
  if (!space) return kErrorDeviceNotConnected;
  device_data->device_id = kSaveDeviceId;
  device_data->device_type = kDeviceTypeHardDisk;
  device_data->total_bytes = space->total_bytes;
  device_data->free_bytes = space->free_bytes;
  guest::WriteWideString(device_data.address() + offsetof(XDeviceData, friendly_name),
                         u"Hard Drive", 28);
  return kErrorSuccess;
}

uint32_t XamContentCreateEnumerator(uint32_t /*user_index*/, uint32_t device_id,
                                    uint32_t content_type, uint32_t /*flags*/,
                                    uint32_t items_per_batch, GuestPtr<be_u32> buffer_size,
                                    GuestPtr<be_u32> handle) {
  if (handle.address() == 0 || items_per_batch == 0 || items_per_batch > kMaxItemsPerBatch) {
    return kErrorInvalidParameter;
  }
  // Device 0 is accepted as well and lists the same contents as the save device.
  if (device_id != 0 && device_id != kSaveDeviceId) return kErrorDeviceNotConnected;
  std::vector<ListedContent> items;
  // Other content types still get a valid enumerator, one that is empty. So does a removed device,
  // whose listing is empty.
  if (content_type == kContentTypeSavedGame) items = ListSavedGames();
  const uint32_t id = kernel::HandleTable::Get().Insert(
      std::make_shared<ContentEnumerator>(std::move(items), items_per_batch));
  // The outputs are written only once a handle exists.
  if (id == 0) return kErrorFunctionFailed;
  if (buffer_size.address() != 0) {
    *buffer_size = items_per_batch * static_cast<uint32_t>(sizeof(XContentData));
  }
  *handle = id;
  return kErrorSuccess;
}

uint32_t XamContentCreate(uint32_t /*user_index*/, uint32_t root_name,
                          GuestPtr<XContentData> content, uint32_t flags,
                          GuestPtr<be_u32> disposition, GuestPtr<be_u32> license_mask,
                          GuestPtr<files::XOverlapped> overlapped) {
  // Cleared before any check, so it is 0 even when the create fails.
  if (license_mask.address() != 0) *license_mask = 0;
  return CreateContent(root_name, content, flags, disposition, overlapped);
}

// Behaves exactly as XamContentCreate: the cache and content sizes are ignored, and no space is
// reserved.
uint32_t XamContentCreateEx(uint32_t /*user_index*/, uint32_t root_name,
                            GuestPtr<XContentData> content, uint32_t flags,
                            GuestPtr<be_u32> disposition, GuestPtr<be_u32> license_mask,
                            uint32_t /*file_cache_size*/, uint64_t /*content_size*/,
                            GuestPtr<files::XOverlapped> overlapped) {
  if (license_mask.address() != 0) *license_mask = 0;
  return CreateContent(root_name, content, flags, disposition, overlapped);
}

uint32_t XamContentClose(uint32_t root_name, GuestPtr<files::XOverlapped> overlapped) {
  if (root_name == 0) return Finish(overlapped, kErrorInvalidParameter);
  const std::string root = guest::ReadString(root_name, kMaxRootNameLength + 1);
  // The commit happens here, during the call. The mount is gone even when the commit fails, so
  // closing the same root again gives file not found rather than a second try.
  switch (CloseStage(root)) {
    case kStageOk: return Finish(overlapped, kErrorSuccess);
    case kStageNotMounted: return Finish(overlapped, kErrorFileNotFound);
    default: return Finish(overlapped, kErrorFunctionFailed);
  }
}

}  // namespace vdk::system

// Each export defined here is also listed in ContentExports below; a new one needs both entries.
VDK_DEFINE_EXPORT(XamContentGetDeviceData, vdk::system::XamContentGetDeviceData)
VDK_DEFINE_EXPORT(XamContentCreateEnumerator, vdk::system::XamContentCreateEnumerator)
VDK_DEFINE_EXPORT(XamContentCreate, vdk::system::XamContentCreate)
VDK_DEFINE_EXPORT(XamContentCreateEx, vdk::system::XamContentCreateEx)
VDK_DEFINE_EXPORT(XamContentClose, vdk::system::XamContentClose)
VDK_DEFINE_EXPORT(XamShowDeviceSelectorUI, vdk::system::XamShowDeviceSelectorUI)
VDK_DEFINE_EXPORT(XamContentGetDeviceState, vdk::system::XamContentGetDeviceState)
VDK_DEFINE_EXPORT(XamContentGetCreator, vdk::system::XamContentGetCreator)

namespace vdk::system {

// Builds a new table at each call from the exports defined above.
std::vector<kernel::Export> ContentExports() {
  return {
      VDK_EXPORT_ENTRY(XamContentGetDeviceData),
      VDK_EXPORT_ENTRY(XamContentCreateEnumerator),
      VDK_EXPORT_ENTRY(XamContentCreate),
      VDK_EXPORT_ENTRY(XamContentCreateEx),
      VDK_EXPORT_ENTRY(XamContentClose),
      VDK_EXPORT_ENTRY(XamShowDeviceSelectorUI),
      VDK_EXPORT_ENTRY(XamContentGetDeviceState),
      VDK_EXPORT_ENTRY(XamContentGetCreator),
  };
}

}  // namespace vdk::system
