// Writes small synthetic console images for the loader's tests: a container header, optional
// headers, a security info block and a stored memory-layout PE image with chosen bytes. Options
// set the container's flags and store the image as a player's copy stores it: encrypted under a
// chosen console key, and basic- or normal-compressed (LZX from the test-only encoder below);
// the layout of the built file lets tests corrupt single fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <vdkruntime/image/xex_format.h>

namespace tavo::test {

// The console keys an image key is stored under: the retail key and the development key.
inline constexpr std::array<uint8_t, 16> kRetailConsoleKey = {
    0x20, 0xB1, 0x85, 0xA5, 0x9D, 0x28, 0xFD, 0xC3, 0x40, 0x58, 0x3F, 0xBB, 0x08, 0x96, 0xBF, 0x91};
inline constexpr std::array<uint8_t, 16> kDevelopmentConsoleKey = {};

// The kinds of LZX blocks the test encoder writes.
enum class LzxBlocks : uint8_t {
  kUncompressed,  // stored bytes only
  kVerbatim,      // literals and matches under fixed complete Huffman codes
  kMixed,         // the two in turn, with odd block lengths and blocks across 32 KB frames
};

// A small LZX encoder for tests: a stream of 2^window_bits's window (15 to 21) that a
// conforming decoder turns back into `data`, each 32 KB frame ending on a 16-bit boundary.
std::vector<uint8_t> EncodeLzx(std::span<const uint8_t> data, unsigned window_bits,
                               LzxBlocks blocks);

class XexImageBuilder {
 public:
  struct Placement {
    uint32_t address;  // guest address inside the image
    std::vector<uint8_t> bytes;
  };
  struct ImportRecordSpec {
    uint32_t address;  // guest address of the record inside the image
    uint32_t word;     // kind << 24 | library index << 16 | ordinal
  };
  struct Library {
    std::string name;
    uint32_t version = 0x20000000;
    std::vector<ImportRecordSpec> records;
  };

  // Where the built file keeps the fields tests corrupt (file offsets).
  struct Layout {
    size_t magic = 0;              // the header's magic
    size_t optional_count = 0;     // the header's optional-header count
    size_t pe_data_offset = 0;     // the header's PE data offset field
    size_t security_offset = 0;    // the header's security info offset field
    size_t file_format_info = 0;   // start of the file format info block
    size_t security_info = 0;      // start of the security info block
    size_t import_block = 0;       // start of the import libraries block (0 without imports)
    size_t entry_point_value = 0;  // the entry point header's value
    size_t pe_data = 0;            // first byte of the stored image
    size_t stored_key = 0;         // the security info's image key (encrypted images)
    size_t basic_runs = 0;         // the first basic run record (basic compression)
    size_t lzx_window = 0;         // the window size (normal compression)
    size_t first_block = 0;        // the first block's size, then its SHA-1 (normal compression)
    std::vector<size_t> blocks;    // each block of the stored data (normal compression)
  };
  struct Built {
    std::vector<uint8_t> bytes;
    Layout layout;
    std::vector<uint8_t> image;  // the memory image the file stores, image_size bytes
  };

  uint32_t module_flags = vdk::image::xex::kModuleTitle;
  uint16_t encryption = vdk::image::xex::kEncryptionNone;
  uint16_t compression = vdk::image::xex::kCompressionNone;
  uint32_t image_base = 0x82000000;
  uint32_t image_size = 0x4000;
  uint32_t entry_point = 0x82001000;
  bool write_image_base_header = true;  // false: only the security info's load address says it
  std::string original_pe_name = "default.pe";
  std::optional<uint32_t> title_id;            // writes an execution info header
  std::optional<uint32_t> default_stack_size;  // writes a default stack size header
  std::vector<Library> imports;
  std::vector<Placement> contents;
  // Encryption: the console key the image key is stored under.
  std::array<uint8_t, 16> console_key = kRetailConsoleKey;
  // Normal compression: the LZX window, the encoder's blocks, and the stored blocks' sizes (at
  // most block_bytes of chunks each, a chunk at most chunk_bytes).
  uint32_t lzx_window = 0x8000;
  LzxBlocks lzx_blocks = LzxBlocks::kMixed;
  uint32_t block_bytes = 0x1000;
  uint32_t chunk_bytes = 0x400;
  // Normal compression: this stream in the blocks instead of the image's encoding (the block
  // chain and its hashes stay valid), for tests of hostile streams.
  std::optional<std::vector<uint8_t>> lzx_stream;
  // Bytes the image holds beyond the placements: filled with `filler` (a generator of
  // compressible, code-like words), for large images.
  bool fill = false;

  Built Build() const;
};

// Big-endian and little-endian stores into a built file.
void StoreBe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void StoreBe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void StoreLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void StoreLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);

}  // namespace tavo::test
