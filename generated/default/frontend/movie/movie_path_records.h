// The data-folder texts: the data-root text, the shared path buffer (slot 0) and the fourteen
// folder slots the engine fills at start-up, and the fixed texts the path module joins to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::movie {

// Fifteen 260-byte path texts: slot 0 is the shared path buffer paths are composed in, slots 1 to
// 14 are folder texts written once at start-up.
inline constexpr uint32_t kPathSlotCount = 15;
inline constexpr uint32_t kPathSlotBytes = 260;
// One path slot (PathSlot).
struct DataPathSlot {
  vdk::be_u8 text[kPathSlotBytes];
};
VDK_RECORD_SIZE(DataPathSlot, 260);
inline constexpr vdk::GuestPtr<DataPathSlot> kPathSlots{0x82C5E640};

// The slots other code reaches by address: the data prefix (slot 4) and the folder the image
// readers search (slot 9).
inline constexpr uint32_t kDataPrefixSlot = 4;
inline constexpr uint32_t kAssetFolderSlot = 9;
inline constexpr uint32_t kAssetFolderPath = 0x82C5EF64;
static_assert(kPathSlots.address() + kAssetFolderSlot * kPathSlotBytes == kAssetFolderPath);
static_assert(kPathSlots.address() + kDataPrefixSlot * kPathSlotBytes == 0x82C5EA50);

// The data-root text: at most 127 characters, byte 127 always zero.
inline constexpr uint32_t kDataRootPathBytes = 128;
struct DataRootPath {
  vdk::be_u8 text[kDataRootPathBytes];
};
VDK_RECORD_SIZE(DataRootPath, 128);

// The path module's words (placed, zero at start): the data-root text, the state-folder text
// handed out by GetStateFolderText, and whether the data root holds its default or a set text.
inline constexpr uint32_t kStateFolderTextBytes = 32;
struct MoviePathWords {
  DataRootPath data_root;                          // +0
  vdk::be_u8 state_folder[kStateFolderTextBytes];  // +128
  vdk::be_u8 data_root_filled;                     // +160 0: the default text is not in yet
};
VDK_RECORD_OFFSET(MoviePathWords, state_folder, 128);
VDK_RECORD_OFFSET(MoviePathWords, data_root_filled, 160);
VDK_RECORD_SIZE(MoviePathWords, 161);
inline constexpr vdk::GuestPtr<MoviePathWords> kMoviePathWords{placed::kMoviePathGlobals.first};
inline constexpr vdk::GuestPtr<DataRootPath> kDataRootPath{kMoviePathWords.address() +
                                                           offsetof(MoviePathWords, data_root)};
inline constexpr uint32_t kStateFolderBuffer =
    kMoviePathWords.address() + offsetof(MoviePathWords, state_folder);

// Texts of the game image whose addresses are not known, chosen here: the data root's initial
// text, the connector joined between the data root and a file name, and the folder of the front
// end's small state files.
inline constexpr char kDefaultDataRoot[] = "game:";
inline constexpr char kDataPathConnector[] = "\\";
inline constexpr char kStateFolderText[] = "game:\\state\\";
static_assert(sizeof(kStateFolderText) <= kStateFolderTextBytes);

}  // namespace tavo::frontend::movie
