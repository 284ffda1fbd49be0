/*
 * Forwards Raw Input calls to Windows through one process-wide pointer, filling in the structure
 * size or command that each call needs, so callers pass only what varies.
 */
#include "input/raw_input_api.h"

namespace tavo::launcher {
namespace {

class SystemRawInput final : public RawInputApi {
 public:
  UINT GetDeviceList(RAWINPUTDEVICELIST* list, UINT* count) override {
    return GetRawInputDeviceList(list, count, sizeof(RAWINPUTDEVICELIST));
  }
  UINT GetDeviceInfo(HANDLE device, RID_DEVICE_INFO* info, UINT* size) override {
    return GetRawInputDeviceInfoW(device, RIDI_DEVICEINFO, info, size);
  }
  UINT GetInputData(HRAWINPUT input, void* data, UINT* size) override {
    return GetRawInputData(input, RID_INPUT, data, size, sizeof(RAWINPUTHEADER));
  }
  BOOL RegisterDevices(const RAWINPUTDEVICE* devices, UINT count) override {
    return RegisterRawInputDevices(devices, count, sizeof(RAWINPUTDEVICE));
  }
};

SystemRawInput g_system_raw_input;
RawInputApi* g_raw_input = &g_system_raw_input;

}  // namespace

RawInputApi& ActiveRawInput() {
  return *g_raw_input;
}

void SetRawInputApi(RawInputApi* api) {
  // The pointer is never null, which is why ActiveRawInput dereferences it without a check.
  g_raw_input = api != nullptr ? api : &g_system_raw_input;
}

}  // namespace tavo::launcher
