// The profile file: the local profile's id and name.
//
// Layout (big-endian): "VDKP", a 32-bit version (1), the 64-bit id (never 0), a 16-bit name
// length (1..kProfileNameLimit bytes of UTF-8 without zeros or control characters), the name,
// nothing after it.
#include <vdkruntime/system/users.h>

#include <cstring>

namespace vdk::system {

namespace {

constexpr uint8_t kMagic[4] = {'V', 'D', 'K', 'P'};
constexpr uint32_t kVersion = 1;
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
  PutBig(out, kVersion, 4);
  PutBig(out, profile.xuid, 8);
  const std::string_view name =
      std::string_view(profile.name).substr(0, kProfileNameLimit);
  PutBig(out, name.size(), 2);
  out.insert(out.end(), name.begin(), name.end());
  return out;
}

std::optional<ProfileData> ParseProfile(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  if (std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) return std::nullopt;
  if (GetBig(bytes, 4, 4) != kVersion) return std::nullopt;
  ProfileData profile;
  profile.xuid = GetBig(bytes, 8, 8);
  const size_t length = GetBig(bytes, 16, 2);
  if (profile.xuid == 0 || bytes.size() != kHeaderSize + length) return std::nullopt;
  profile.name.assign(reinterpret_cast<const char*>(bytes.data() + kHeaderSize), length);
  if (!IsValidProfileName(profile.name)) return std::nullopt;
  return profile;
}

}  // namespace vdk::system
