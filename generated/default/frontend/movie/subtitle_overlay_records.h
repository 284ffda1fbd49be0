// The subtitle overlay's records in the subtitle globals' placed block: the screen record and the
// text record handed to the text layer, and the 300-byte buffer of the formatted line.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "frontend/ui/text_records.h"
#include "placed_globals.h"

namespace tavo::frontend::movie {

// The 1280 x 720 screen as the text layer and the screen sprite read it (the layout of an engine
// view record: height at +8, width at +12).
inline constexpr uint32_t kScreenRecordWords = 27;
struct SubtitleScreenRecord {
  vdk::be_s32 words[kScreenRecordWords];  // +0
  vdk::be_u16 halves[2];                  // +108
};
VDK_RECORD_SIZE(SubtitleScreenRecord, 112);

// What the text layer draws: its text descriptor, then the words of an overlay slot that follow.
struct SubtitleTextRecord {
  ui::TextDescriptor descriptor;  // +0 text, x, y, z, scale, colour, alpha, view alpha, spare, state
  vdk::be_u32 slot_word;          // +28
  vdk::be_u8 slot_bytes[5];       // +32
};
VDK_RECORD_SIZE(SubtitleTextRecord, 37);

// The formatted line, terminator included.
inline constexpr uint32_t kSubtitleTextBytes = 300;

struct SubtitleOverlayGlobals {
  SubtitleScreenRecord screen;          // +0
  SubtitleTextRecord text;              // +112
  vdk::Pad<3> pad_149;
  vdk::be_u8 line[kSubtitleTextBytes];  // +152
};
VDK_RECORD_OFFSET(SubtitleOverlayGlobals, text, 112);
VDK_RECORD_OFFSET(SubtitleOverlayGlobals, line, 152);
static_assert(sizeof(SubtitleOverlayGlobals) <= placed::kMovieSubtitleGlobals.size);

inline constexpr vdk::GuestPtr<SubtitleOverlayGlobals> kSubtitleOverlay{
    placed::kMovieSubtitleGlobals.first};
inline constexpr uint32_t kSubtitleScreenRecord = placed::kMovieSubtitleGlobals.first;
inline constexpr uint32_t kSubtitleTextRecord =
    placed::kMovieSubtitleGlobals.first + offsetof(SubtitleOverlayGlobals, text);
inline constexpr uint32_t kSubtitleTextBuffer =
    placed::kMovieSubtitleGlobals.first + offsetof(SubtitleOverlayGlobals, line);

}  // namespace tavo::frontend::movie
