#include <cstring>
#include <fstream>
#include <system_error>

#include <vdkruntime/image/image_loader.h>
#include <vdkruntime/image/xex_format.h>

#include "image_log.h"

namespace vdk::image {
namespace {

LoadResult Failed(uint32_t status) {
  LoadResult result;
  result.status = status;
  return result;
}

// The import records as the loaded image holds them: each record's word gives its kind, the
// library's index and the export's ordinal. Records outside the image keep zeros.
std::vector<ImportLibraryRecords> DecodeImports(uint8_t* base, const XexInfo& info) {
  std::vector<ImportLibraryRecords> libraries;
  uint64_t end = uint64_t{info.image_base} + info.image_size;
  for (const XexImportLibrary& library : info.imports) {
    ImportLibraryRecords& out = libraries.emplace_back();
    out.name = library.name;
    out.version = library.version;
    for (uint32_t address : library.record_addresses) {
      ImportRecord& record = out.records.emplace_back();
      record.address = address;
      if (address < info.image_base || uint64_t{address} + 4 > end) {
        VDK_LOG_WARN(detail::ImageLog(), "Import record {:08X} of {} lies outside the image",
                     address, library.name);
        continue;
      }
      uint32_t word = mem::Load<uint32_t>(base, address);
      record.kind = static_cast<uint8_t>(word >> xex::kImportKindShift);
      record.library_index = static_cast<uint8_t>(word >> xex::kImportLibraryShift);
      record.ordinal = static_cast<uint16_t>(word & xex::kImportOrdinalMask);
    }
  }
  return libraries;
}

}  // namespace

LoadResult LoadImage(memory::GuestMemory& memory, std::span<const uint8_t> file,
                     const LoadOptions& options, const std::string& name) {
  XexReadResult read = ReadXex(file);
  if (read.status != kStatusSuccess) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {} not loaded: {:08X}", name, read.status);
    return Failed(read.status);
  }
  const XexInfo& info = read.info;
  uint64_t begin = info.image_base;
  uint64_t end = begin + info.image_size;
  uint64_t allowed_begin = options.region_size != 0 ? options.region_base : kImageRangeBegin;
  uint64_t allowed_end =
      options.region_size != 0 ? allowed_begin + options.region_size : kImageRangeEnd;
  if (begin < allowed_begin || end > allowed_end) {
    VDK_LOG_ERROR(detail::ImageLog(),
                  "Console image {} refused: image {:08X}-{:08X} is outside the range "
                  "{:08X}-{:08X} it must occupy",
                  name, begin, end - 1, allowed_begin, allowed_end - 1);
    return Failed(kStatusConflictingAddresses);
  }
  if (!memory.Commit(info.image_base, info.image_size)) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {}: cannot commit {:#x} bytes at {:08X}", name,
                  info.image_size, info.image_base);
    return Failed(kStatusNoMemory);
  }
  // The stored image is the memory image: copy it whole; bytes the file holds beyond the image
  // size are not part of it.
  uint8_t* target = memory.base() + info.image_base;
  std::memcpy(target, file.data() + info.pe_data_offset, info.image_size);

  LoadResult result;
  result.status = kStatusSuccess;
  result.entry_point = info.entry_point;
  result.image_base = info.image_base;
  result.image_size = info.image_size;
  result.original_pe_name = info.original_pe_name;
  result.title_id = info.title_id;
  result.default_stack_size = info.default_stack_size;
  result.imports = DecodeImports(memory.base(), info);
  VDK_LOG_INFO(detail::ImageLog(),
               "Console image {} loaded: {:#x} bytes at {:08X}, entry point {:08X}, {} sections, "
               "{} import libraries (not bound)",
               name, info.image_size, info.image_base, info.entry_point, info.sections.size(),
               info.imports.size());
  return result;
}

LoadResult LoadImage(memory::GuestMemory& memory, const std::filesystem::path& path,
                     const LoadOptions& options) {
  std::string name = path.string();
  std::error_code error;
  auto status = std::filesystem::status(path, error);
  if (!std::filesystem::exists(status)) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {} not found", name);
    return Failed(kStatusNoSuchFile);
  }
  if (std::filesystem::is_directory(status)) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {} is a directory", name);
    return Failed(kStatusFileIsADirectory);
  }
  uint64_t size = std::filesystem::file_size(path, error);
  if (error) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {}: cannot read its size: {}", name,
                  error.message());
    return Failed(kStatusUnsuccessful);
  }
  if (size > kMaxImageFileBytes) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {} refused: {} bytes, more than {}", name,
                  size, kMaxImageFileBytes);
    return Failed(kStatusFileCorruptError);
  }
  std::vector<uint8_t> bytes(size);
  std::ifstream in(path, std::ios::binary);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {}: read failed", name);
    return Failed(kStatusUnsuccessful);
  }
  return LoadImage(memory, std::span<const uint8_t>(bytes), options, name);
}

}  // namespace vdk::image
