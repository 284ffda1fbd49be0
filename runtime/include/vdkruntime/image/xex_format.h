// The console image container: a big-endian header, a table of optional headers, a security info
// block, then the stored PE image. Records here are the file's own layouts; their fields are read
// only through the bounds-checked reader (xex_reader.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>

namespace vdk::image::xex {

inline constexpr uint32_t kMagic = 0x58455832;  // "XEX2"

// Module flags of the header.
inline constexpr uint32_t kModuleTitle = 0x00000001;
inline constexpr uint32_t kModuleExportsToTitle = 0x00000002;
inline constexpr uint32_t kModuleSystemDebugger = 0x00000004;
inline constexpr uint32_t kModuleDll = 0x00000008;
inline constexpr uint32_t kModulePatch = 0x00000010;
inline constexpr uint32_t kModulePatchFull = 0x00000020;
inline constexpr uint32_t kModulePatchDelta = 0x00000040;
inline constexpr uint32_t kModuleUserMode = 0x00000080;
inline constexpr uint32_t kModuleAnyPatch = kModulePatch | kModulePatchFull | kModulePatchDelta;

// The file's first bytes.
struct Header {
  be_u32 magic;
  be_u32 module_flags;
  be_u32 pe_data_offset;  // the stored PE image starts here and runs to the end of the file
  be_u32 reserved;
  be_u32 security_info_offset;
  be_u32 optional_header_count;  // entries of OptionalHeader follow the header
};
VDK_RECORD_SIZE(Header, 24);
VDK_RECORD_OFFSET(Header, security_info_offset, 16);

// One entry of the optional-header table. The key's low byte says where the data is: 0x00 or
// 0x01, the value itself is the data; 0xFF, the value is the file offset of a block whose first
// word is the block's length in bytes; any other n, the value is the offset of n words.
struct OptionalHeader {
  be_u32 key;
  be_u32 value;
};
VDK_RECORD_SIZE(OptionalHeader, 8);

inline constexpr uint32_t kKeySizeMask = 0xFF;
inline constexpr uint32_t kKeySizeInBlock = 0xFF;

// Optional-header keys this loader reads.
inline constexpr uint32_t kKeyFileFormatInfo = 0x000003FF;
inline constexpr uint32_t kKeyDeltaPatchDescriptor = 0x000005FF;
inline constexpr uint32_t kKeyOriginalBaseAddress = 0x00010001;
inline constexpr uint32_t kKeyEntryPoint = 0x00010100;
inline constexpr uint32_t kKeyImageBaseAddress = 0x00010201;
inline constexpr uint32_t kKeyImportLibraries = 0x000103FF;
inline constexpr uint32_t kKeyOriginalPeName = 0x000183FF;
inline constexpr uint32_t kKeyDefaultStackSize = 0x00020200;  // the value: the main thread's stack
inline constexpr uint32_t kKeyExecutionInfo = 0x00040006;

// The file format info block (key kKeyFileFormatInfo); compression details follow it.
struct FileFormatInfo {
  be_u32 info_size;
  be_u16 encryption_type;
  be_u16 compression_type;
};
VDK_RECORD_SIZE(FileFormatInfo, 8);

inline constexpr uint16_t kEncryptionNone = 0;
inline constexpr uint16_t kEncryptionNormal = 1;

inline constexpr uint16_t kCompressionNone = 0;
inline constexpr uint16_t kCompressionBasic = 1;   // runs of stored bytes and zero fill
inline constexpr uint16_t kCompressionNormal = 2;  // LZX-compressed blocks
inline constexpr uint16_t kCompressionDelta = 3;   // a patch against another image

// Compression details follow the file format info record, as its info_size gives them.
// Basic: info_size / 8 - 1 blocks, each a run of data_size stored bytes followed by zero_size
// zero bytes of the image.
struct BasicBlock {
  be_u32 data_size;
  be_u32 zero_size;
};
VDK_RECORD_SIZE(BasicBlock, 8);

// Normal: the LZX window, then the size and SHA-1 of the first block of the stored data. Each
// block starts with the next block's size and SHA-1 (a size of 0 ends the chain), followed by
// chunks: a big-endian 16-bit length and that many bytes of the LZX stream; a length of 0 ends
// the block's chunks.
inline constexpr uint32_t kNormalWindowSizeOffset = 8;  // u32 after the file format info
inline constexpr uint32_t kNormalFirstBlockOffset = 12;
inline constexpr uint32_t kBlockInfoSize = 24;  // u32 block size, then 20 bytes of SHA-1
inline constexpr uint32_t kBlockHashSize = 20;
inline constexpr uint32_t kMinLzxWindow = 0x8000;
inline constexpr uint32_t kMaxLzxWindow = 0x200000;

// The execution info (key kKeyExecutionInfo): six words that identify the title.
struct ExecutionInfo {
  be_u32 media_id;
  be_u32 version;
  be_u32 base_version;
  be_u32 title_id;
  be_u8 platform;
  be_u8 executable_table;
  be_u8 disc_number;
  be_u8 disc_count;
  be_u32 savegame_id;
};
VDK_RECORD_SIZE(ExecutionInfo, 24);
VDK_RECORD_OFFSET(ExecutionInfo, title_id, 12);

// The start of the security info block, up to the load address (the rest: digests, keys, page
// descriptors, is not read).
struct SecurityInfo {
  be_u32 header_size;
  be_u32 image_size;  // bytes of the image in guest memory
  Pad<256> rsa_signature;
  be_u32 info_size;
  be_u32 image_flags;
  be_u32 load_address;  // guest address of the image's first byte
};
VDK_RECORD_SIZE(SecurityInfo, 0x114);
VDK_RECORD_OFFSET(SecurityInfo, image_size, 4);
VDK_RECORD_OFFSET(SecurityInfo, load_address, 0x110);
// The image key of an encrypted image: 16 bytes at this offset of the security info, themselves
// encrypted (AES-128, ECB) under the console's key.
inline constexpr uint32_t kSecurityImageKeyOffset = 0x150;
inline constexpr uint32_t kImageKeySize = 16;

// The import libraries block (key kKeyImportLibraries): this header, a string table of
// library names (each ended by zero, padded with zeros), then library_count ImportLibrary
// records, each followed by its import_count record addresses (be_u32 each).
struct ImportLibrariesHeader {
  be_u32 size;
  be_u32 string_table_size;
  be_u32 library_count;
};
VDK_RECORD_SIZE(ImportLibrariesHeader, 12);

struct ImportLibrary {
  be_u32 size;  // this record and its record addresses
  Pad<20> next_digest;
  be_u32 id;
  be_u32 version;
  be_u32 min_version;
  be_u16 name_index;  // index of the name in the string table
  be_u16 import_count;
};
VDK_RECORD_SIZE(ImportLibrary, 40);
VDK_RECORD_OFFSET(ImportLibrary, name_index, 36);

// The word at an import record's guest address, once the image is in memory: kind in the top
// byte, the library's index in the next, the export's ordinal in the low half.
inline constexpr uint32_t kImportKindShift = 24;
inline constexpr uint32_t kImportLibraryShift = 16;
inline constexpr uint32_t kImportOrdinalMask = 0xFFFF;
inline constexpr uint8_t kImportKindVariable = 0;
inline constexpr uint8_t kImportKindThunk = 1;

}  // namespace vdk::image::xex
