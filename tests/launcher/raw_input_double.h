// A stand-in for the Raw Input calls of the controller code (input/raw_input_api.h): the devices
// it lists, the WM_INPUT blocks it hands out by handle, and the registrations it receives. It is
// installed for its lifetime. Its answers follow the system's rules for sizes: a size query gives
// the block's size, a buffer smaller than that fails.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <windows.h>

#include "input/raw_input_api.h"

namespace tavo::launcher::test {

// A RAWINPUT block of HID input from `device`: the header, dwSizeHid and dwCount as given (they
// need not match the reports), then the reports' bytes.
std::vector<uint8_t> HidInputBlock(HANDLE device, DWORD report_size, DWORD report_count,
                                   const std::vector<std::vector<uint8_t>>& reports);

// A device description: a HID device with the given ids on the generic-desktop page.
RID_DEVICE_INFO HidDeviceInfo(DWORD vendor, DWORD product, USHORT usage = 5, USHORT page = 1);

class RawInputDouble final : public RawInputApi {
 public:
  RawInputDouble();
  ~RawInputDouble() override;
  RawInputDouble(const RawInputDouble&) = delete;
  RawInputDouble& operator=(const RawInputDouble&) = delete;

  void AddDevice(HANDLE device, const RID_DEVICE_INFO& info);
  void RemoveDevices() { devices_.clear(); }
  // The block GetInputData gives for `input`; `claimed_size`, when not 0, is the size the query
  // reports instead of the block's own.
  void SetInput(HRAWINPUT input, std::vector<uint8_t> block, UINT claimed_size = 0);

  struct Registration {
    USHORT usagePage;
    USHORT usage;
    DWORD flags;
    HWND target;
  };
  const std::vector<Registration>& registrations() const { return registrations_; }

  UINT GetDeviceList(RAWINPUTDEVICELIST* list, UINT* count) override;
  UINT GetDeviceInfo(HANDLE device, RID_DEVICE_INFO* info, UINT* size) override;
  UINT GetInputData(HRAWINPUT input, void* data, UINT* size) override;
  BOOL RegisterDevices(const RAWINPUTDEVICE* devices, UINT count) override;

 private:
  struct Input {
    std::vector<uint8_t> block;
    UINT claimedSize = 0;
  };
  std::vector<std::pair<HANDLE, RID_DEVICE_INFO>> devices_;
  std::map<HRAWINPUT, Input> inputs_;
  std::vector<Registration> registrations_;
};

}  // namespace tavo::launcher::test
