// Readers of what a scripted end-to-end run of the game leaves behind: its log lines (engine mode
// writes, the level channels' live blocks, the checking heaps' summaries, failure lines) and its
// draw log file (clears, draws and presents per frame); and the checks built on them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::test {

// ---- Log lines -----------------------------------------------------------------------------------

// "TAVO engine_mode from=<a> to=<b>"
struct EngineModeWrite {
  uint32_t from = 0;
  uint32_t to = 0;
  bool operator==(const EngineModeWrite&) const = default;
};
std::optional<EngineModeWrite> ParseEngineModeLine(std::string_view message);

// The modes written, in log order.
std::vector<uint32_t> EngineModesWritten(const std::vector<std::string>& messages);

// The modes written by the writes that change the mode (from != to), in log order: a step that
// keeps the mode and stores it back writes the mode it found.
std::vector<uint32_t> EngineModesChanged(const std::vector<std::string>& messages);

// Empty when the writes are a chain (each from = the previous to), else what breaks it.
std::string EngineModeChainBreak(const std::vector<std::string>& messages);

// "TAVO level_channels at=<load|unload|exit> live_blocks=<n>"
struct LevelChannelsCount {
  std::string at;
  uint64_t live_blocks = 0;
  bool operator==(const LevelChannelsCount&) const = default;
};
std::optional<LevelChannelsCount> ParseLevelChannelsLine(std::string_view message);
std::vector<LevelChannelsCount> LevelChannelsCounts(const std::vector<std::string>& messages);

// Empty when the level channels are back to their count before the levels after every unload
// and at exit, else what differs. The reference is a count logged before the first "load" (any
// other "at"), or else 0: the level channels are created by a level's load, so none holds a block
// before the first. A run with no load, no unload or no exit count fails.
std::string LevelChannelsLeak(const std::vector<LevelChannelsCount>& counts);

// "TAVO heap_check heap=<name with spaces> reports=<n> live_blocks=<n> live_bytes=<n>"
struct HeapCheck {
  std::string heap;
  uint64_t reports = 0;
  uint64_t live_blocks = 0;
  uint64_t live_bytes = 0;
  bool operator==(const HeapCheck&) const = default;
};
std::optional<HeapCheck> ParseHeapCheckLine(std::string_view message);
// What the heap summaries say is wrong: a summary with reports ("heap <name>: <n> reports"), or not
// exactly one summary for each of the two checking heaps. Empty when both are there, clean.
std::vector<std::string> HeapCheckFailures(const std::vector<std::string>& messages);

// A save file as the game writes it: "AAAA", the body's size (big-endian), the body: 224 bytes of
// the progress record (the resume level name, zero-terminated, at body offset 144 in 20 bytes),
// 36 of the options, the variable records and a 0 that ends them; at most 4,096 body bytes.
// Empty when the file is such a save whose resume level is `level` and whose body ends with the
// end marker; else what is wrong.
std::string SaveFileShortfall(const std::vector<uint8_t>& file, std::string_view level);

// Empty when the mode changes are the path; else which step of it the run reached last and which
// it missed (steps[i] names path[i]), with both lists.
std::string ModePathShortfall(const std::vector<uint32_t>& modes, const std::vector<uint32_t>& path,
                              const std::vector<const char*>& steps);

// The first log message that tells of a failure: a heap report, a trap, an unhandled guest
// exception, a call to an address without a function, a fatal engine error, a refused level load,
// guest threads still running when the title ends; nullopt when none.
std::optional<std::string> FirstFailureMessage(const std::vector<std::string>& messages);

// ---- Draw log --------------------------------------------------------------------------------------

struct DrawLogClear {
  uint32_t flags = 0;
  uint32_t color = 0;  // AARRGGBB
};

struct DrawLogDraw {
  uint32_t kind = 0;
  uint32_t primitive = 0;
  uint32_t start = 0;
  uint32_t count = 0;
  uint64_t vertex_bytes = 0;
  uint64_t vertex_hash = 0;
  uint64_t index_bytes = 0;
  uint64_t index_hash = 0;
  uint32_t declaration = 0;  // the vertex declaration bound, 0 for none
  // The words of vertex shader registers c0 to c3 (the transpose of the draw's combined world,
  // view and projection matrix), when the line gives them.
  std::optional<std::array<uint32_t, 16>> transform;
};

// The point a draw's combined transform sees from: the camera's eye in the draw's world space,
// where the clip coordinates x, y and w are all 0 (register r holds column r of the row-vector
// matrix). nullopt when the three planes meet in no one point (an orthographic or a zero
// transform).
struct EyePoint {
  double x = 0, y = 0, z = 0;
};
std::optional<EyePoint> EyeOfTransform(const std::array<uint32_t, 16>& words);

// What one present showed: the clears and draws recorded since the previous present.
// A line of text the game drew: its bytes (markup included) and the glyph quads it gave the
// screen.
struct DrawLogText {
  uint32_t glyph_quads = 0;
  std::string line;
  bool operator==(const DrawLogText&) const = default;
};

struct DrawLogFrame {
  uint32_t frame = 0;
  std::vector<DrawLogClear> clears;
  std::vector<DrawLogDraw> draws;
  std::vector<DrawLogText> texts;
};

struct DrawLog {
  std::vector<DrawLogFrame> frames;
  // Lines after the last present (a frame the run ended in).
  size_t unpresented_lines = 0;
};

// Parses the whole file's text; nullopt with the reason in *error for a line of no known form.
// Resolve lines are read over (the checks do not use them).
std::optional<DrawLog> ParseDrawLog(std::string_view text, std::string* error);

// The look of a level in the draw log: its clear colour and the hashes of each mesh's draw.
struct MeshDrawHashes {
  uint64_t vertex_hash = 0;
  uint64_t index_hash = 0;
};
struct LevelLook {
  uint32_t clear_color = 0;  // 0x00RRGGBB: a clear of any alpha with these colours matches
  std::vector<MeshDrawHashes> meshes;
};

// The clear word of a level's colour 0xRRGGBB: the level's ambient light gives the renderer's clear
// colour as red, green, blue from the top byte down; the frame's clear colour keeps it in the
// byte order the console's clear takes, blue, green, red from the top byte down, and the sky-clear
// switch hands that word to the view's clear. The top byte is dropped.
uint32_t LevelClearColor(uint32_t colour);

// The combined transform of the frame's first draw of the mesh whose vertex hash is given that
// carries one; nullopt when none does.
std::optional<std::array<uint32_t, 16>> MeshDrawTransform(const DrawLogFrame& frame,
                                                          uint64_t vertex_hash);

// A point as text, "(x, y, z)", for the failures.
std::string PointText(const EyePoint& p);

// A frame shows a level when it clears to the level's colour and draws each of its meshes: a draw
// with the mesh's vertex and index hashes and a vertex declaration bound.
bool FrameShowsLevel(const DrawLogFrame& frame, const LevelLook& level);

// The frames showing the level, by their index in the log.
std::vector<size_t> FramesShowingLevel(const DrawLog& log, const LevelLook& level);

// Empty when at least `minimum` frames show the first level, at least `minimum` the second, and
// every frame of the first comes before every frame of the second; else what is missing.
std::string TwoLevelFramesShortfall(const DrawLog& log, const LevelLook& first,
                                    const LevelLook& second, size_t minimum);

}  // namespace tavo::test
