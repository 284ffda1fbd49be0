// The movie request block the requests and the player share, the movie table it points to and
// the movie module's error-module number.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::frontend::movie {

// One movie of the table: the key requests select it by and the file name the player plays.
// Both texts are owned copies from the engine allocator, never freed.
struct MovieTableEntry {
  vdk::be_u32 key;        // +0 text
  vdk::be_u32 file_name;  // +4 text
};
VDK_RECORD_SIZE(MovieTableEntry, 8);

// The request block. The game-data loader copies a stored record (kind 230) over it, so its
// counts and pointers come from game data.
inline constexpr uint32_t kRequestedNameBytes = 256;
struct MovieRequest {
  vdk::be_u32 entry_count;                         // +0 entries in use
  vdk::be_u32 entry_capacity;                      // +4
  vdk::be_u32 id_name_capacity;                    // +8
  vdk::be_u32 entries;                             // +12 MovieTableEntry[entry_capacity]
  vdk::be_u32 id_names;                            // +16 text pointers; 0: no name
  vdk::be_u8 selected_entry;                       // +20 the entry the last request matched
  vdk::be_u8 skippable;                            // +21
  vdk::be_u8 extra_option;                         // +22 kept, not used by playback
  vdk::be_u8 pending;                              // +23 1: play at the next level end
  vdk::be_u8 requested_name[kRequestedNameBytes];  // +24 the last queued name
};
VDK_RECORD_OFFSET(MovieRequest, entries, 12);
VDK_RECORD_OFFSET(MovieRequest, selected_entry, 20);
VDK_RECORD_OFFSET(MovieRequest, pending, 23);
VDK_RECORD_OFFSET(MovieRequest, requested_name, 24);
VDK_RECORD_SIZE(MovieRequest, 280);
inline constexpr vdk::GuestPtr<MovieRequest> kMovieRequest{0x82C60680};

// The longest name QueueMovie keeps a copy of (the terminator follows it).
inline constexpr uint32_t kMaxRequestedNameLength = 254;

// The movie module's error-module number (255 until InitMovieSystem registers the module) and
// whether it was registered: placed after the path module's words, where memory starts zero.
inline constexpr uint8_t kNoErrorModule = 255;
struct MovieErrorModule {
  vdk::be_u8 registered;  // +0 1 once InitMovieSystem has registered the module
  vdk::be_u8 number;      // +1 valid when registered
};
VDK_RECORD_SIZE(MovieErrorModule, 2);
inline constexpr vdk::GuestPtr<MovieErrorModule> kMovieErrorModule{placed::kMoviePathGlobals.first +
                                                                   0x100};
static_assert(0x100 + sizeof(MovieErrorModule) <= placed::kMoviePathGlobals.size);

// The error code a full movie table raises, fatal below the threshold.
inline constexpr uint16_t kMovieTableFullCode = 4;
inline constexpr uint16_t kMovieTableFullThreshold = 6;

// Table texts (keys and file names) are read at most this long with their terminator: a file name
// must fit a path.
inline constexpr uint32_t kMovieTextBytes = 260;
// The selection is one byte: entries past index 255 can never be selected.
inline constexpr uint32_t kSelectableEntries = 256;
// The longest request name compared with the keys.
inline constexpr uint32_t kMaxMovieNameLength = 4096;

}  // namespace tavo::frontend::movie
