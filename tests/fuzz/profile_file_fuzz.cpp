// The profile file as the local profile reads it from the user data folder. Bytes that read as
// a profile write back to the very same bytes and keep their id; any other bytes are kept aside
// and a new profile, which reads back, takes their place. The id is never 0.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/system/users.h>

#include "fuzz_files.h"
#include "fuzz_quiet.h"

namespace {

using tavo::fuzz::FuzzCheck;
namespace sys = vdk::system;

std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tavo::fuzz::QuietLogs();
  static const bool named = [] {
    vdk::cvar::Library().profile_name.Set("Player");
    return true;
  }();
  (void)named;
  const std::span<const uint8_t> bytes(data, size);
  const std::optional<sys::ProfileData> parsed = sys::ParseProfile(bytes);
  if (parsed) {
    FuzzCheck(parsed->xuid != 0, "a parsed profile has an id");
    FuzzCheck(sys::IsValidProfileName(parsed->name), "a parsed profile has a usable name");
    const std::vector<uint8_t> again = sys::SerializeProfile(*parsed);
    FuzzCheck(std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()),
              "a profile writes back to its own bytes");
  }

  tavo::fuzz::TempFolder folder("profile_file_");
  const std::filesystem::path file = folder.path() / sys::kProfileFileName;
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  sys::LoadLocalProfile(folder.path());
  FuzzCheck(sys::LocalProfileXuid() != 0, "the profile has an id");
  FuzzCheck(sys::LocalProfileUserIndex() == 0, "the profile is signed in at index 0");
  const std::optional<sys::ProfileData> stored = sys::ParseProfile(ReadAll(file));
  FuzzCheck(stored.has_value(), "the profile file reads back");
  FuzzCheck(stored->xuid == sys::LocalProfileXuid(), "the file holds the profile's id");
  FuzzCheck(stored->name == "Player", "the file holds the configured name");
  if (parsed) {
    FuzzCheck(stored->xuid == parsed->xuid, "a readable profile keeps its id");
  } else {
    std::filesystem::path aside = file;
    aside += ".unreadable";
    FuzzCheck(ReadAll(aside) == std::vector<uint8_t>(data, data + size),
              "unreadable bytes are kept aside whole");
  }
  return 0;
}
