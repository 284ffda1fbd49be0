// The subtitle table's records: the 20-byte subtitle record (one layout in guest memory and in the
// subtitle file) and the span the track maps keep; the subtitle file's limits.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>

namespace tavo::frontend::movie {

// Language tracks of the movies' sound and subtitles: 1 English (the default), 2 French,
// 3 Spanish, 4 Italian, 5 German.
inline constexpr uint32_t kFirstLanguageTrack = 1;
inline constexpr uint32_t kLanguageTrackCount = 5;
inline constexpr uint8_t kEnglishTrack = 1;

constexpr bool IsLanguageTrack(uint32_t track) {
  return track >= kFirstLanguageTrack && track < kFirstLanguageTrack + kLanguageTrackCount;
}

// A subtitle record as read from the subtitle file (its words little-endian) and, after the
// loader's byte swaps, as the game holds it (native numbers).
struct SubtitleRecord {
  vdk::be_u8 track;        // +0 1 to 5; any other value: ignored
  vdk::Pad<3> reserved;    // +1 no meaning
  vdk::be_u32 movie_key;   // +4 the name hash of the movie's name, 0 to 49
  vdk::be_u32 start_ms;    // +8 first millisecond of the span, from the movie's start
  vdk::be_u32 end_ms;      // +12 last millisecond of the span, inclusive
  vdk::be_u32 text_index;  // +16 position of the span's text in the text list
};
VDK_RECORD_SIZE(SubtitleRecord, 20);
VDK_RECORD_OFFSET(SubtitleRecord, movie_key, 4);
VDK_RECORD_OFFSET(SubtitleRecord, text_index, 16);

// What the track maps keep of a record.
struct SubtitleSpan {
  uint32_t start_ms;
  uint32_t end_ms;
  uint32_t text_index;
};

// A record of the record list (native numbers).
struct SubtitleRow {
  uint8_t track;
  uint32_t movie_key;
  uint32_t start_ms;
  uint32_t end_ms;
  uint32_t text_index;
};

// The subtitle file's counts and text lengths are 16-bit.
inline constexpr uint32_t kSubtitleFileCountLimit = 0xFFFF;

}  // namespace tavo::frontend::movie
