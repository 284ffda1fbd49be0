/*
 * Answers the apartment calls with constants and builds the font list as plain paths, without
 * looking at the disk, so an entry may name a file that does not exist.
 */
#include "os/os.h"

#include <optional>

#include <vdkruntime/platform/env.h>

namespace tavo::os {

bool InitializeComApartment() { return true; }
void UninitializeComApartment() {}

std::vector<FontCandidate> UiFontCandidates() {
  std::vector<FontCandidate> candidates;
  // With WINDIR=/w the first candidate is /w/Fonts/segoeui.ttf; without it the list starts at
  // DejaVu Sans.
  if (const std::optional<std::string> windir = vdk::platform::env::get("WINDIR")) {
    const std::filesystem::path folder = std::filesystem::path(*windir) / "Fonts";
    for (const char* name : {"segoeui.ttf", "tahoma.ttf", "arial.ttf"}) {
      candidates.push_back({name, folder / name});
    }
  }
  const std::filesystem::path fonts = "/usr/share/fonts/truetype";
  candidates.push_back({"DejaVuSans.ttf", fonts / "dejavu" / "DejaVuSans.ttf"});
  candidates.push_back(
      {"LiberationSans-Regular.ttf", fonts / "liberation" / "LiberationSans-Regular.ttf"});
  candidates.push_back({"NotoSans-Regular.ttf", fonts / "noto" / "NotoSans-Regular.ttf"});
  return candidates;
}

}  // namespace tavo::os
