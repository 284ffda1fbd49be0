// Writes small synthetic console images for the loader's tests: a container header, optional
// headers, a security info block and a stored memory-layout PE image with chosen bytes. Options
// set the container's flags; the layout of the built file lets tests corrupt single fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <vdkruntime/image/xex_format.h>

namespace tavo::test {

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
  };
  struct Built {
    std::vector<uint8_t> bytes;
    Layout layout;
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

  Built Build() const;
};

// Big-endian and little-endian stores into a built file.
void StoreBe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void StoreBe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);
void StoreLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value);
void StoreLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value);

}  // namespace tavo::test
