// The page navigation, the menu activation and confirmation, the menu input and the saved-game
// lists: their records and globals.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::menus {

// ---- Words of kMenuNavigationGlobals ---------------------------------------------------------

inline constexpr uint32_t kMenuNavigationBase = placed::kMenuNavigationGlobals.first;

// Leaderboard browsing on the leaderboard page.
inline constexpr vdk::GuestPtr<vdk::be_s32> kLeaderboardRow{kMenuNavigationBase + 0x00};  // -1 none
inline constexpr vdk::GuestPtr<vdk::be_u32> kLeaderboardFirstRank{kMenuNavigationBase + 0x04};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLeaderboardBusy{kMenuNavigationBase + 0x08};
inline constexpr vdk::GuestPtr<vdk::be_u32> kLeaderboardRequestTime{kMenuNavigationBase + 0x0C};
inline constexpr vdk::GuestPtr<vdk::be_u8> kLeaderboardFriendsOnly{kMenuNavigationBase + 0x10};
inline constexpr vdk::GuestPtr<vdk::be_u8> kLeaderboardAroundPlayer{kMenuNavigationBase + 0x11};

// Which confirm box the world page opened: 0 start the world, 1 end the running revisit.
inline constexpr vdk::GuestPtr<vdk::be_u32> kWorldConfirmKind{kMenuNavigationBase + 0x14};
// 1 after a load from the menus succeeded. The same word is the menu gate's progress commit
// request: on the next frame the gate clears it, commits the loaded progress and starts the save's
// resume level, so that a load from the menus goes on in the saved level.
inline constexpr vdk::GuestPtr<vdk::be_u32> kGameLoaded{kMenuNavigationBase + 0x18};
inline constexpr auto kProgressCommitRequest = kGameLoaded;
// The picture of the picture page (0..22) and the set of the text-set page (0 or 1).
inline constexpr vdk::GuestPtr<vdk::be_s32> kPictureIndex{kMenuNavigationBase + 0x20};
inline constexpr vdk::GuestPtr<vdk::be_s32> kTextSetIndex{kMenuNavigationBase + 0x24};
inline constexpr int32_t kLastPictureIndex = 22;

// The name of the save the menus write and read (8 bytes, zero-terminated).
inline constexpr uint32_t kCurrentSaveName = kMenuNavigationBase + 0x28;
inline constexpr uint32_t kCurrentSaveNameBytes = 8;

// ---- The save-slot ring (the contents whose file name begins with a space) -------------------

struct SaveSlotEntry {
  char label[10];          // 9 characters of the file name from its fourth, zero-terminated
  char content_path[260];  // the content path
};
VDK_RECORD_SIZE(SaveSlotEntry, 270);
VDK_RECORD_OFFSET(SaveSlotEntry, content_path, 10);
inline constexpr uint32_t kSaveSlotCapacity = 100;
inline constexpr uint32_t kSaveSlotBufferBytes = kSaveSlotCapacity * sizeof(SaveSlotEntry);
static_assert(kSaveSlotBufferBytes == 27000);

struct SaveSlotList {
  vdk::be_u32 buffer;    // SaveSlotEntry[100] from the engine allocator, 0 when none
  vdk::be_s32 count;     // entries kept
  vdk::be_s32 last;      // index of the last entry
  vdk::be_s32 current;   // index shown, -1 none
  vdk::be_s32 base;      // display offset of the ring
  vdk::be_u32 released;  // cleared with the buffer
};
VDK_RECORD_SIZE(SaveSlotList, 24);
inline constexpr vdk::GuestPtr<SaveSlotList> kSaveSlotList{kMenuNavigationBase + 0x30};

// ---- Names of the game image the menus use (a 0 word is no name) ------------------------------

// Two level names compared with the current level (the options page's new game, the top menu).
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpecialLevelA{kMenuNavigationBase + 0x50};
inline constexpr vdk::GuestPtr<vdk::be_u32> kSpecialLevelB{kMenuNavigationBase + 0x54};
// The two menu levels: in them the top menu's first row loads instead of closing.
inline constexpr vdk::GuestPtr<vdk::be_u32> kMenuLevelA{kMenuNavigationBase + 0x58};
inline constexpr vdk::GuestPtr<vdk::be_u32> kMenuLevelB{kMenuNavigationBase + 0x5C};
// The movie played after a save named from the pause menu, and the first world's level.
inline constexpr vdk::GuestPtr<vdk::be_u32> kAfterSaveMovie{kMenuNavigationBase + 0x60};
inline constexpr vdk::GuestPtr<vdk::be_u32> kFirstWorldLevel{kMenuNavigationBase + 0x64};
// One level name per world page, and one movie name per unlock-grid cell.
inline constexpr uint32_t kWorldLevelCount = 9;
inline constexpr vdk::GuestPtr<vdk::be_u32> kWorldLevelNames{kMenuNavigationBase + 0x68};
inline constexpr uint32_t kGridMovieCount = 9;
inline constexpr vdk::GuestPtr<vdk::be_u32> kGridMovieNames{kMenuNavigationBase + 0x8C};
// The saved-games list's date format (day, month, year, hour, minute) and the save-slot page's
// text when no slot is shown; written with their defaults when first used empty.
inline constexpr uint32_t kSaveDateFormat = kMenuNavigationBase + 0xB0;
inline constexpr uint32_t kSaveDateFormatBytes = 32;
inline constexpr uint32_t kNoSaveSlotText = kMenuNavigationBase + 0xD0;
inline constexpr uint32_t kNoSaveSlotTextBytes = 16;
inline constexpr uint32_t kMenuNavigationEnd = kMenuNavigationBase + 0xE0;
static_assert(kMenuNavigationEnd <= placed::kMenuNavigationGlobals.end());

// ---- The saved-games list (kSaveListGlobals) ------------------------------------------------

struct SaveListEntry {
  vdk::Pad<8> reserved;
  char name[8];        // the content's file name
  char date_text[28];  // the save file's last write, local time
  vdk::be_s32 score;          // body word 1, -1 when the body could not be read
  vdk::be_s32 progress_word;  // body word 0, -1 when the body could not be read
};
VDK_RECORD_SIZE(SaveListEntry, 52);
VDK_RECORD_OFFSET(SaveListEntry, name, 8);
VDK_RECORD_OFFSET(SaveListEntry, date_text, 16);
VDK_RECORD_OFFSET(SaveListEntry, score, 44);
inline constexpr uint32_t kSaveListCapacity = 100;
inline constexpr vdk::GuestPtr<SaveListEntry> kSaveList{placed::kSaveListGlobals.first};
static_assert(kSaveListCapacity * sizeof(SaveListEntry) <= placed::kSaveListGlobals.size);

// ReadSaveListEntry's answer for a content it does not list.
inline constexpr uint32_t kSaveListRejected = 0xEE;

}  // namespace tavo::frontend::menus
