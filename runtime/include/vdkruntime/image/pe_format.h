// The PE image stored inside the console image container. Unlike the container, PE headers are
// little-endian; these are the byte offsets of the fields the loader checks.
#pragma once

#include <cstdint>

namespace vdk::image::pe {

inline constexpr uint16_t kDosMagic = 0x5A4D;          // "MZ"
inline constexpr uint32_t kDosNewHeaderOffset = 0x3C;  // u32: file offset of the PE signature
inline constexpr uint32_t kDosHeaderSize = 0x40;
inline constexpr uint32_t kSignature = 0x00004550;  // "PE\0\0"

// The file header follows the signature.
inline constexpr uint32_t kFileHeaderSize = 20;
inline constexpr uint32_t kFileMachine = 0;              // u16
inline constexpr uint32_t kFileSectionCount = 2;         // u16
inline constexpr uint32_t kFileOptionalHeaderSize = 16;  // u16
inline constexpr uint16_t kMachinePowerPcBigEndian = 0x01F2;

// Section headers follow the optional header.
inline constexpr uint32_t kSectionHeaderSize = 40;
inline constexpr uint32_t kSectionName = 0;  // 8 bytes, zero-padded
inline constexpr uint32_t kSectionNameSize = 8;
inline constexpr uint32_t kSectionVirtualSize = 8;       // u32
inline constexpr uint32_t kSectionVirtualAddress = 12;   // u32, relative to the image base
inline constexpr uint32_t kSectionRawSize = 16;          // u32
inline constexpr uint32_t kSectionRawOffset = 20;        // u32
inline constexpr uint32_t kSectionCharacteristics = 36;  // u32

}  // namespace vdk::image::pe
