// Records and globals of the services the game's code shares: the table of random numbers and the
// surface material records.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

namespace tavo::resource::shared {

// ---- The table of random numbers ----------------------------------------------------------------

inline constexpr uint32_t kRandomChannels = 50;

// The table and its cursors, one per channel handed out.
struct RandomTable {
  vdk::be_u32 entry_count;
  vdk::be_u32 cursors[kRandomChannels];
  vdk::be_u32 channel_count;  // the next channel number
  vdk::be_u32 range;          // the largest entry plus 1
  vdk::be_f32 scale;          // 1 / range
  vdk::be_u32 entries;        // entry_count unsigned words
};
VDK_RECORD_SIZE(RandomTable, 220);
VDK_RECORD_OFFSET(RandomTable, cursors, 4);
VDK_RECORD_OFFSET(RandomTable, channel_count, 204);
VDK_RECORD_OFFSET(RandomTable, range, 208);
VDK_RECORD_OFFSET(RandomTable, scale, 212);
VDK_RECORD_OFFSET(RandomTable, entries, 216);

inline constexpr vdk::GuestPtr<RandomTable> kRandomTable{0x82C6C080};
// Read by the scalar draws: the cursor steps by 1 + stir mod 255.
inline constexpr vdk::GuestPtr<vdk::be_u32> kRandomStir{0x82B3C72C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kRandomModuleNumber{0x82839514};

// The fatal report of a channel request past the last cursor.
inline constexpr uint16_t kRandomErrorThreshold = 7;
inline constexpr uint16_t kErrorNoRandomChannel = 5;

// ---- Surface materials --------------------------------------------------------------------------

// A geometry part's reference to its surface: a material number (-1: none) and the material.
struct MaterialRef {
  vdk::be_s32 number;
  vdk::be_u32 material;  // a SurfaceMaterial; 0 or 0xFFFFFFFF: none
};
VDK_RECORD_SIZE(MaterialRef, 8);
VDK_RECORD_OFFSET(MaterialRef, material, 4);

struct SurfaceMaterial {
  vdk::be_u16 number;
  vdk::be_u16 flags;
  vdk::be_f32 vector[3];
  vdk::be_f32 value;
  vdk::be_u16 extra;
  vdk::Pad<2> unused_22;
};
VDK_RECORD_SIZE(SurfaceMaterial, 24);
VDK_RECORD_OFFSET(SurfaceMaterial, flags, 2);
VDK_RECORD_OFFSET(SurfaceMaterial, vector, 4);
VDK_RECORD_OFFSET(SurfaceMaterial, value, 16);
VDK_RECORD_OFFSET(SurfaceMaterial, extra, 20);

inline constexpr uint32_t kNoMaterial = 0xFFFFFFFF;
// The fill pattern of memory never written: a pointer holding it was never set.
inline constexpr uint32_t kUnsetPointer = 0xCDCDCDCD;

// The code pointers that create, free and copy MaterialRef records (0: not installed).
inline constexpr vdk::GuestPtr<vdk::be_u32> kMaterialRefCreateSlot{0x82B3C730};
inline constexpr vdk::GuestPtr<vdk::be_u32> kMaterialRefFreeSlot{0x82B3C734};
inline constexpr vdk::GuestPtr<vdk::be_u32> kMaterialRefCopySlot{0x82B3C738};
inline constexpr vdk::GuestPtr<vdk::be_u8> kMaterialModuleNumber{0x82839515};

// The names of flag values 1, 2, 4, 8, 16 and 32 (strings of the console image).
inline constexpr uint32_t kMaterialFlagNames[6] = {0x82014E24, 0x82014E30, 0x82014E3C,
                                                   0x82014E18, 0x82014E04, 0x82014E10};

// The fatal report RaiseMaterialError makes.
inline constexpr uint16_t kMaterialErrorThreshold = 5;
inline constexpr uint16_t kMaterialErrorCode = 1;

}  // namespace tavo::resource::shared
