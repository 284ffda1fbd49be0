// The Raw Input calls of the controller code, behind one interface: the device list, a device's
// HID description, the data of a WM_INPUT message and the registration for controller input. The
// program uses the system's; a test installs a stand-in so that reports of controllers that do not
// exist under test reach the same WM_INPUT path.
#pragma once

#include <windows.h>

namespace tavo::launcher {

class RawInputApi {
 public:
  virtual ~RawInputApi() = default;
  // GetRawInputDeviceList with entries of sizeof(RAWINPUTDEVICELIST).
  virtual UINT GetDeviceList(RAWINPUTDEVICELIST* list, UINT* count) = 0;
  // GetRawInputDeviceInfoW with RIDI_DEVICEINFO.
  virtual UINT GetDeviceInfo(HANDLE device, RID_DEVICE_INFO* info, UINT* size) = 0;
  // GetRawInputData with RID_INPUT and a header of sizeof(RAWINPUTHEADER).
  virtual UINT GetInputData(HRAWINPUT input, void* data, UINT* size) = 0;
  // RegisterRawInputDevices with entries of sizeof(RAWINPUTDEVICE).
  virtual BOOL RegisterDevices(const RAWINPUTDEVICE* devices, UINT count) = 0;
};

// The interface in force: the system's unless a test installed another.
RawInputApi& ActiveRawInput();
// Installs `api` (not owned; it must outlive its use); null puts the system's back.
void SetRawInputApi(RawInputApi* api);

}  // namespace tavo::launcher
