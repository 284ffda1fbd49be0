// Loads a console image into guest memory: reads the container (xex_reader.h), commits the
// image's guest range, copies the stored image (which the container keeps in its memory layout:
// the PE headers and each section at its virtual address) to the load address and records the
// entry point. An encrypted or compressed image (xex_reader.h: DecodeImage) is decrypted with
// the keys of the settings image_retail_key and image_development_key and decompressed into the
// committed range, then checked as a plain one.
//
// Import thunks are not bound here: binding needs each library's ordinal-to-export table, which
// the runtime does not have. The result lists each import library's name and its records (the
// guest address, kind and ordinal found in the loaded image) for a later binding step.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <vdkruntime/guest_memory.h>
#include <vdkruntime/image/image_status.h>
#include <vdkruntime/image/xex_reader.h>

namespace vdk::image {

// One import record of the loaded image, decoded from the word at its guest address.
struct ImportRecord {
  uint32_t address = 0;
  uint8_t kind = 0;  // xex::kImportKindVariable or xex::kImportKindThunk
  uint8_t library_index = 0;
  uint16_t ordinal = 0;
};

struct ImportLibraryRecords {
  std::string name;
  uint32_t version = 0;
  std::vector<ImportRecord> records;
};

struct LoadResult {
  uint32_t status = kStatusUnsuccessful;  // kStatusSuccess when the image is in memory
  uint32_t entry_point = 0;
  uint32_t image_base = 0;
  uint32_t image_size = 0;
  std::string original_pe_name;
  uint32_t title_id = 0;            // 0 when the image has no execution info
  uint32_t default_stack_size = 0;  // 0 when the image does not say
  std::vector<ImportLibraryRecords> imports;
};

struct LoadOptions {
  // When region_size is not zero the image must lie inside [region_base, region_base +
  // region_size): the range the recompiled code was built for (its image description). Without
  // it the image must lie inside the console's image range, kImageRangeBegin to kImageRangeEnd.
  uint32_t region_base = 0;
  uint32_t region_size = 0;
};

inline constexpr uint32_t kImageRangeBegin = 0x80000000;
inline constexpr uint32_t kImageRangeEnd = 0x90000000;
// Files larger than this are refused before they are read.
inline constexpr uint64_t kMaxImageFileBytes = 0x20000000;

// From bytes already in host memory; `name` only labels the log lines.
LoadResult LoadImage(memory::GuestMemory& memory, std::span<const uint8_t> file,
                     const LoadOptions& options = {}, const std::string& name = "<memory>");
// From a host file: kStatusNoSuchFile when it does not exist, kStatusFileIsADirectory for a
// directory, kStatusFileCorruptError for a file above kMaxImageFileBytes. The header is read and
// checked first; then only the ranges it names (its blocks and the stored image), each checked
// against the file's size before it is read.
LoadResult LoadImage(memory::GuestMemory& memory, const std::filesystem::path& path,
                     const LoadOptions& options = {});

}  // namespace vdk::image
