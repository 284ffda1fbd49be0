// Reads the console image container from bytes held in host memory. Every offset and size is
// checked against the file before use; a malformed, truncated or hostile file gives a status and
// one error line on the "image" log category, never an out-of-bounds read.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vdk::image {

// One library the image imports from, as its import block lists it.
struct XexImportLibrary {
  std::string name;
  uint32_t id = 0;
  uint32_t version = 0;
  uint32_t min_version = 0;
  // Guest addresses of the library's import records (variables and thunks) inside the image.
  std::vector<uint32_t> record_addresses;
};

// A PE section of the stored image.
struct XexSection {
  std::string name;
  uint32_t virtual_address = 0;  // relative to the image base
  uint32_t virtual_size = 0;
  uint32_t characteristics = 0;
};

// What the container says about the image.
struct XexInfo {
  uint32_t module_flags = 0;
  uint32_t pe_data_offset = 0;
  uint32_t security_info_offset = 0;
  uint16_t encryption_type = 0;
  uint16_t compression_type = 0;
  uint32_t entry_point = 0;
  uint32_t image_base = 0;  // the image-base header, else the security info's load address
  uint32_t image_size = 0;  // from the security info
  std::optional<uint32_t> original_base;
  std::string original_pe_name;     // empty when the header is absent
  uint32_t title_id = 0;            // from the execution info; 0 when it is absent
  uint32_t default_stack_size = 0;  // bytes for the main thread's stack; 0 when absent
  std::vector<XexImportLibrary> imports;
  // An encrypted image's key as the security info stores it (encrypted under the console's key).
  std::array<uint8_t, 16> stored_image_key{};
  // Basic compression: the runs of stored bytes and zero fill, in order.
  struct BasicRun {
    uint32_t data_size = 0;
    uint32_t zero_size = 0;
  };
  std::vector<BasicRun> basic_runs;
  // Normal compression: the LZX window in bytes and the first block's size and SHA-1.
  uint32_t lzx_window = 0;
  uint32_t first_block_size = 0;
  std::array<uint8_t, 20> first_block_hash{};
  uint16_t pe_machine = 0;
  std::vector<XexSection> sections;
};

struct XexReadResult {
  uint32_t status = 0;  // image_status.h
  XexInfo info;
  // On success, the stored data: for an image stored plain (neither encrypted nor compressed),
  // its image_size bytes, already checked as a PE image; otherwise every byte from the PE data
  // offset to the end of the file, which DecodeImage turns into the image. They live as long as
  // the source.
  std::span<const uint8_t> stored_image;
  // Whether the stored data must be decrypted or decompressed before it is the image.
  bool encoded() const { return info.encryption_type != 0 || info.compression_type != 0; }
};

// Where the container's bytes come from. The reader asks only for the ranges the header and its
// blocks name, each after checking it against size(), in the order it reads them: the header
// first, the stored image last.
class XexSource {
 public:
  virtual ~XexSource() = default;
  virtual uint64_t size() const = 0;
  // The bytes of [offset, offset + length), a range inside size(); nothing when they cannot be
  // read. They stay valid as long as the source.
  virtual std::optional<std::span<const uint8_t>> Bytes(uint64_t offset, uint64_t length) = 0;
};

// A source over a file already held in memory.
class XexMemorySource final : public XexSource {
 public:
  explicit XexMemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  std::optional<std::span<const uint8_t>> Bytes(uint64_t offset, uint64_t length) override {
    return bytes_.subspan(offset, length);
  }

 private:
  std::span<const uint8_t> bytes_;
};

// More optional headers than this are no image (one has a few tens).
inline constexpr uint32_t kMaxOptionalHeaders = 4096;

// Parses and checks the container: header, optional headers, security info, the compression
// records and, for an image stored plain, the stored PE image's headers. Success means the
// image can be placed: not a patch, the stored data covering image_size bytes (plain and
// encrypted-only images) or every run and first block the compression records name, the entry
// point inside the image. Delta compression, patches and unknown encryption or compression give
// kStatusNotSupported and a line naming them; a source that cannot give a range it holds gives
// kStatusUnsuccessful.
//
// An encrypted or compressed image is decoded by DecodeImage, which then checks the result's PE
// headers and sections as ReadXex checks a plain image.
XexReadResult ReadXex(XexSource& source);
// The same for a file held in memory.
XexReadResult ReadXex(std::span<const uint8_t> file);

// The two keys an encrypted image's key may be stored under: the console's retail key and the
// development key, 16 bytes each (the settings image_retail_key and image_development_key).
struct ImageKeys {
  std::optional<std::array<uint8_t, 16>> retail;
  std::optional<std::array<uint8_t, 16>> development;
};
// The keys the settings give; a setting that is not 32 hexadecimal digits gives no key (and a
// warning naming the setting, never its value).
ImageKeys KeysFromSettings();
// 32 hexadecimal digits as 16 bytes; nothing for any other text.
std::optional<std::array<uint8_t, 16>> ParseImageKey(std::string_view text);

struct DecodeResult {
  uint32_t status = 0;  // kStatusSuccess when `image` holds the image
  std::string reason;   // why it was refused, for the log line
};
// Decrypts and decompresses the stored data of an encoded image (read.encoded()) into `image`,
// the image_size bytes the image occupies, which must be zero on entry. An encrypted image is
// tried with the retail key, then, when the result is no PE image (or, for normal compression,
// its first block's SHA-1 does not match), with the development key. On success the PE headers
// have been checked and read.info's sections filled. On failure `image` is zeroed again.
DecodeResult DecodeImage(XexReadResult& read, std::span<uint8_t> image, const ImageKeys& keys);

// Readable names of the file format values, for log lines ("none", "normal", "basic", ...).
const char* EncryptionName(uint16_t type);
const char* CompressionName(uint16_t type);

}  // namespace vdk::image
