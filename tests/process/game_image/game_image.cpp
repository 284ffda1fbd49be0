/*
 * Turns the data list into a console image container and writes the picture files that go with it.
 * GameImageContents converts each datum to bytes, sorts them by address and checks them;
 * BuildGameImage hands the result to the container builder, and WriteGameImage saves what that
 * returns. A misplaced datum ends the process, while a failed file write is reported as false.
 * WriteLoadingScreenFiles stands apart and needs no image.
 */
#include "process/game_image/game_image.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "process/game_image/game_image_data.h"
#include "support/dds_file_builder.h"

namespace tavo::test {

std::vector<XexImageBuilder::Placement> GameImageContents() {
  std::vector<XexImageBuilder::Placement> contents;
  for (const GameImageDatum& datum : GameImageData()) {
    XexImageBuilder::Placement placement{datum.address, {}};
    switch (datum.kind) {
      case GameImageDatum::kText:
        placement.bytes.assign(datum.text.begin(), datum.text.end());
        // The terminator counts towards the datum's size, so even an empty text takes one byte in
        // the checks below.
        placement.bytes.push_back(0);
        break;
      case GameImageDatum::kWords:
        for (const uint32_t word : datum.words) {
          // The guest reads words big-endian, so the high byte goes first whatever the host's
          // order: 0x82244570 becomes 82 24 45 70.
          for (int shift = 24; shift >= 0; shift -= 8) {
            placement.bytes.push_back(static_cast<uint8_t>(word >> shift));
          }
        }
        break;
      case GameImageDatum::kBytes:
        placement.bytes = datum.bytes;
        break;
    }
    contents.push_back(std::move(placement));
  }
  // The overlap check compares neighbours only, which is enough once the addresses ascend.
  std::sort(contents.begin(), contents.end(),
            [](const auto& a, const auto& b) { return a.address < b.address; });
  // A datum must lie wholly inside the image: the container builder copies it unchecked.
  for (const XexImageBuilder::Placement& placement : contents) {
    // The base test comes first because the unsigned subtraction would wrap below it. The sum is
    // 64-bit; four bytes at 0x82CDFFFE give 0xCE0002, past the size 0xCE0000, and abort.
    if (placement.address < kGameImageBase ||
        uint64_t{placement.address - kGameImageBase} + placement.bytes.size() > kGameImageSize) {
      std::fprintf(stderr, "image datum at %08X (%zu bytes) lies outside the image\n",
                   placement.address, placement.bytes.size());
      std::abort();
    }
  }
  // Two data at one place would make the image depend on their order: refuse them.
  for (size_t i = 1; i < contents.size(); ++i) {
    const XexImageBuilder::Placement& before = contents[i - 1];
    // Data may touch: "hub" at 0x820054BC fills four bytes up to 0x820054C0, where another datum
    // could start.
    if (before.address + before.bytes.size() > contents[i].address) {
      std::fprintf(stderr, "image data at %08X overlaps the datum at %08X\n", before.address,
                   contents[i].address);
      std::abort();
    }
  }
  return contents;
}

std::vector<uint8_t> BuildGameImage(GameImageForm form, uint32_t entry) {
  XexImageBuilder builder;
  builder.image_base = kGameImageBase;
  builder.image_size = kGameImageSize;
  builder.entry_point = entry;
  builder.contents = GameImageContents();
  // The plain form keeps the builder's own defaults for all of these settings.
  if (form == GameImageForm::kRetail) {
    builder.encryption = vdk::image::xex::kEncryptionNormal;
    builder.compression = vdk::image::xex::kCompressionNormal;
    builder.lzx_window = 0x20000;
    builder.lzx_blocks = LzxBlocks::kVerbatim;
    builder.block_bytes = 0x10000;
    builder.chunk_bytes = 0x8000;
  }
  return builder.Build().bytes;
}

bool WriteGameImage(const std::filesystem::path& path, GameImageForm form, uint32_t entry) {
  const std::vector<uint8_t> bytes = BuildGameImage(form, entry);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // A stream that failed to open stays failed through the write, so this one test covers both.
  return static_cast<bool>(file);
}

bool WriteLoadingScreenFiles(const std::filesystem::path& data_root) {
  std::vector<uint8_t> picture = DdsHeader(4, 4, "DXT1");
  picture.resize(picture.size() + 8, 0);  // one 8-byte block: the 4x4 pixels
  std::error_code error;
  const std::filesystem::path folder = data_root / "loading";
  // A folder that already exists is no error, so repeated runs simply overwrite the pictures.
  std::filesystem::create_directories(folder, error);
  if (error) return false;
  for (const char* name : {"image0", "image1", "image2", "image3", "image4", "background", "bar"}) {
    std::ofstream file(folder / (std::string(name) + ".dds"), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(picture.data()),
               static_cast<std::streamsize>(picture.size()));
    // Stops at the first failure; pictures written before it stay on disk.
    if (!file) return false;
  }
  return true;
}

}  // namespace tavo::test
