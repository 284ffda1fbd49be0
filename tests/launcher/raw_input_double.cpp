/*
 * Builds HID input blocks as raw bytes and answers Raw Input queries from memory. The test fills
 * the devices and the input blocks; calls to RegisterDevices append to the registrations, which
 * the test reads back. The constructor hands the object to SetRawInputApi and the destructor
 * passes null there, so two doubles must not overlap in time: the first to go would uninstall the
 * other. Failed queries return -1 cast to UINT, as the system's functions do.
 */
#include "raw_input_double.h"

#include <cstddef>
#include <cstring>

namespace tavo::launcher::test {

std::vector<uint8_t> HidInputBlock(HANDLE device, DWORD report_size, DWORD report_count,
                                   const std::vector<std::vector<uint8_t>>& reports) {
  constexpr size_t reports_at = offsetof(RAWINPUT, data.hid.bRawData);
  // The block ends where the report bytes end, not at sizeof(RAWINPUT): two reports of 3 bytes
  // give reports_at + 6 bytes.
  std::vector<uint8_t> block(reports_at);
  for (const std::vector<uint8_t>& report : reports)
    block.insert(block.end(), report.begin(), report.end());
  RAWINPUTHEADER header = {};
  header.dwType = RIM_TYPEHID;
  // Counts the bytes really in the block, even where report_size times report_count claims another
  // amount.
  header.dwSize = static_cast<DWORD>(block.size());
  header.hDevice = device;
  std::memcpy(block.data(), &header, sizeof(header));
  std::memcpy(block.data() + offsetof(RAWINPUT, data.hid.dwSizeHid), &report_size, sizeof(DWORD));
  std::memcpy(block.data() + offsetof(RAWINPUT, data.hid.dwCount), &report_count, sizeof(DWORD));
  return block;
}

RID_DEVICE_INFO HidDeviceInfo(DWORD vendor, DWORD product, USHORT usage, USHORT page) {
  RID_DEVICE_INFO info = {};
  info.cbSize = sizeof(info);
  info.dwType = RIM_TYPEHID;
  info.hid.dwVendorId = vendor;
  info.hid.dwProductId = product;
  info.hid.usUsagePage = page;
  info.hid.usUsage = usage;
  return info;
}

RawInputDouble::RawInputDouble() {
  SetRawInputApi(this);
}

RawInputDouble::~RawInputDouble() {
  SetRawInputApi(nullptr);
}

void RawInputDouble::AddDevice(HANDLE device, const RID_DEVICE_INFO& info) {
  devices_.emplace_back(device, info);
}

void RawInputDouble::SetInput(HRAWINPUT input, std::vector<uint8_t> block, UINT claimed_size) {
  inputs_[input] = {std::move(block), claimed_size};
}

UINT RawInputDouble::GetDeviceList(RAWINPUTDEVICELIST* list, UINT* count) {
  const auto total = static_cast<UINT>(devices_.size());
  if (list == nullptr) {
    *count = total;
    return 0;
  }
  // With two devices and a *count of 1, the caller gets -1 and a *count of 2, enough to retry with
  // a larger array.
  if (*count < total) {
    *count = total;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<UINT>(-1);
  }
  for (UINT i = 0; i < total; ++i)
    list[i] = {devices_[i].first, RIM_TYPEHID};
  return total;
}

UINT RawInputDouble::GetDeviceInfo(HANDLE device, RID_DEVICE_INFO* info, UINT* size) {
  for (const auto& [handle, description] : devices_) {
    if (handle != device) continue;
    if (*size < sizeof(RID_DEVICE_INFO)) return static_cast<UINT>(-1);
    *info = description;
    return sizeof(RID_DEVICE_INFO);
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return static_cast<UINT>(-1);
}

UINT RawInputDouble::GetInputData(HRAWINPUT input, void* data, UINT* size) {
  const auto found = inputs_.find(input);
  if (found == inputs_.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<UINT>(-1);
  }
  const Input& stored = found->second;
  const auto actual = static_cast<UINT>(stored.block.size());
  if (data == nullptr) {
    *size = stored.claimedSize != 0 ? stored.claimedSize : actual;
    return 0;
  }
  // Compared with the block's real size, never with claimedSize. A claim below it therefore makes
  // a caller that trusts the query fail here, while a larger claim succeeds and returns the
  // smaller real size.
  if (*size < actual) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<UINT>(-1);
  }
  std::memcpy(data, stored.block.data(), actual);
  return actual;
}

BOOL RawInputDouble::RegisterDevices(const RAWINPUTDEVICE* devices, UINT count) {
  for (UINT i = 0; i < count; ++i) {
    registrations_.push_back(
        {devices[i].usUsagePage, devices[i].usUsage, devices[i].dwFlags, devices[i].hwndTarget});
  }
  return TRUE;
}

}  // namespace tavo::launcher::test
