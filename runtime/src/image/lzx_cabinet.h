// LZX decompression through libmspack's cabinet reader: the stream is wrapped in a cabinet built
// in memory (one folder of LZX data blocks, one file the size of the output) and extracted through
// an mspack_system that reads and writes host memory only.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vdk::image::detail {

// Decodes the LZX stream, made with a window of 2^window_bits bytes (15 to 21), into exactly
// out.size() bytes. Empty on success; otherwise why the stream does not decode.
std::optional<std::string> DecodeLzx(std::span<const uint8_t> stream, unsigned window_bits,
                                     std::span<uint8_t> out);

}  // namespace vdk::image::detail
