// The profile file: the local profile's id, name and settings.
//
// Layout (big-endian): "VDKP", a 32-bit version, the 64-bit id (never 0), a 16-bit name length
// (1..kProfileNameLimit bytes of UTF-8 without zeros or control characters), the name; version 1
// ends there, version 2 goes on with a 16-bit setting count (at most kProfileSettingsLimit) and
// per setting its 32-bit id and 32-bit value, each id once; nothing after it. A profile without
// settings is written as version 1.
#include <vdkruntime/system/users.h>

#include <algorithm>
#include <cstring>

namespace vdk::system {

namespace {

constexpr uint8_t kMagic[4] = {'V', 'D', 'K', 'P'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kVersionWithSettings = 2;
constexpr size_t kSettingBytes = 8;
constexpr size_t kHeaderSize = 4 + 4 + 8 + 2;

void PutBig(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

uint64_t GetBig(std::span<const uint8_t> bytes, size_t offset, int count) {
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value = (value << 8) | bytes[offset + i];
  return value;
}

}  // namespace

bool IsValidProfileName(std::string_view name) {
  if (name.empty() || name.size() > kProfileNameLimit) return false;
  for (char c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::vector<uint8_t> SerializeProfile(const ProfileData& profile) {
  std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
  PutBig(out, profile.settings.empty() ? kVersion : kVersionWithSettings, 4);
  PutBig(out, profile.xuid, 8);
  const std::string_view name =
      std::string_view(profile.name).substr(0, kProfileNameLimit);
  PutBig(out, name.size(), 2);
  out.insert(out.end(), name.begin(), name.end());
  if (profile.settings.empty()) return out;
  const size_t count = std::min(profile.settings.size(), kProfileSettingsLimit);
  PutBig(out, count, 2);
  for (size_t i = 0; i < count; ++i) {
    PutBig(out, profile.settings[i].id, 4);
    PutBig(out, profile.settings[i].value, 4);
  }
  return out;
}

std::optional<ProfileData> ParseProfile(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return std::nullopt;
  const uint64_t version = GetBig(bytes, 4, 4);
  if (version != kVersion && version != kVersionWithSettings) return std::nullopt;
  ProfileData profile;
  profile.xuid = GetBig(bytes, 8, 8);
  const size_t length = GetBig(bytes, 16, 2);
  const size_t name_end = kHeaderSize + length;
  if (profile.xuid == 0 || bytes.size() < name_end) return std::nullopt;
  profile.name.assign(reinterpret_cast<const char*>(bytes.data() + kHeaderSize), length);
  if (!IsValidProfileName(profile.name)) return std::nullopt;
  if (version == kVersion) {
    if (bytes.size() != name_end) return std::nullopt;
    return profile;
  }
  if (bytes.size() < name_end + 2) return std::nullopt;
  const size_t count = GetBig(bytes, name_end, 2);
  if (count > kProfileSettingsLimit || bytes.size() != name_end + 2 + count * kSettingBytes) {
    return std::nullopt;
  }
  for (size_t i = 0; i < count; ++i) {
    const size_t at = name_end + 2 + i * kSettingBytes;
    const ProfileSetting setting{static_cast<uint32_t>(GetBig(bytes, at, 4)),
                                 static_cast<uint32_t>(GetBig(bytes, at + 4, 4))};
    for (const ProfileSetting& earlier : profile.settings) {
      if (earlier.id == setting.id) return std::nullopt;
    }
    profile.settings.push_back(setting);
  }
  return profile;
}

}  // namespace vdk::system
