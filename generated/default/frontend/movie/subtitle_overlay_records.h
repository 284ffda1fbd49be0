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

// ---- The overlay's constants of the game image whose addresses are not known, as our own: the
// box in the screen record's layout units, its render alpha, the text's position as fractions of
// the screen and its depth, the line's format (centred), the box's blend mode; and the values the
// screen record receives at each preparation.
inline constexpr float kBoxLeft = 100.0f;
inline constexpr float kBoxTop = 820.0f;
inline constexpr float kBoxRight = 900.0f;
inline constexpr float kBoxBottom = 940.0f;
inline constexpr float kBoxAlpha = 128.0f;
inline constexpr float kTextX = 0.5f;
inline constexpr float kTextY = 0.85f;
inline constexpr float kTextZ = 0.0f;
inline constexpr char kLineFormatPrefix[] = "\\jc";
inline constexpr uint8_t kBoxBlendMode = 2;

inline constexpr int32_t kScreenWords[kScreenRecordWords] = {
    720, 1280, 720, 1280, 0, 720, 0, 1280, 0, 719, 0, 1279, 100, 100,
    0,   720,  0,   1280, 0, 1000, 0, 1000, 0, 0,  0, -1,   0};

}  // namespace tavo::frontend::movie
