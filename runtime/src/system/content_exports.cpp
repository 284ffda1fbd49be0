// The exports of storage devices, content enumeration and mounts.
#include <vdk/guest/adapter.h>
#include <vdkruntime/kernel/exports.h>
#include <vdkruntime/system/content.h>

#include "system_families.h"

namespace vdk::system {

uint32_t XamContentGetDeviceData(uint32_t, GuestPtr<XDeviceData>) { return 1617; }
uint32_t XamContentCreateEnumerator(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                    GuestPtr<be_u32>, GuestPtr<be_u32>) {
  return 87;
}
uint32_t XamContentCreate(uint32_t, uint32_t, GuestPtr<XContentData>, uint32_t, GuestPtr<be_u32>,
                          GuestPtr<be_u32>, GuestPtr<files::XOverlapped>) {
  return 1617;
}
uint32_t XamContentCreateEx(uint32_t, uint32_t, GuestPtr<XContentData>, uint32_t,
                            GuestPtr<be_u32>, GuestPtr<be_u32>, uint32_t, uint64_t,
                            GuestPtr<files::XOverlapped>) {
  return 1617;
}
uint32_t XamContentClose(uint32_t, GuestPtr<files::XOverlapped>) { return 2; }
std::filesystem::path SavedGameFolder() { return {}; }
void RecoverContentFolders() {}
bool ContentWriteRefused(std::string_view) { return false; }
void MarkContentWriteFailed(std::string_view) {}
void SetDeviceSpaceForTesting(std::optional<DeviceSpace>) {}
void SetContentFailureForTesting(std::function<bool(ContentStep, uint32_t)>) {}
void ResetContentForTesting() {}
std::vector<std::string> MountedContentRoots() { return {}; }

}  // namespace vdk::system

VDK_DEFINE_EXPORT(XamContentGetDeviceData, vdk::system::XamContentGetDeviceData)
VDK_DEFINE_EXPORT(XamContentCreateEnumerator, vdk::system::XamContentCreateEnumerator)
VDK_DEFINE_EXPORT(XamContentCreate, vdk::system::XamContentCreate)
VDK_DEFINE_EXPORT(XamContentCreateEx, vdk::system::XamContentCreateEx)
VDK_DEFINE_EXPORT(XamContentClose, vdk::system::XamContentClose)

namespace vdk::system {

std::vector<kernel::Export> ContentExports() {
  return {
      VDK_EXPORT_ENTRY(XamContentGetDeviceData),
      VDK_EXPORT_ENTRY(XamContentCreateEnumerator),
      VDK_EXPORT_ENTRY(XamContentCreate),
      VDK_EXPORT_ENTRY(XamContentCreateEx),
      VDK_EXPORT_ENTRY(XamContentClose),
  };
}

}  // namespace vdk::system
