// The console image of the end-to-end runs: a container spanning the game's whole image range
// (0x82000000..0x82CE0000) whose entry is the game's console entry routine, holding the
// initialised data the game's start reads by address (docs/e2e-image-data.md names each value).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "runtime/image_builder.h"

namespace tavo::test {

inline constexpr uint32_t kGameImageBase = 0x82000000;
inline constexpr uint32_t kGameImageSize = 0x00CE0000;
inline constexpr uint32_t kGameImageEntry = 0x820E13F8;

// Every datum the image holds, in ascending address order, none overlapping another.
std::vector<XexImageBuilder::Placement> GameImageContents();

// How the container stores the image: plain, or as a player's copy off the disc stores it
// (encrypted under the retail key, normal-compressed).
enum class GameImageForm : uint8_t { kPlain, kRetail };

// The whole container file, whose entry point is `entry`.
std::vector<uint8_t> BuildGameImage(GameImageForm form = GameImageForm::kPlain,
                                    uint32_t entry = kGameImageEntry);

// Writes the container to path; false when the file cannot be written.
bool WriteGameImage(const std::filesystem::path& path, GameImageForm form = GameImageForm::kPlain,
                    uint32_t entry = kGameImageEntry);

// The loading screen's pictures the background render thread loads from the data root (the data
// root's loading\ folder: image0.dds to image4.dds, background.dds, bar.dds): 4x4 DXT1 pictures
// of one black block each. False when a file cannot be written.
bool WriteLoadingScreenFiles(const std::filesystem::path& data_root);

}  // namespace tavo::test
