#include "image_builder.h"

#include <cstring>

#include <vdkruntime/image/pe_format.h>

namespace tavo::test {
namespace xex = vdk::image::xex;
namespace pe = vdk::image::pe;

void StoreBe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}
void StoreBe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value >> 8);
  bytes.at(offset + 1) = static_cast<uint8_t>(value);
}
void StoreLe32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}
void StoreLe16(std::vector<uint8_t>& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

namespace {

template <typename Record>
void Append(std::vector<uint8_t>& bytes, const Record& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  bytes.insert(bytes.end(), p, p + sizeof(Record));
}

void AlignTo(std::vector<uint8_t>& bytes, size_t alignment) {
  while (bytes.size() % alignment != 0)
    bytes.push_back(0);
}

// The import libraries block: header, padded name table, library records with their addresses.
std::vector<uint8_t> ImportBlock(const std::vector<XexImageBuilder::Library>& libraries) {
  std::vector<uint8_t> names;
  for (const auto& library : libraries) {
    names.insert(names.end(), library.name.begin(), library.name.end());
    names.push_back(0);
    AlignTo(names, 4);
  }
  std::vector<uint8_t> block(sizeof(xex::ImportLibrariesHeader));
  block.insert(block.end(), names.begin(), names.end());
  for (size_t i = 0; i < libraries.size(); ++i) {
    xex::ImportLibrary record{};
    record.size = static_cast<uint32_t>(sizeof(record) + libraries[i].records.size() * 4);
    record.version = libraries[i].version;
    record.min_version = libraries[i].version;
    record.name_index = static_cast<uint16_t>(i);
    record.import_count = static_cast<uint16_t>(libraries[i].records.size());
    Append(block, record);
    for (const auto& import : libraries[i].records) {
      block.resize(block.size() + 4);
      StoreBe32(block, block.size() - 4, import.address);
    }
  }
  xex::ImportLibrariesHeader header{};
  header.size = static_cast<uint32_t>(block.size());
  header.string_table_size = static_cast<uint32_t>(names.size());
  header.library_count = static_cast<uint32_t>(libraries.size());
  std::memcpy(block.data(), &header, sizeof(header));
  return block;
}

// A memory-layout PE image: DOS and PE headers, one section spanning the image after the first
// page, then the placed bytes and import words.
std::vector<uint8_t> StoredImage(const XexImageBuilder& b) {
  std::vector<uint8_t> image(b.image_size);
  constexpr uint32_t kNtHeader = 0x80;
  constexpr uint32_t kOptionalHeaderSize = 0xE0;
  constexpr uint32_t kSectionStart = 0x1000;
  StoreLe16(image, 0, pe::kDosMagic);
  StoreLe32(image, pe::kDosNewHeaderOffset, kNtHeader);
  StoreLe32(image, kNtHeader, pe::kSignature);
  uint32_t file_header = kNtHeader + 4;
  StoreLe16(image, file_header + pe::kFileMachine, pe::kMachinePowerPcBigEndian);
  StoreLe16(image, file_header + pe::kFileSectionCount, 1);
  StoreLe16(image, file_header + pe::kFileOptionalHeaderSize, kOptionalHeaderSize);
  uint32_t section = file_header + pe::kFileHeaderSize + kOptionalHeaderSize;
  std::memcpy(&image[section + pe::kSectionName], ".text", 5);
  uint32_t section_size = b.image_size > kSectionStart ? b.image_size - kSectionStart : 0;
  StoreLe32(image, section + pe::kSectionVirtualSize, section_size);
  StoreLe32(image, section + pe::kSectionVirtualAddress, kSectionStart);
  StoreLe32(image, section + pe::kSectionRawSize, section_size);
  StoreLe32(image, section + pe::kSectionRawOffset, kSectionStart);
  StoreLe32(image, section + pe::kSectionCharacteristics, 0x60000020);
  for (const auto& placement : b.contents) {
    std::memcpy(&image.at(placement.address - b.image_base), placement.bytes.data(),
                placement.bytes.size());
  }
  for (const auto& library : b.imports) {
    for (const auto& record : library.records)
      StoreBe32(image, record.address - b.image_base, record.word);
  }
  return image;
}

}  // namespace

XexImageBuilder::Built XexImageBuilder::Build() const {
  // Optional headers: inline values first, then the keys whose data lives in blocks.
  std::vector<std::pair<uint32_t, uint32_t>> inline_headers = {{xex::kKeyEntryPoint, entry_point}};
  if (write_image_base_header) inline_headers.emplace_back(xex::kKeyImageBaseAddress, image_base);
  if (default_stack_size) {
    inline_headers.emplace_back(xex::kKeyDefaultStackSize, *default_stack_size);
  }

  std::vector<uint8_t> name_block(4);
  name_block.insert(name_block.end(), original_pe_name.begin(), original_pe_name.end());
  name_block.push_back(0);
  AlignTo(name_block, 4);
  StoreBe32(name_block, 0, static_cast<uint32_t>(name_block.size()));

  xex::FileFormatInfo format{};
  format.info_size = sizeof(format);
  format.encryption_type = encryption;
  format.compression_type = compression;
  std::vector<uint8_t> format_block;
  Append(format_block, format);

  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks = {
      {xex::kKeyFileFormatInfo, format_block}};
  if (!original_pe_name.empty()) blocks.emplace_back(xex::kKeyOriginalPeName, name_block);
  if (!imports.empty()) blocks.emplace_back(xex::kKeyImportLibraries, ImportBlock(imports));
  if (title_id) {
    xex::ExecutionInfo execution{};
    execution.title_id = *title_id;
    std::vector<uint8_t> execution_block;
    Append(execution_block, execution);
    blocks.emplace_back(xex::kKeyExecutionInfo, execution_block);
  }

  Built built;
  Layout& layout = built.layout;
  std::vector<uint8_t>& bytes = built.bytes;
  size_t count = inline_headers.size() + blocks.size();
  size_t table = sizeof(xex::Header);
  bytes.resize(table + count * sizeof(xex::OptionalHeader));
  size_t slot = table;
  for (const auto& [key, value] : inline_headers) {
    StoreBe32(bytes, slot + offsetof(xex::OptionalHeader, key), key);
    StoreBe32(bytes, slot + offsetof(xex::OptionalHeader, value), value);
    if (key == xex::kKeyEntryPoint)
      layout.entry_point_value = slot + offsetof(xex::OptionalHeader, value);
    slot += sizeof(xex::OptionalHeader);
  }
  for (const auto& [key, block] : blocks) {
    size_t at = bytes.size();
    if (key == xex::kKeyFileFormatInfo) layout.file_format_info = at;
    if (key == xex::kKeyImportLibraries) layout.import_block = at;
    bytes.insert(bytes.end(), block.begin(), block.end());
    StoreBe32(bytes, slot + offsetof(xex::OptionalHeader, key), key);
    StoreBe32(bytes, slot + offsetof(xex::OptionalHeader, value), static_cast<uint32_t>(at));
    slot += sizeof(xex::OptionalHeader);
  }

  xex::SecurityInfo security{};
  security.header_size = sizeof(security);
  security.image_size = image_size;
  security.load_address = image_base;
  layout.security_info = bytes.size();
  Append(bytes, security);
  AlignTo(bytes, 16);
  layout.pe_data = bytes.size();
  std::vector<uint8_t> image = StoredImage(*this);
  bytes.insert(bytes.end(), image.begin(), image.end());

  xex::Header header{};
  header.magic = xex::kMagic;
  header.module_flags = module_flags;
  header.pe_data_offset = static_cast<uint32_t>(layout.pe_data);
  header.security_info_offset = static_cast<uint32_t>(layout.security_info);
  header.optional_header_count = static_cast<uint32_t>(count);
  std::memcpy(bytes.data(), &header, sizeof(header));
  layout.magic = offsetof(xex::Header, magic);
  layout.optional_count = offsetof(xex::Header, optional_header_count);
  layout.pe_data_offset = offsetof(xex::Header, pe_data_offset);
  layout.security_offset = offsetof(xex::Header, security_info_offset);
  return built;
}

}  // namespace tavo::test
