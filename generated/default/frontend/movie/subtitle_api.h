// The movie subtitles: the subtitle table (loaded from the subtitle file, looked up per drawn
// movie frame, filled row by row from a text source and exported), its small helpers, and the
// overlay that draws a frame's line. LoadSubtitleTable is registered at kLoadMovieDataFile.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "frontend/movie/subtitle_records.h"

namespace tavo::frontend::movie {

// ---- Helpers of the table

// The milliseconds of a time text of up to three fields (minutes, seconds, milliseconds), split
// at the time separators with the C runtime's tokenizer (so the text is cut in place); 0 for a
// null text.
uint32_t ParseSubtitleTime(uint32_t text);
// The language track a text row's language code stands for: 0 French (2), 1 English (1),
// 2 Spanish (3), 3 Italian (4), 4 German (5); any other code English.
uint8_t SubtitleTrackFromCode(int16_t code);
// Reverse the bytes of the 32-bit word, and exchange the two bytes of the 16-bit half-word, at a
// guest address. (Other functions than the online framework's routines of the same names.)
void SwapBytes32InPlace(uint32_t word);
void SwapBytes16InPlace(uint32_t half);
// Writes the record list and the text list as the subtitle file; nothing when the file does not
// open or the lists do not fit its 16-bit counts and lengths.
void ExportSubtitleTable();

// ---- The table

// Empties the text list and the record list and adds the subtitle file's spans to the track
// maps; a missing file loads nothing. The reading stops at the first short read: the whole
// records and texts read before it are kept.
void LoadSubtitleTable();
// Takes a record in the file's byte order (converted in place) and appends its span to the track
// map of its track; a track outside 1 to 5 is ignored.
void AddSubtitleRecord(vdk::GuestPtr<SubtitleRecord> record);
// The text of the first span of the movie key on the track that holds time_ms (both ends
// included) and whose text exists; 0 when none does or the track is outside 1 to 5.
uint32_t FindSubtitleText(uint32_t movie_key, uint32_t time_ms, uint32_t track);
// One row of a subtitle text source: fields is the address of five text addresses (1 the movie's
// name, 2 and 3 the start and end times, 4 the line; 0 is not read). Appends a text and a record
// (not the track maps); nothing for an empty line.
void AddSubtitleRow(int16_t language_code, uint32_t fields);
// The number of texts in the text list.
uint32_t SubtitleTextCount();
// Empties all three members as at program start, for a new guest memory (the texts are the
// old memory's).
void ForgetSubtitleTable();

// ---- The overlay

// Writes the screen record and the text record the subtitle draw hands the text layer (at the
// start of every movie, when its frame buffers are prepared).
void PrepareSubtitleRecords();
// Draws the playing movie's line for the time since its start, over a translucent box when the
// front end has a box sprite; nothing without a text material, with subtitles off, without a
// movie name (or with one that is no whole text in the game's memory of at most 259 characters)
// or without a line.
void DrawMovieSubtitle();

}  // namespace tavo::frontend::movie
