#include <cerrno>
#include <cstring>
#include <list>
#include <system_error>

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A host file read range by range as the reader asks: nothing of it is read before the header
// has been checked, and only the ranges the header names are read at all.
class FileSource final : public XexSource {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  uint64_t size() const override { return size_; }
  std::optional<std::span<const uint8_t>> Bytes(uint64_t offset, uint64_t length) override {
    std::vector<uint8_t>& bytes = ranges_.emplace_back(length);
    for (uint64_t done = 0; done < length;) {
      const ssize_t got =
          pread(fd_, bytes.data() + done, length - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return std::nullopt;  // an error, or the file shrank meanwhile
      done += static_cast<uint64_t>(got);
    }
    return std::span<const uint8_t>(bytes);
  }

 private:
  const int fd_;
  const uint64_t size_;
  std::list<std::vector<uint8_t>> ranges_;  // every range read, so that views of them stay valid
};

// How the file stores the image, for the log line.
std::string Form(const XexInfo& info) {
  if (info.encryption_type == xex::kEncryptionNone &&
      info.compression_type == xex::kCompressionNone)
    return "stored plain";
  return fmt::format("encryption '{}', compression '{}'", EncryptionName(info.encryption_type),
                     CompressionName(info.compression_type));
}

LoadResult LoadFromSource(memory::GuestMemory& memory, XexSource& source,
                          const LoadOptions& options, const std::string& name) {
  XexReadResult read = ReadXex(source);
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
  // A plain stored image is the memory image: copy it whole; bytes the file holds beyond the
  // image size are not part of it. An encrypted or compressed one is decoded in place.
  uint8_t* target = memory.base() + info.image_base;
  if (!read.encoded()) {
    std::memcpy(target, read.stored_image.data(), info.image_size);
  } else {
    const DecodeResult decoded =
        DecodeImage(read, std::span<uint8_t>(target, info.image_size), KeysFromSettings());
    if (decoded.status != kStatusSuccess) {
      VDK_LOG_ERROR(detail::ImageLog(), "Console image refused: {}", decoded.reason);
      VDK_LOG_ERROR(detail::ImageLog(), "Console image {} not loaded: {:08X}", name,
                    decoded.status);
      return Failed(decoded.status);
    }
  }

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
               "Console image {} loaded ({}): {:#x} bytes at {:08X}, entry point {:08X}, {} "
               "sections, {} import libraries (not bound)",
               name, Form(info), info.image_size, info.image_base, info.entry_point,
               info.sections.size(), info.imports.size());
  return result;
}

}  // namespace

LoadResult LoadImage(memory::GuestMemory& memory, std::span<const uint8_t> file,
                     const LoadOptions& options, const std::string& name) {
  XexMemorySource source(file);
  return LoadFromSource(memory, source, options, name);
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
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat opened {};
  if (fd < 0 || fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {}: cannot be opened as a file: {}", name,
                  std::strerror(errno));
    if (fd >= 0) close(fd);
    return Failed(kStatusUnsuccessful);
  }
  FileSource source(fd, static_cast<uint64_t>(opened.st_size));
  if (source.size() > kMaxImageFileBytes) {
    VDK_LOG_ERROR(detail::ImageLog(), "Console image {} refused: {} bytes, more than {}", name,
                  source.size(), kMaxImageFileBytes);
    return Failed(kStatusFileCorruptError);
  }
  return LoadFromSource(memory, source, options, name);
}

}  // namespace vdk::image
