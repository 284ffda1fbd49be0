/*
 * Turns a console image file into an XexReadResult: the header facts in info, a view of the stored
 * image bytes, and a status. ReadXex makes one Reader and calls its Run, which works through the
 * file in a fixed order and stops at the first Refusal; an empty Check means go on. Bytes are
 * fetched through Range, which checks bounds against the file size and notes when the source
 * itself fails. Nothing is decrypted or decompressed here: PE headers are read at once only for an
 * image stored plain, and detail::ReadPeHeaders is shared so that a decoded image can pass the
 * same checks.
 */
#include <cstring>
#include <map>
#include <utility>

#include <fmt/format.h>

#include <vdkruntime/image/image_status.h>
#include <vdkruntime/image/pe_format.h>
#include <vdkruntime/image/xex_format.h>
#include <vdkruntime/image/xex_reader.h>

#include "byte_view.h"
#include "image_log.h"
#include "refusal.h"

namespace vdk::image {
namespace {

using detail::ByteView;

using detail::Check;
using detail::Refuse;

// Holds the state the steps of one Run share: the optional header map, the end of the header table
// and the sums of the basic runs. Run adds to these without clearing them, so a Reader serves one
// file and one Run.
class Reader {
 public:
  // The size is taken once, so every bounds check and message in a run uses the same number.
  explicit Reader(XexSource& source) : source_(source), size_(source.size()) {}

  // A failed read of a range the file holds is the source's fault, not the image's.
  bool read_failed() const { return read_failed_; }
  // The stored image's bytes once Run has passed.
  std::span<const uint8_t> stored_image() const { return stored_image_; }

  // The order matters. ReadHeader fills optional_ and table_end_, which the later steps look up;
  // ReadFileFormat sets the encryption type that tells ReadAddresses whether to copy a key;
  // ReadAddresses sets image_size, which ReadStoredImage measures the data against. A refusal
  // leaves in info whatever the earlier steps wrote.
  Check Run(XexInfo& info) {
    if (Check c = ReadHeader(info)) return c;
    if (Check c = ReadFileFormat(info)) return c;
    if (info.module_flags & xex::kModuleAnyPatch) {
      return Refuse(kStatusNotSupported, "patch images are not supported (module flags {:08X})",
                    info.module_flags);
    }
    if (Check c = ReadAddresses(info)) return c;
    if (Check c = ReadOriginalName(info)) return c;
    if (Check c = ReadExecutionInfo(info)) return c;
    if (Check c = ReadImports(info)) return c;
    return ReadStoredImage(info);
  }

 private:
  // The bytes of a range, or nothing when it leaves the file or cannot be read.
  std::optional<ByteView> Range(uint64_t offset, uint64_t length) {
    // Comparing length with what is left avoids the sum offset + length, which could wrap. In a
    // 100-byte file, offset 90 with length 20 fails because 20 > 10; offset 100 with length 0
    // passes.
    if (offset > size_ || length > size_ - offset) return std::nullopt;
    std::optional<std::span<const uint8_t>> bytes = source_.Bytes(offset, length);
    // The range is known to lie in the file here, so a missing or short answer can only come from
    // the source. Callers get the same empty result as for a bad range; read_failed_ keeps the two
    // apart for ReadXex.
    if (!bytes || bytes->size() != length) {
      read_failed_ = true;
      return std::nullopt;
    }
    return ByteView(*bytes);
  }
  // Reads one fixed-size record at a file offset. Empty covers both a record that leaves the file
  // and a failed read.
  template <typename Record>
  std::optional<Record> ReadRecord(uint64_t offset) {
    std::optional<ByteView> bytes = Range(offset, sizeof(Record));
    return bytes ? bytes->Read<Record>(0) : std::nullopt;
  }

  Check ReadHeader(XexInfo& info) {
    auto header = ReadRecord<xex::Header>(0);
    if (!header) {
      return Refuse(kStatusFileCorruptError, "file is {} bytes, shorter than the {}-byte header",
                    size_, sizeof(xex::Header));
    }
    if (header->magic != xex::kMagic) {
      return Refuse(kStatusInvalidImageFormat, "magic is {:08X}, not XEX2",
                    static_cast<uint32_t>(header->magic));
    }
    info.module_flags = header->module_flags;
    info.pe_data_offset = header->pe_data_offset;
    info.security_info_offset = header->security_info_offset;
    // Widened to 64 bits so that the table size below cannot wrap, whatever count the file claims.
    uint64_t count = header->optional_header_count;
    // Also kept as the lowest offset ReadStoredImage accepts for the image data, so that the data
    // cannot overlap the header table.
    table_end_ = sizeof(xex::Header) + count * sizeof(xex::OptionalHeader);
    if (table_end_ > size_) {
      return Refuse(kStatusFileCorruptError, "{} optional headers leave the file ({} bytes)", count,
                    size_);
    }
    // A large file could hold a huge table and still pass the check above; this bounds the loop
    // and the map.
    if (count > kMaxOptionalHeaders) {
      return Refuse(kStatusFileCorruptError, "{} optional headers, more than {}", count,
                    kMaxOptionalHeaders);
    }
    // The table was just shown to fit in the file, so an empty result here means a failed read,
    // hence the different status.
    std::optional<ByteView> table = Range(sizeof(xex::Header), table_end_ - sizeof(xex::Header));
    if (!table) return Refuse(kStatusUnsuccessful, "the optional headers cannot be read");
    for (uint64_t i = 0; i < count; ++i) {
      // The table spans exactly count records, so each Read finds a whole one and the optional can
      // be dereferenced directly.
      auto entry = *table->Read<xex::OptionalHeader>(i * sizeof(xex::OptionalHeader));
      optional_.emplace(entry.key, entry.value);  // the first of duplicate keys counts
    }
    return std::nullopt;
  }

  // For headers whose table word is the value itself. Block treats the same word as a file offset,
  // so the key decides which of the two to call.
  std::optional<uint32_t> InlineValue(uint32_t key) const {
    auto it = optional_.find(key);
    if (it == optional_.end()) return std::nullopt;
    return it->second;
  }

  // The data of a header kept in the file: a sized block or a run of words. Fails when the
  // header is absent (found = false) or when its data leaves the file.
  Check Block(uint32_t key, std::optional<ByteView>& out) {
    // Cleared first, so an absent header passes with out empty. Each caller then decides whether
    // absence matters: ReadFileFormat refuses, while the name, execution info and import steps
    // just move on.
    out.reset();
    auto it = optional_.find(key);
    if (it == optional_.end()) return std::nullopt;
    uint32_t offset = it->second;
    uint64_t length = 0;
    // The low bits of the key say how long the data is. One special value means the first word at
    // the offset holds the length in bytes.
    if ((key & xex::kKeySizeMask) == xex::kKeySizeInBlock) {
      std::optional<ByteView> size = Range(offset, 4);
      if (!size) {
        return Refuse(kStatusFileCorruptError, "header {:08X} at {:#x} leaves the file ({} bytes)",
                      key, offset, size_);
      }
      // The length counts its own word, since the range below starts again at the same offset.
      // Readers of such a block find their data from byte 4 on.
      length = *size->U32Be(0);
    } else {
      // Otherwise the bits count 32-bit words: a 6 there gives 24 bytes.
      length = uint64_t{key & xex::kKeySizeMask} * 4;
    }
    out = Range(offset, length);
    if (!out) {
      return Refuse(kStatusFileCorruptError,
                    "header {:08X} ({} bytes at {:#x}) leaves the file ({} bytes)", key, length,
                    offset, size_);
    }
    return std::nullopt;
  }

  // Settles how the image is stored and refuses every type the later steps have no branch for.
  // That is why ReadStoredImage may treat any encryption other than none as normal, and its
  // default compression case as normal.
  Check ReadFileFormat(XexInfo& info) {
    std::optional<ByteView> block;
    if (Check c = Block(xex::kKeyFileFormatInfo, block)) return c;
    if (!block) return Refuse(kStatusInvalidImageFormat, "no file format info header");
    auto format = block->Read<xex::FileFormatInfo>(0);
    if (!format) {
      return Refuse(kStatusFileCorruptError, "file format info is {} bytes, shorter than {}",
                    block->size(), sizeof(xex::FileFormatInfo));
    }
    // Stored before being judged, so the types are in info even when the image is refused for
    // them.
    info.encryption_type = format->encryption_type;
    info.compression_type = format->compression_type;
    if (info.encryption_type != xex::kEncryptionNone &&
        info.encryption_type != xex::kEncryptionNormal) {
      return Refuse(kStatusNotSupported, "unsupported encryption type {}", info.encryption_type);
    }
    switch (info.compression_type) {
      case xex::kCompressionNone:
        return std::nullopt;
      case xex::kCompressionBasic:
        return ReadBasicRuns(*block, info);
      case xex::kCompressionNormal:
        return ReadNormalInfo(*block, info);
      case xex::kCompressionDelta:
        return Refuse(kStatusNotSupported,
                      "unsupported compression 'delta': a delta image patches another image, "
                      "and only whole images load");
      default:
        return Refuse(kStatusNotSupported, "unsupported compression type {}",
                      info.compression_type);
    }
  }

  // The block's length word is the record's info size: whole runs of 8 bytes after the record.
  Check ReadBasicRuns(const ByteView& block, XexInfo& info) {
    // Cannot go below zero: ReadFileFormat has already read a whole FileFormatInfo from this
    // block.
    uint64_t runs_bytes = block.size() - sizeof(xex::FileFormatInfo);
    if (runs_bytes % sizeof(xex::BasicBlock) != 0) {
      return Refuse(kStatusFileCorruptError,
                    "file format info of {} bytes holds no whole number of basic blocks",
                    block.size());
    }
    for (uint64_t at = sizeof(xex::FileFormatInfo); at < block.size();
         at += sizeof(xex::BasicBlock)) {
      auto run = *block.Read<xex::BasicBlock>(at);
      info.basic_runs.push_back({run.data_size, run.zero_size});
      // Two sums, because a run stores only its data while its zeros exist only in the image. Runs
      // of (0x1000 data, 0x200 zero) and (0x800, 0) take 0x1800 stored bytes and give 0x1A00 image
      // bytes. ReadStoredImage checks each sum against its own limit.
      basic_data_ += run.data_size;
      basic_total_ += uint64_t{run.data_size} + run.zero_size;
    }
    return std::nullopt;
  }

  // Reads the window size and the size and hash of the first block only. Touches no Reader state,
  // hence static.
  static Check ReadNormalInfo(const ByteView& block, XexInfo& info) {
    auto window = block.U32Be(xex::kNormalWindowSizeOffset);
    auto first = block.Sub(xex::kNormalFirstBlockOffset, xex::kBlockInfoSize);
    if (!window || !first) {
      return Refuse(kStatusFileCorruptError,
                    "file format info of {} bytes is too short for normal compression",
                    block.size());
    }
    info.lzx_window = *window;
    // A power of two shares no bit with the number below it: 0x8000 & 0x7FFF is 0, while 0x9000 &
    // 0x8FFF is 0x8000 and is refused. DecodeLzx takes the window as an exponent, so no other size
    // could be passed on to it.
    if (*window < xex::kMinLzxWindow || *window > xex::kMaxLzxWindow ||
        (*window & (*window - 1)) != 0) {
      return Refuse(kStatusFileCorruptError,
                    "LZX window of {:#x} bytes is not a power of two from {:#x} to {:#x}", *window,
                    xex::kMinLzxWindow, xex::kMaxLzxWindow);
    }
    // The block info is a size word followed by the hash, so the hash is copied from byte 4. Sub
    // has already checked that both are there.
    info.first_block_size = *first->U32Be(0);
    std::memcpy(info.first_block_hash.data(), first->bytes().data() + 4, xex::kBlockHashSize);
    return std::nullopt;
  }

  // Needs encryption_type from ReadFileFormat and security_info_offset from ReadHeader. Fixes
  // where the image lies in guest memory and checks that the entry point falls inside it.
  Check ReadAddresses(XexInfo& info) {
    auto entry = InlineValue(xex::kKeyEntryPoint);
    if (!entry) return Refuse(kStatusInvalidImageFormat, "no entry point header");
    info.entry_point = *entry;
    info.original_base = InlineValue(xex::kKeyOriginalBaseAddress);
    auto security = ReadRecord<xex::SecurityInfo>(info.security_info_offset);
    if (!security) {
      return Refuse(kStatusFileCorruptError, "security info at {:#x} leaves the file ({} bytes)",
                    info.security_info_offset, size_);
    }
    info.image_size = security->image_size;
    // The key is copied as stored, and only for an encrypted image; otherwise stored_image_key
    // keeps its initial value.
    if (info.encryption_type == xex::kEncryptionNormal) {
      std::optional<ByteView> key = Range(
          uint64_t{info.security_info_offset} + xex::kSecurityImageKeyOffset, xex::kImageKeySize);
      if (!key) {
        return Refuse(kStatusFileCorruptError,
                      "security info at {:#x} is too short to hold the image key",
                      info.security_info_offset);
      }
      std::memcpy(info.stored_image_key.data(), key->bytes().data(), xex::kImageKeySize);
    }
    // The optional header wins over the load address in the security info, which serves only when
    // that header is absent.
    info.image_base = InlineValue(xex::kKeyImageBaseAddress).value_or(security->load_address);
    // Computed in 64 bits, since an image may end exactly at the top of the space: 0xFFFF0000 +
    // 0x10000 is 0x100000000, which passes and would be 0 in 32 bits.
    uint64_t end = uint64_t{info.image_base} + info.image_size;
    if (info.image_size == 0 || end > 0x100000000ull) {
      return Refuse(kStatusFileCorruptError,
                    "image of {:#x} bytes at {:08X} leaves the guest space", info.image_size,
                    info.image_base);
    }
    // The end is exclusive. For 0x10000 bytes at 82000000, entry 8200FFFC passes, 82010000 is
    // outside, and 82000002 fails the alignment test.
    if (info.entry_point < info.image_base || info.entry_point >= end ||
        (info.entry_point & 3) != 0) {
      return Refuse(kStatusFileCorruptError,
                    "entry point {:08X} is not a word-aligned address in the image {:08X}-{:08X}",
                    info.entry_point, info.image_base, end - 1);
    }
    return std::nullopt;
  }

  // The name is optional: without the header original_pe_name stays as it was.
  Check ReadOriginalName(XexInfo& info) {
    std::optional<ByteView> block;
    if (Check c = Block(xex::kKeyOriginalPeName, block)) return c;
    // Starts at byte 4, past the block's length word.
    if (block) info.original_pe_name = block->Text(4, block->size());
    return std::nullopt;
  }

  // Neither header is required. A missing stack size becomes 0, and a missing or short execution
  // record leaves title_id untouched.
  Check ReadExecutionInfo(XexInfo& info) {
    info.default_stack_size = InlineValue(xex::kKeyDefaultStackSize).value_or(0);
    std::optional<ByteView> block;
    if (Check c = Block(xex::kKeyExecutionInfo, block)) return c;
    if (!block) return std::nullopt;
    // The key gives the block's length in words: always the six of the record.
    if (auto execution = block->Read<xex::ExecutionInfo>(0)) info.title_id = execution->title_id;
    return std::nullopt;
  }

  // The block holds a header, a table of names, then one record per library, each followed by its
  // import addresses. A library refers to its name by position in the table, so the names are
  // split out first. No import header at all is accepted and leaves imports empty.
  Check ReadImports(XexInfo& info) {
    std::optional<ByteView> block;
    if (Check c = Block(xex::kKeyImportLibraries, block)) return c;
    if (!block) return std::nullopt;
    auto header = block->Read<xex::ImportLibrariesHeader>(0);
    if (!header) return Refuse(kStatusFileCorruptError, "import libraries header is truncated");
    auto strings = block->Sub(sizeof(xex::ImportLibrariesHeader), header->string_table_size);
    if (!strings) {
      return Refuse(kStatusFileCorruptError,
                    "import name table of {} bytes leaves the {}-byte import block",
                    static_cast<uint32_t>(header->string_table_size), block->size());
    }
    // Names end with a zero; zeros that pad a name to a word boundary start no name.
    std::vector<std::string> names;
    // For "ab", two zeros, then "cd", the names start at 0 and 4 and get indexes 0 and 1; the
    // second zero is skipped as padding. A name starts at a nonzero byte, so it has at least one
    // character and i moves on each turn.
    for (uint64_t i = 0; i < strings->size();) {
      if (strings->bytes()[i] == 0) {
        ++i;
        continue;
      }
      names.push_back(strings->Text(i, strings->size() - i));
      i += names.back().size();
    }
    // The library records begin right where the name table ends.
    uint64_t offset = sizeof(xex::ImportLibrariesHeader) + uint64_t{header->string_table_size};
    for (uint32_t n = 0; n < header->library_count; ++n) {
      auto library = block->Read<xex::ImportLibrary>(offset);
      if (!library) {
        return Refuse(kStatusFileCorruptError, "import library {} of {} leaves the import block", n,
                      static_cast<uint32_t>(header->library_count));
      }
      uint32_t count = library->import_count;
      // In 64 bits, as count times 4 could wrap in 32. Three imports need the record plus 12
      // bytes.
      uint64_t needed = sizeof(xex::ImportLibrary) + uint64_t{count} * 4;
      // Both halves are needed. The size must cover the addresses it claims and must stay inside
      // the block; together they bound the reserve below, let the address reads be dereferenced
      // unchecked, and make offset advance by at least one record.
      if (library->size < needed || !block->Contains(offset, library->size)) {
        return Refuse(kStatusFileCorruptError,
                      "import library {} has size {} for {} records, or leaves the import block", n,
                      static_cast<uint32_t>(library->size), count);
      }
      // An index into the names collected above, not a byte offset into the table.
      if (library->name_index >= names.size()) {
        return Refuse(kStatusFileCorruptError, "import library {} names string {} of {}", n,
                      static_cast<uint16_t>(library->name_index), names.size());
      }
      // Added only after this library's checks passed. Libraries accepted earlier stay in info if
      // a later one is refused.
      XexImportLibrary& out = info.imports.emplace_back();
      out.name = names[library->name_index];
      out.id = library->id;
      out.version = library->version;
      out.min_version = library->min_version;
      out.record_addresses.reserve(count);
      for (uint32_t r = 0; r < count; ++r) {
        out.record_addresses.push_back(*block->U32Be(offset + sizeof(xex::ImportLibrary) + r * 4));
      }
      // Steps by the declared size, not by needed, so extra bytes at the end of a record are
      // skipped.
      offset += library->size;
    }
    return std::nullopt;
  }

  // Last step: checks that the file holds enough data for the declared storage, then takes a view
  // of it. It relies on the types, sums and sizes set by the earlier steps.
  Check ReadStoredImage(XexInfo& info) {
    if (info.pe_data_offset < table_end_ || info.pe_data_offset > size_) {
      return Refuse(kStatusFileCorruptError,
                    "image data offset {:#x} is outside the file's data ({:#x} to {:#x})",
                    info.pe_data_offset, table_end_, size_);
    }
    // The check above keeps this from wrapping below zero. With 100 bytes left, usable is 100 for
    // clear data and 96 for encrypted data.
    uint64_t stored = size_ - info.pe_data_offset;
    bool encrypted = info.encryption_type != xex::kEncryptionNone;
    // Encrypted data decrypts in whole AES blocks: a partial last block is no part of it.
    uint64_t usable = encrypted ? stored & ~uint64_t{15} : stored;
    switch (info.compression_type) {
      case xex::kCompressionNone:
        if (stored < info.image_size) {
          return Refuse(kStatusFileCorruptError, "image data truncated: {} of {} bytes stored",
                        stored, info.image_size);
        }
        // Together with the check above, this means the whole image lies in complete AES blocks: a
        // multiple of 16 that fits in stored also fits in usable.
        if (encrypted && info.image_size % 16 != 0) {
          return Refuse(kStatusFileCorruptError,
                        "encrypted image of {:#x} bytes is no whole number of AES blocks",
                        info.image_size);
        }
        break;
      case xex::kCompressionBasic:
        // Only too much is refused; runs that give less than image_size pass.
        if (basic_total_ > info.image_size) {
          return Refuse(kStatusFileCorruptError,
                        "basic blocks give {:#x} bytes, more than the {:#x}-byte image",
                        basic_total_, info.image_size);
        }
        // Compared with usable, since bytes in a partial last AES block cannot be decrypted.
        if (basic_data_ > usable) {
          return Refuse(kStatusFileCorruptError,
                        "image data truncated: basic blocks need {} stored bytes, {} present",
                        basic_data_, usable);
        }
        break;
      default:  // normal: the rest of the chain is walked as it is decoded
        if (info.first_block_size > usable) {
          return Refuse(kStatusFileCorruptError,
                        "image data truncated: the first block of {} bytes leaves the {} bytes "
                        "stored",
                        info.first_block_size, usable);
        }
        break;
    }
    const bool plain = !encrypted && info.compression_type == xex::kCompressionNone;
    // A plain image is cut to image_size, dropping whatever follows it in the file. Encoded data
    // keeps everything to the end of the file, as its length is not the image's.
    std::optional<ByteView> image = Range(info.pe_data_offset, plain ? info.image_size : stored);
    if (!image) return Refuse(kStatusUnsuccessful, "the stored image cannot be read");
    // A view, not a copy: it holds only while the bytes handed out by the source do.
    stored_image_ = image->bytes();
    if (!plain) return std::nullopt;  // checked once decoded
    return detail::ReadPeHeaders(*image, info);
  }

  // Held by reference, so the source must outlive the Reader.
  XexSource& source_;
  const uint64_t size_;
  bool read_failed_ = false;
  std::span<const uint8_t> stored_image_;
  uint64_t table_end_ = 0;
  uint64_t basic_data_ = 0;   // stored bytes the basic runs take
  uint64_t basic_total_ = 0;  // image bytes they give
  // Key to table word, which is either the value itself or a file offset.
  std::map<uint32_t, uint32_t> optional_;
};

}  // namespace

namespace detail {

// The stored image is laid out as in memory; its PE headers must be present and every section
// must lie inside the image.
Check ReadPeHeaders(const ByteView& image, XexInfo& info) {
  // An image too short to hold the word gives an empty optional, which compares unequal to the
  // magic, so it is refused here too. The signature test below relies on the same rule.
  if (image.U16Le(0) != pe::kDosMagic) {
    return Refuse(kStatusInvalidImageFormat, "the stored image has no PE header (no MZ)");
  }
  auto nt = image.U32Le(pe::kDosNewHeaderOffset);
  if (!nt || image.U32Le(*nt) != pe::kSignature) {
    return Refuse(kStatusInvalidImageFormat, "the stored image has no PE signature");
  }
  // The file header follows the four signature bytes. Widened first, so an offset near the 32-bit
  // limit cannot wrap back into the image.
  uint64_t file_header = uint64_t{*nt} + 4;
  if (!image.Contains(file_header, pe::kFileHeaderSize)) {
    return Refuse(kStatusFileCorruptError, "the PE file header leaves the image");
  }
  info.pe_machine = *image.U16Le(file_header + pe::kFileMachine);
  uint16_t section_count = *image.U16Le(file_header + pe::kFileSectionCount);
  // The section table follows the optional header, whose size the file header gives. With the
  // signature at 0x80, the file header is at 0x84, its 20 bytes end at 0x98, and an optional
  // header of 0xE0 bytes puts the sections at 0x178.
  uint64_t sections =
      file_header + pe::kFileHeaderSize + *image.U16Le(file_header + pe::kFileOptionalHeaderSize);
  // Covers the whole table at once, so the field reads in the loop can be dereferenced without
  // checks.
  if (!image.Contains(sections, uint64_t{section_count} * pe::kSectionHeaderSize)) {
    return Refuse(kStatusFileCorruptError, "{} PE section headers leave the image", section_count);
  }
  for (uint32_t i = 0; i < section_count; ++i) {
    uint64_t at = sections + uint64_t{i} * pe::kSectionHeaderSize;
    // Sections are appended, never cleared, so running this twice on the same info would list them
    // twice. A section that is then refused has already been added.
    XexSection& s = info.sections.emplace_back();
    s.name = image.Text(at + pe::kSectionName, pe::kSectionNameSize);
    s.virtual_size = *image.U32Le(at + pe::kSectionVirtualSize);
    s.virtual_address = *image.U32Le(at + pe::kSectionVirtualAddress);
    s.characteristics = *image.U32Le(at + pe::kSectionCharacteristics);
    // Measured against the declared image_size in 64 bits. A section may end exactly at the end:
    // 0xF000 + 0x1000 passes in an image of 0x10000 bytes.
    if (uint64_t{s.virtual_address} + s.virtual_size > info.image_size) {
      return Refuse(kStatusFileCorruptError,
                    "PE section '{}' ({:#x} bytes at {:#x}) leaves the {:#x}-byte image", s.name,
                    s.virtual_size, s.virtual_address, info.image_size);
    }
  }
  return std::nullopt;
}

// Needs pe_machine, so call it only after ReadPeHeaders has passed. A foreign machine is logged
// and the image still loads.
void WarnOfForeignMachine(const XexInfo& info) {
  if (info.pe_machine != pe::kMachinePowerPcBigEndian) {
    VDK_LOG_WARN(ImageLog(), "Console image PE machine is {:04X}, not {:04X}", info.pe_machine,
                 pe::kMachinePowerPcBigEndian);
  }
}

}  // namespace detail

// On refusal the result carries the status and whatever info was filled so far, but no stored
// image.
XexReadResult ReadXex(XexSource& source) {
  XexReadResult result;
  Reader reader(source);
  if (Check refusal = reader.Run(result.info)) {
    // Steps report an unreadable range as if it left the file. When the source was at fault, that
    // status and text would blame the image, so both are replaced before logging.
    if (reader.read_failed()) {
      *refusal = Refuse(kStatusUnsuccessful, "the file cannot be read");
    }
    VDK_LOG_ERROR(detail::ImageLog(), "Console image refused: {}", refusal->reason);
    result.status = refusal->status;
    return result;
  }
  result.stored_image = reader.stored_image();
  // An encoded image has had no PE headers read yet, so its machine is still unknown.
  if (!result.encoded()) detail::WarnOfForeignMachine(result.info);
  result.status = kStatusSuccess;
  return result;
}

// Wraps bytes already in memory as a source that lives for this call only, then takes the same
// path as above.
XexReadResult ReadXex(std::span<const uint8_t> file) {
  XexMemorySource source(file);
  return ReadXex(source);
}

// Accepts any value, so it can also name the type of an image that was refused. The strings are
// literals and need no freeing.
const char* EncryptionName(uint16_t type) {
  switch (type) {
    case xex::kEncryptionNone:
      return "none";
    case xex::kEncryptionNormal:
      return "normal";
    default:
      return "unknown";
  }
}

// Delta has a name although ReadFileFormat refuses it, so a message can still say what the image
// was.
const char* CompressionName(uint16_t type) {
  switch (type) {
    case xex::kCompressionNone:
      return "none";
    case xex::kCompressionBasic:
      return "basic";
    case xex::kCompressionNormal:
      return "normal";
    case xex::kCompressionDelta:
      return "delta";
    default:
      return "unknown";
  }
}

}  // namespace vdk::image
