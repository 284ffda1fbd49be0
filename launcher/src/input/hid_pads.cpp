/*
 * Finds supported game pads among the raw input devices, registers for their input and unpacks
 * their reports. HidPadFamily is the single test of what counts as a supported pad, used both when
 * listing devices and when input arrives. The Windows calls go through ActiveRawInput().
 * ReadRawPadReports checks sizes and layout before it fills a RawPadReports, and Report relies on
 * those checks.
 */
#include "input/hid_pads.h"

#include <cstddef>
#include <cstring>
#include <iterator>

#include "input/raw_input_api.h"

namespace tavo::launcher {
namespace {

constexpr USHORT kGenericDesktopPage = 1;
constexpr USHORT kJoystickUsage = 4;
constexpr USHORT kGamePadUsage = 5;
constexpr DWORD kSonyVendor = 0x054C;
constexpr DWORD kDualSenseProducts[] = {0x0CE6, 0x0DF2};
constexpr DWORD kDualShock4Products[] = {0x05C4, 0x09CC, 0x0BA0};
// More devices than any machine has: a larger count is not believed.
constexpr UINT kMaximumDevices = 4096;

// The reports start after the header and RAWHID's two counts.
constexpr size_t kHidReportsOffset = offsetof(RAWINPUT, data.hid.bRawData);

// The range is half open: `last` is not read.
bool Contains(const DWORD* first, const DWORD* last, DWORD value) {
  for (; first != last; ++first) {
    if (*first == value) return true;
  }
  return false;
}

// Game pads and joysticks are separate usages, so both are registered or removed in one request.
void SetPadRegistration(DWORD flags, HWND target) {
  RAWINPUTDEVICE devices[2] = {};
  devices[0] = {kGenericDesktopPage, kGamePadUsage, flags, target};
  devices[1] = {kGenericDesktopPage, kJoystickUsage, flags, target};
  ActiveRawInput().RegisterDevices(devices, 2);  // the registration follows the request
}

}  // namespace

PadFamily HidPadFamily(HANDLE device) {
  RID_DEVICE_INFO info = {};
  // Windows requires cbSize to be set before the query.
  info.cbSize = sizeof(info);
  UINT size = sizeof(info);
  const UINT result = ActiveRawInput().GetDeviceInfo(device, &info, &size);
  if (result == static_cast<UINT>(-1) || result == 0 || info.dwType != RIM_TYPEHID) {
    return PadFamily::kNone;
  }
  // The hid member of the union is meaningful only because dwType was checked above.
  const RID_DEVICE_INFO_HID& hid = info.hid;
  if (hid.usUsagePage != kGenericDesktopPage ||
      (hid.usUsage != kJoystickUsage && hid.usUsage != kGamePadUsage) ||
      hid.dwVendorId != kSonyVendor) {
    return PadFamily::kNone;
  }
  if (Contains(std::begin(kDualSenseProducts), std::end(kDualSenseProducts), hid.dwProductId))
    return PadFamily::kDualSense;
  if (Contains(std::begin(kDualShock4Products), std::end(kDualShock4Products), hid.dwProductId))
    return PadFamily::kDualShock4;
  return PadFamily::kNone;
}

HidPadsFound FindHidPads() {
  HidPadsFound found;
  RawInputApi& api = ActiveRawInput();
  UINT count = 0;
  if (api.GetDeviceList(nullptr, &count) != 0 || count == 0 || count > kMaximumDevices) {
    return found;
  }
  std::vector<RAWINPUTDEVICELIST> devices(count);
  // The list can change between the two calls, so the loop trusts the number returned here and
  // also stays within the allocated entries.
  const UINT listed = api.GetDeviceList(devices.data(), &count);
  if (listed == static_cast<UINT>(-1) || listed == 0) return found;
  for (UINT i = 0; i < listed && i < devices.size(); ++i) {
    if (devices[i].dwType != RIM_TYPEHID) continue;
    const PadFamily family = HidPadFamily(devices[i].hDevice);
    // The flags accumulate, so one pad of each family sets both and an unsupported device clears
    // neither.
    found.dualSense = found.dualSense || family == PadFamily::kDualSense;
    found.dualShock4 = found.dualShock4 || family == PadFamily::kDualShock4;
  }
  return found;
}

void RegisterPadRawInput(HWND target) {
  SetPadRegistration(0, target);
}

void UnregisterPadRawInput() {
  // Windows accepts RIDEV_REMOVE only with a null target window.
  SetPadRegistration(RIDEV_REMOVE, nullptr);
}

// Does no range check: i must be below reportCount. With 64-byte reports, report 2 starts 128
// bytes after the first.
const uint8_t* RawPadReports::Report(size_t i) const {
  return data.data() + kHidReportsOffset + i * reportSize;
}

bool ReadRawPadReports(HRAWINPUT input, RawPadReports& reports) {
  // Cleared first, so a false return leaves no reports from an earlier message.
  reports = RawPadReports();
  RawInputApi& api = ActiveRawInput();
  UINT size = 0;
  if (api.GetInputData(input, nullptr, &size) != 0 || size == 0 || size > kMaximumRawInputBytes) {
    return false;
  }
  std::vector<uint8_t> data(size);
  UINT capacity = size;
  // At least kHidReportsOffset bytes must arrive, or the header and the two counts copied below
  // would not be complete.
  const UINT copied = api.GetInputData(input, data.data(), &capacity);
  if (copied == static_cast<UINT>(-1) || copied < kHidReportsOffset || copied > size) {
    return false;
  }

  RAWINPUTHEADER header = {};
  std::memcpy(&header, data.data(), sizeof(header));
  DWORD report_size = 0;
  DWORD report_count = 0;
  // Example for the check below: with 130 bytes after the offset and 64-byte reports, 130 / 64 is
  // 2, so a count of 2 passes and 3 is refused. A size of 0 is refused before the division, while
  // a count of 0 is accepted.
  std::memcpy(&report_size, data.data() + offsetof(RAWINPUT, data.hid.dwSizeHid), sizeof(DWORD));
  std::memcpy(&report_count, data.data() + offsetof(RAWINPUT, data.hid.dwCount), sizeof(DWORD));
  // The reports must lie inside what was copied; the division keeps a large count from
  // overflowing the product.
  if (header.dwType != RIM_TYPEHID || report_size == 0 ||
      (copied - kHidReportsOffset) / report_size < report_count) {
    return false;
  }
  const PadFamily family = HidPadFamily(header.hDevice);
  if (family == PadFamily::kNone) return false;

  // Drops the bytes that the second call did not fill.
  data.resize(copied);
  reports.family = family;
  reports.device = header.hDevice;
  reports.reportSize = report_size;
  reports.reportCount = report_count;
  reports.data = std::move(data);
  return true;
}

}  // namespace tavo::launcher
