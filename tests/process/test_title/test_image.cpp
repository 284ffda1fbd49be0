/*
 * Turns a set of options into a console image on disk. An image builder gets the base, size, entry
 * point and encryption choice, then one data block with the four parameter words, and the built
 * bytes go to the file in one write. The entry routine reads those words back from guest memory
 * when the image runs, so their order and byte order must match on both sides.
 */
#include "process/test_title/test_image.h"

#include <fstream>
#include <vector>

#include <vdk/ppc/image.h>

#include "process/test_title/test_title.h"
#include "runtime/image_builder.h"

namespace tavo::test {

void WriteTestImage(const std::filesystem::path& path, const TestImageOptions& options) {
  XexImageBuilder builder;
  builder.image_base = 0x82000000;
  // By default the image covers the game's whole image range, as the game's own does; stored
  // basic-compressed, its zero stretches take no room in the file.
  builder.image_size = options.image_size != 0 ? options.image_size : vdk::image::kImageSize;
  builder.compression = vdk::image::xex::kCompressionBasic;
  builder.entry_point = options.entry_point != 0 ? options.entry_point : kTestTitleEntry.kAddress;
  if (options.encrypted) builder.encryption = vdk::image::xex::kEncryptionNormal;
  const auto word = [](uint32_t value) {
    return std::vector<uint8_t>{static_cast<uint8_t>(value >> 24),
                                static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
                                static_cast<uint8_t>(value)};
  };
  std::vector<uint8_t> parameters;
  // The order fixes the addresses, four bytes apart from kExitCodeWord: the action is third and so
  // lands at 0x82001808. An exit code of 7 is stored as 00 00 00 07.
  for (uint32_t value : {options.exit_code, options.run_milliseconds,
                         static_cast<uint32_t>(options.action), options.checked_address}) {
    const std::vector<uint8_t> bytes = word(value);
    parameters.insert(parameters.end(), bytes.begin(), bytes.end());
  }
  builder.contents.push_back({kExitCodeWord, parameters});
  const XexImageBuilder::Built built = builder.Build();
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(built.bytes.data()),
             static_cast<std::streamsize>(built.bytes.size()));
}

}  // namespace tavo::test
