// The file codecs' records and globals: the bit file over a C-runtime file, the LZ codec's window
// and search tree, the block codec's dictionary and state, and the owners of saved entry tables.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::script::codecs {

// ---- Bit files ---------------------------------------------------------------------------------

// Bits packed into bytes most significant first over an open C-runtime file. Allocated from the
// second engine channel (not cleared), 16 bytes.
struct BitFile {
  vdk::be_u32 file;  // the C-runtime FILE
  vdk::be_u8 mask;   // the pending byte's bit the next bit goes to or comes from
  vdk::Pad<3> unused_5;
  vdk::be_s32 pending;  // writing: the bits so far; reading: the last byte read, -1 after the end
  vdk::be_u32 spare;    // 0 when opened, not used otherwise
};
VDK_RECORD_SIZE(BitFile, 16);
VDK_RECORD_OFFSET(BitFile, mask, 4);
VDK_RECORD_OFFSET(BitFile, pending, 8);
VDK_RECORD_OFFSET(BitFile, spare, 12);

// A new byte starts when the mask is back at its top bit.
inline constexpr uint8_t kFirstBitMask = 0x80;

// ---- The LZ codec ------------------------------------------------------------------------------

// A ring of the last 4096 bytes; positions are 12 bits and wrap.
inline constexpr uint32_t kWindowSize = 4096;
inline constexpr uint32_t kWindowMask = kWindowSize - 1;
// The bytes ahead of the current position a match may cover, and the shortest match sent as one.
inline constexpr uint32_t kLookAhead = 17;
inline constexpr uint32_t kMinMatch = 2;
// Bits of a match's window position and of its length - kMinMatch.
inline constexpr int32_t kPositionBits = 12;
inline constexpr int32_t kLengthBits = 4;
// A match at position 0 ends the stream: position 0 never starts a match.
inline constexpr uint32_t kEndPosition = 0;

// A node of the match tree, indexed by window position; 0 links nothing (position 0 is never
// entered). A node whose parent is 0 is not in the tree.
struct MatchNode {
  vdk::be_u32 parent;
  vdk::be_u32 smaller;
  vdk::be_u32 larger;
};
VDK_RECORD_SIZE(MatchNode, 12);
VDK_RECORD_OFFSET(MatchNode, smaller, 4);
VDK_RECORD_OFFSET(MatchNode, larger, 8);

// The tree's root: its larger child is the top node.
inline constexpr uint32_t kTreeRoot = kWindowSize;
inline constexpr uint32_t kMatchNodeCount = kWindowSize + 1;

// ---- The block codec ---------------------------------------------------------------------------

inline constexpr uint32_t kBlockSize = 8;
inline constexpr uint32_t kDictionaryEntries = 256;

// 256 recent blocks, entry i starting as eight bytes of value i, and the block being coded.
struct BlockDictionary {
  vdk::be_u8 entries[kDictionaryEntries][kBlockSize];
  vdk::be_u8 block[kBlockSize];
};
VDK_RECORD_SIZE(BlockDictionary, 2056);
VDK_RECORD_OFFSET(BlockDictionary, block, 2048);

struct BlockCodecState {
  vdk::be_s32 length;       // encoding: input bytes so far; decoding: output bytes still expected
  vdk::be_u32 coded_count;  // coded values written or read
  vdk::be_u8 checksum;      // sum of the coded values (mod 256)
  vdk::be_u8 end;           // non-zero once coding stops
  vdk::be_u8 key;           // the rolling key, one step per coded value
  vdk::Pad<5> unused_11;
};
VDK_RECORD_SIZE(BlockCodecState, 16);
VDK_RECORD_OFFSET(BlockCodecState, checksum, 8);
VDK_RECORD_OFFSET(BlockCodecState, end, 9);
VDK_RECORD_OFFSET(BlockCodecState, key, 10);

// The codec's fixed values, the same for encoder and decoder: the masks over the header's
// checksum byte and length word, the mask over every coded value and the rolling key's start.
inline constexpr uint8_t kHeaderByteMask = 0x5A;
inline constexpr uint32_t kHeaderWordMask = 0xA55AC33Cu;
inline constexpr uint8_t kScrambleMask = 0x96;
inline constexpr uint8_t kRollingKeyStart = 0x01;

// The file: checksum byte and length word under their masks, then the coded values.
inline constexpr int32_t kBlockHeaderSize = 5;

// ---- Saved entry-table copies ------------------------------------------------------------------

// An object with a live entry table (an engine vertex light set) and a holder cell for the saved
// copy of its first entry.
struct TableOwner {
  vdk::Pad<4> unused_0;
  vdk::be_u32 live_table;
  vdk::be_u32 holder;  // a 4-byte block holding the saved table's address (0 = none yet)
  vdk::be_u32 owner_word;
};
VDK_RECORD_SIZE(TableOwner, 16);
VDK_RECORD_OFFSET(TableOwner, live_table, 4);
VDK_RECORD_OFFSET(TableOwner, holder, 8);
VDK_RECORD_OFFSET(TableOwner, owner_word, 12);

// A keyed table's record whose word SetKeyedRecordWord stores.
inline constexpr uint32_t kKeyedRecordWordOffset = 76;

// Releasing a faded table: an item value of this or more (signed) keeps the table.
inline constexpr int16_t kFadedLimit = 10;

// ---- Globals -----------------------------------------------------------------------------------

// Not placed by the console image's known data: placed by this port at the end of the data
// segment (placed_globals.h), zero at start.
inline constexpr vdk::GuestPtr<vdk::be_u8> kLzWindow{placed::kLzWindow.first};
inline constexpr vdk::GuestPtr<MatchNode> kMatchTree{placed::kMatchTree.first};
inline constexpr vdk::GuestPtr<BlockDictionary> kBlockDictionary{placed::kBlockDictionary.first};
inline constexpr vdk::GuestPtr<BlockCodecState> kBlockCodec{placed::kBlockCodec.first};
static_assert(kWindowSize <= placed::kLzWindow.size);
static_assert(kMatchNodeCount * sizeof(MatchNode) <= placed::kMatchTree.size);
static_assert(sizeof(BlockDictionary) <= placed::kBlockDictionary.size);
static_assert(sizeof(BlockCodecState) <= placed::kBlockCodec.size);
// The codecs' error module number, held complemented so that the zero-filled data reads as the
// unregistered 0xFF.
inline constexpr vdk::GuestPtr<vdk::be_u8> kCodecModuleComplement{
    placed::kCodecModuleComplement.first};

}  // namespace tavo::script::codecs
