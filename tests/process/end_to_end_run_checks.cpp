/*
 * Turns log messages, draw log text and save file bytes into typed values and compares them with
 * what a run is expected to leave. The readers are built on WholeNumber, AfterPrefix and Fields,
 * which answer nullopt unless the text matches in full. Collectors over log messages skip what
 * their reader refuses, because one log mixes several kinds of line, while ParseDrawLog gives up
 * at the first line it cannot read. The Shortfall, Leak and ChainBreak checks return an empty
 * string for a pass and otherwise a sentence for the test to print. For the draw log, control runs
 * from ParseDrawLog through FrameShowsLevel, which judges one frame, to TwoLevelFramesShortfall,
 * which counts and orders the matches. No state is kept between calls.
 */
#include "process/end_to_end_run_checks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace tavo::test {

namespace {

// A whole decimal (or hexadecimal) number, nothing before or after it.
template <typename Number>
std::optional<Number> WholeNumber(std::string_view text, int base) {
  Number value{};
  if (text.empty()) return std::nullopt;
  // from_chars takes no leading space, plus sign or 0x, and reports a value too large for Number
  // as an error, so 256 read as uint8_t gives nullopt instead of wrapping to 0.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  // The end test refuses trailing text: "12a" parses as 12 but stops one character early.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reads "key=value" fields separated by single spaces, in the order given; every key must come
// and nothing may follow the last one.
template <size_t kCount>
std::optional<std::array<std::string_view, kCount>> Fields(
    std::string_view text, const std::array<std::string_view, kCount>& keys) {
  // The values are views into the caller's text, so they last only as long as it does.
  std::array<std::string_view, kCount> values;
  for (size_t i = 0; i < kCount; ++i) {
    // The emptiness test must come before the index: a text that is just the key has no character
    // at keys[i].size(). It also tells a key from a longer one with the same start, since '=' has
    // to follow at once.
    if (!text.starts_with(keys[i]) || text.substr(keys[i].size()).empty() ||
        text[keys[i].size()] != '=') {
      return std::nullopt;
    }
    text.remove_prefix(keys[i].size() + 1);
    // A value ends at the first space, so a value that holds spaces cannot be read here. An empty
    // value is accepted, and callers that mind must check for it.
    const size_t space = text.find(' ');
    values[i] = text.substr(0, space);
    if (space == std::string_view::npos) {
      text = {};
      // The text ran out while keys are still due.
      if (i + 1 != kCount) return std::nullopt;
    } else {
      text.remove_prefix(space + 1);
      // Text is left after the last key. Even a single trailing space ends up here.
      if (i + 1 == kCount) return std::nullopt;
    }
  }
  return values;
}

// The result is a view into message, not a copy.
std::optional<std::string_view> AfterPrefix(std::string_view message, std::string_view prefix) {
  if (!message.starts_with(prefix)) return std::nullopt;
  return message.substr(prefix.size());
}

// A text line's fields: "glyphs=<n> line=<bytes>", the bytes with the backslash doubled and every
// byte outside the printable ones as \xNN.
std::optional<DrawLogText> TextLineFields(std::string_view text) {
  constexpr std::string_view kLine = " line=";
  const auto glyphs = AfterPrefix(text, "glyphs=");
  if (!glyphs) return std::nullopt;
  // The first match is the separator even if the drawn text itself contains " line=", because only
  // the glyph count stands before it.
  const size_t at = glyphs->find(kLine);
  if (at == std::string_view::npos) return std::nullopt;
  const auto quads = WholeNumber<uint32_t>(glyphs->substr(0, at), 10);
  if (!quads) return std::nullopt;
  DrawLogText result{*quads, {}};
  const std::string_view bytes = glyphs->substr(at + kLine.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\\') {
      result.line += bytes[i];
    } else if (i + 1 < bytes.size() && bytes[i + 1] == '\\') {
      // A doubled backslash is tested before the \x form, so an escaped backslash followed by x41
      // stays the four characters \x41 and does not become A.
      result.line += '\\';
      i += 1;
    } else if (i + 3 < bytes.size() && bytes[i + 1] == 'x') {
      // The bound on i + 3 ensures both digits are present: \x41 gives A, while \x4 at the end of
      // the line is refused.
      const auto byte = WholeNumber<uint8_t>(bytes.substr(i + 2, 2), 16);
      if (!byte) return std::nullopt;
      result.line += static_cast<char>(*byte);
      // With the loop's own increment this passes the four characters of \xNN.
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return result;
}

}  // namespace

// Accepts, for example, "TAVO engine_mode from=3 to=5". The prefix's trailing space matters, as
// Fields expects the first key at the very start.
std::optional<EngineModeWrite> ParseEngineModeLine(std::string_view message) {
  const auto rest = AfterPrefix(message, "TAVO engine_mode ");
  if (!rest) return std::nullopt;
  const auto fields = Fields<2>(*rest, {"from", "to"});
  if (!fields) return std::nullopt;
  const auto from = WholeNumber<uint32_t>((*fields)[0], 10);
  const auto to = WholeNumber<uint32_t>((*fields)[1], 10);
  // A mode outside 0 to 255 makes the whole line unreadable, so the collectors below drop it
  // without a word.
  if (!from || !to || *from > 255 || *to > 255) return std::nullopt;
  return EngineModeWrite{*from, *to};
}

std::vector<uint32_t> EngineModesWritten(const std::vector<std::string>& messages) {
  std::vector<uint32_t> modes;
  for (const std::string& message : messages) {
    if (const auto write = ParseEngineModeLine(message)) modes.push_back(write->to);
  }
  return modes;
}

std::vector<uint32_t> EngineModesChanged(const std::vector<std::string>& messages) {
  std::vector<uint32_t> modes;
  for (const std::string& message : messages) {
    const auto write = ParseEngineModeLine(message);
    if (write && write->from != write->to) modes.push_back(write->to);
  }
  return modes;
}

// Stops at the first break. With the writes 0 to 1, 1 to 2 and 4 to 5 it returns "write 3 is from
// 4 but the mode was 2".
std::string EngineModeChainBreak(const std::vector<std::string>& messages) {
  // Unset until the first write, whose from has nothing to be compared with.
  std::optional<uint32_t> previous;
  size_t index = 0;
  for (const std::string& message : messages) {
    const auto write = ParseEngineModeLine(message);
    if (!write) continue;
    if (previous && write->from != *previous) {
      // index counts the engine mode writes accepted so far, not the messages, so the number is
      // the write's place among the writes, starting at 1.
      return "write " + std::to_string(index + 1) + " is from " + std::to_string(write->from) +
             " but the mode was " + std::to_string(*previous);
    }
    previous = write->to;
    ++index;
  }
  return {};
}

std::optional<LevelChannelsCount> ParseLevelChannelsLine(std::string_view message) {
  const auto rest = AfterPrefix(message, "TAVO level_channels ");
  if (!rest) return std::nullopt;
  const auto fields = Fields<2>(*rest, {"at", "live_blocks"});
  // Fields lets an empty value through, so a missing place name is refused here. Any other word is
  // accepted, since LevelChannelsLeak uses unfamiliar places as its reference.
  if (!fields || (*fields)[0].empty()) return std::nullopt;
  const auto blocks = WholeNumber<uint64_t>((*fields)[1], 10);
  if (!blocks) return std::nullopt;
  return LevelChannelsCount{std::string((*fields)[0]), *blocks};
}

std::vector<LevelChannelsCount> LevelChannelsCounts(const std::vector<std::string>& messages) {
  std::vector<LevelChannelsCount> counts;
  for (const std::string& message : messages) {
    if (auto count = ParseLevelChannelsLine(message)) counts.push_back(std::move(*count));
  }
  return counts;
}

// Works in two passes: the first finds the reference and makes sure the run got far enough to be
// judged, the second compares. With counts of 12 at some other place, 40 at load, 12 at unload and
// 13 at exit, the result is "at=exit live_blocks=13, 12 before the levels".
std::string LevelChannelsLeak(const std::vector<LevelChannelsCount>& counts) {
  std::optional<uint64_t> before_levels;
  bool loaded = false;
  bool unloaded = false;
  bool exited = false;
  for (const LevelChannelsCount& count : counts) {
    if (count.at == "load") {
      loaded = true;
    } else if (count.at == "unload") {
      unloaded = true;
    } else if (count.at == "exit") {
      exited = true;
    } else if (!loaded && !before_levels) {
      // Only the first such count is kept. Once a load has been seen, counts at other places are
      // ignored, as they may include a level's blocks.
      before_levels = count.live_blocks;
    }
  }
  // These three tests keep a run that ended early from passing merely because it left nothing to
  // compare.
  if (!loaded) return "no level load was counted";
  if (!unloaded) return "no level unload was counted";
  if (!exited) return "no count at exit";
  const uint64_t reference = before_levels.value_or(0);
  const std::string source = before_levels ? "before the levels" : "before the first load";
  for (const LevelChannelsCount& count : counts) {
    // Counts at load are never compared, because blocks are expected to be live then.
    if ((count.at == "unload" || count.at == "exit") && count.live_blocks != reference) {
      return "at=" + count.at + " live_blocks=" + std::to_string(count.live_blocks) + ", " +
             std::to_string(reference) + " " + source;
    }
  }
  return {};
}

std::optional<HeapCheck> ParseHeapCheckLine(std::string_view message) {
  auto rest = AfterPrefix(message, "TAVO heap_check heap=");
  if (!rest) return std::nullopt;
  // The heap's name may hold spaces: it ends where the reports field starts.
  const size_t name_end = rest->find(" reports=");
  // Position 0 means an empty name.
  if (name_end == 0 || name_end == std::string_view::npos) return std::nullopt;
  HeapCheck check;
  check.heap = std::string(rest->substr(0, name_end));
  // The + 1 skips the space found in front of "reports=", so that the text starts with the first
  // key.
  const auto fields = Fields<3>(rest->substr(name_end + 1), {"reports", "live_blocks", "live_bytes"});
  if (!fields) return std::nullopt;
  const auto reports = WholeNumber<uint64_t>((*fields)[0], 10);
  const auto blocks = WholeNumber<uint64_t>((*fields)[1], 10);
  const auto bytes = WholeNumber<uint64_t>((*fields)[2], 10);
  if (!reports || !blocks || !bytes) return std::nullopt;
  check.reports = *reports;
  check.live_blocks = *blocks;
  check.live_bytes = *bytes;
  return check;
}

std::optional<std::string> FirstFailureMessage(const std::vector<std::string>& messages) {
  // Each marker is matched as a plain substring, so rewording one of these log messages makes its
  // failure go unnoticed here.
  static constexpr std::array<std::string_view, 9> kMarkers = {
      "TAVO heap_report",            // the checking heap found a fault
      "level load refused",          // a level's data refused: the game ends with a fatal error
      "tw/td trap hit",              // a trap: the console's debug break after a fatal error
      "Unknown trap type",           //
      "Unhandled guest exception",   //
      "no guest function there",     // a call to an address nothing is registered at
      "TAVO pad_schedule rejected",  // the scripted input never ran
      "TAVO draw_log could not be created",
      "Runtime torn down while guest threads still run",  // the quit left a guest thread running
  };
  // Messages form the outer loop, so the earliest failing message wins, whatever the order of the
  // markers.
  for (const std::string& message : messages) {
    for (const std::string_view marker : kMarkers) {
      if (message.find(marker) != std::string::npos) return message;
    }
  }
  return std::nullopt;
}

namespace {

// Sixteen words of eight hexadecimal digits, separated by single commas.
std::optional<std::array<uint32_t, 16>> TransformWords(std::string_view text) {
  std::array<uint32_t, 16> words{};
  for (size_t i = 0; i < words.size(); ++i) {
    const size_t comma = text.find(',');
    const std::string_view word = text.substr(0, comma);
    // from_chars would also take fewer digits, so the width is checked separately.
    if (word.size() != 8) return std::nullopt;
    const auto value = WholeNumber<uint32_t>(word, 16);
    if (!value) return std::nullopt;
    words[i] = *value;
    const bool last = i + 1 == words.size();
    // The last word must have no comma after it and every earlier one must have one. This refuses
    // both 15 words and 17.
    if (last != (comma == std::string_view::npos)) return std::nullopt;
    if (!last) text.remove_prefix(comma + 1);
  }
  return words;
}

}  // namespace

// Solves the three plane equations by Cramer's rule. With c0 = (1, 0, 0, -5), c1 = (0, 1, 0, -2)
// and c3 = (0, 0, 1, 10), d is (5, 2, -10), the determinant is 1 and the eye is (5, 2, -10).
std::optional<EyePoint> EyeOfTransform(const std::array<uint32_t, 16>& words) {
  // Rows of the system a p = -d: registers c0, c1 and c3 (clip x, y and w), each (x, y, z, w).
  double a[3][3];
  double d[3];
  // c2, the clip z, is left out: x, y and w already give three equations for the three unknowns.
  const size_t registers[3] = {0, 1, 3};
  for (size_t row = 0; row < 3; ++row) {
    for (size_t k = 0; k < 3; ++k) {
      // The words are the bit patterns of floats, so they are reinterpreted and not converted:
      // 0x3F800000 is 1.0.
      a[row][k] = std::bit_cast<float>(words[4 * registers[row] + k]);
    }
    d[row] = -static_cast<double>(std::bit_cast<float>(words[4 * registers[row] + 3]));
  }
  // Cofactor expansion along the first row.
  const auto det = [](const double m[3][3]) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  };
  const double whole = det(a);
  // The division below needs a determinant that is finite and not close to zero. An orthographic
  // transform stops here, since the x, y and z parts of its c3 are 0 and make a zero row.
  if (!std::isfinite(whole) || std::fabs(whole) < 1e-12) return std::nullopt;
  double solved[3];
  for (size_t k = 0; k < 3; ++k) {
    double m[3][3];
    for (size_t row = 0; row < 3; ++row) {
      // Column k is replaced by the right-hand side, and the ratio of the two determinants is
      // coordinate k.
      for (size_t c = 0; c < 3; ++c) m[row][c] = c == k ? d[row] : a[row][c];
    }
    solved[k] = det(m) / whole;
  }
  return EyePoint{solved[0], solved[1], solved[2]};
}

// Clears, draws and texts gather in pending until a present line closes the frame and moves it
// into the log. What follows the last present is not returned as a frame, only counted. On success
// *error is left as it was, and error may be null.
std::optional<DrawLog> ParseDrawLog(std::string_view text, std::string* error) {
  DrawLog log;
  DrawLogFrame pending;
  size_t line_number = 0;
  const auto fail = [&](std::string_view line) -> std::optional<DrawLog> {
    if (error != nullptr) {
      *error = "line " + std::to_string(line_number) + ": \"" + std::string(line) + "\"";
    }
    return std::nullopt;
  };
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Counted before blank lines are skipped, so the number in the error is the line's true place
    // in the file, starting at 1.
    ++line_number;
    if (line.empty()) continue;
    // Counts every line that is not blank, resolve lines too. A present sets it back to 0, so what
    // remains at the end is the unfinished frame's lines.
    ++log.unpresented_lines;
    if (const auto present = AfterPrefix(line, "present ")) {
      const auto fields = Fields<1>(*present, {"frame"});
      const auto frame = fields ? WholeNumber<uint32_t>((*fields)[0], 10) : std::nullopt;
      if (!frame) return fail(line);
      pending.frame = *frame;
      log.frames.push_back(std::move(pending));
      // A moved-from frame has no guaranteed content, so it is reset before the next frame's lines
      // are added.
      pending = {};
      log.unpresented_lines = 0;
    } else if (const auto clear = AfterPrefix(line, "clear ")) {
      const auto fields = Fields<2>(*clear, {"flags", "color"});
      if (!fields) return fail(line);
      const auto flags = WholeNumber<uint32_t>((*fields)[0], 16);
      const auto color = WholeNumber<uint32_t>((*fields)[1], 16);
      if (!flags || !color) return fail(line);
      pending.clears.push_back({*flags, *color});
    } else if (auto draw = AfterPrefix(line, "draw ")) {
      // The transform field comes last when the line gives it.
      std::optional<std::array<uint32_t, 16>> transform;
      if (const size_t at = draw->find(" transform="); at != std::string_view::npos) {
        // 11 is the length of " transform=" with its leading space. The field is cut off before
        // Fields runs, which would otherwise refuse it as text after the ninth key.
        transform = TransformWords(draw->substr(at + 11));
        if (!transform) return fail(line);
        *draw = draw->substr(0, at);
      }
      const auto fields =
          Fields<9>(*draw, {"kind", "primitive", "start", "count", "vertex_bytes", "vertex_hash",
                            "index_bytes", "index_hash", "declaration"});
      if (!fields) return fail(line);
      const auto kind = WholeNumber<uint32_t>((*fields)[0], 10);
      const auto primitive = WholeNumber<uint32_t>((*fields)[1], 10);
      const auto start = WholeNumber<uint32_t>((*fields)[2], 10);
      const auto count = WholeNumber<uint32_t>((*fields)[3], 10);
      const auto vertex_bytes = WholeNumber<uint64_t>((*fields)[4], 10);
      const auto vertex_hash = WholeNumber<uint64_t>((*fields)[5], 16);
      const auto index_bytes = WholeNumber<uint64_t>((*fields)[6], 10);
      const auto index_hash = WholeNumber<uint64_t>((*fields)[7], 16);
      const auto declaration = WholeNumber<uint32_t>((*fields)[8], 16);
      if (!kind || !primitive || !start || !count || !vertex_bytes || !vertex_hash ||
          !index_bytes || !index_hash || !declaration) {
        return fail(line);
      }
      // The values follow the member order of DrawLogDraw. Several neighbours share a type, so a
      // swapped pair would still compile.
      pending.draws.push_back({*kind, *primitive, *start, *count, *vertex_bytes, *vertex_hash,
                               *index_bytes, *index_hash, *declaration, transform});
    } else if (const auto text_line = AfterPrefix(line, "text ")) {
      std::optional<DrawLogText> text_fields = TextLineFields(*text_line);
      if (!text_fields) return fail(line);
      pending.texts.push_back(std::move(*text_fields));
    } else if (line.starts_with("resolve ")) {
      // Read over: the checks look at clears and draws only.
    } else {
      return fail(line);
    }
  }
  return log;
}

// The clear's alpha is the renderer's, not the level's.
constexpr uint32_t kClearRgb = 0x00FFFFFF;

// Swaps the top and bottom colour bytes and keeps the middle one: 0x112233 becomes 0x332211.
uint32_t LevelClearColor(uint32_t colour) {
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

std::optional<std::array<uint32_t, 16>> MeshDrawTransform(const DrawLogFrame& frame,
                                                          uint64_t vertex_hash) {
  for (const DrawLogDraw& draw : frame.draws) {
    // Only the vertex hash is compared, not the index hash. A matching draw without a transform is
    // passed over and the search goes on.
    if (draw.vertex_hash == vertex_hash && draw.transform) return draw.transform;
  }
  return std::nullopt;
}

// std::to_string prints six decimals, so x = 5 appears as 5.000000.
std::string PointText(const EyePoint& p) {
  return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
}

// The order of clears and draws within the frame plays no part, and extra ones do no harm. A level
// with no meshes is matched by its clear colour alone.
bool FrameShowsLevel(const DrawLogFrame& frame, const LevelLook& level) {
  bool cleared = false;
  for (const DrawLogClear& clear : frame.clears) {
    // Any one of the frame's clears may match. Both sides are masked, so alpha never decides.
    cleared |= (clear.color & kClearRgb) == (level.clear_color & kClearRgb);
  }
  if (!cleared) return false;
  for (const MeshDrawHashes& mesh : level.meshes) {
    bool drawn = false;
    for (const DrawLogDraw& draw : frame.draws) {
      // All three conditions must hold for the same draw. Hashes matched by two different draws do
      // not count.
      drawn |= draw.vertex_hash == mesh.vertex_hash && draw.index_hash == mesh.index_hash &&
               draw.declaration != 0;
    }
    if (!drawn) return false;
  }
  return true;
}

// The results are positions in log.frames in ascending order, not the frame numbers of the present
// lines. TwoLevelFramesShortfall relies on that order.
std::vector<size_t> FramesShowingLevel(const DrawLog& log, const LevelLook& level) {
  std::vector<size_t> frames;
  for (size_t i = 0; i < log.frames.size(); ++i) {
    if (FrameShowsLevel(log.frames[i], level)) frames.push_back(i);
  }
  return frames;
}

// minimum must be at least 1: the order test takes the last and first elements of the two lists,
// and the count tests are what ensure they exist.
std::string TwoLevelFramesShortfall(const DrawLog& log, const LevelLook& first,
                                    const LevelLook& second, size_t minimum) {
  const std::vector<size_t> first_frames = FramesShowingLevel(log, first);
  const std::vector<size_t> second_frames = FramesShowingLevel(log, second);
  const std::string presented = " (of " + std::to_string(log.frames.size()) + " presented)";
  if (first_frames.size() < minimum) {
    return std::to_string(first_frames.size()) + " frames of the first level, fewer than " +
           std::to_string(minimum) + presented;
  }
  if (second_frames.size() < minimum) {
    return std::to_string(second_frames.size()) + " frames of the second level, fewer than " +
           std::to_string(minimum) + presented;
  }
  // Both lists ascend, so comparing the ends covers every pair. First-level frames 3, 4 and 9 with
  // second-level frames 7 and 8 fail, as 9 is greater than 7.
  if (first_frames.back() > second_frames.front()) {
    return "a frame of the first level (present " +
           std::to_string(log.frames[first_frames.back()].frame) +
           ") after one of the second (present " +
           std::to_string(log.frames[second_frames.front()].frame) + ")";
  }
  return {};
}

// Live blocks and bytes are not judged here, only the reports and which heaps gave a summary.
std::vector<std::string> HeapCheckFailures(const std::vector<std::string>& messages) {
  std::vector<std::string> failures;
  std::vector<std::string> heaps;
  for (const std::string& message : messages) {
    const std::optional<HeapCheck> check = ParseHeapCheckLine(message);
    if (!check) continue;
    heaps.push_back(check->heap);
    if (check->reports != 0) {
      failures.push_back("heap " + check->heap + ": " + std::to_string(check->reports) + " reports");
    }
  }
  std::sort(heaps.begin(), heaps.end());
  // Sorting makes the log order irrelevant. A missing, repeated or unknown heap name makes the
  // lists differ and adds one failure.
  if (heaps != std::vector<std::string>{"heap", "physical heap"}) {
    failures.push_back("the checking heaps' summaries are not one for each heap");
  }
  return failures;
}

// For the changes 1, 2, 5 against the path 1, 2, 3 the common start is two long, so the text names
// step 1 as reached and step 2 as missing, counted from 0, and then gives both lists.
std::string ModePathShortfall(const std::vector<uint32_t>& modes, const std::vector<uint32_t>& path,
                              const std::vector<const char*>& steps) {
  if (modes == path) return {};
  const auto join = [](const std::vector<uint32_t>& values) {
    std::string text;
    for (const uint32_t value : values) text += (text.empty() ? "" : ",") + std::to_string(value);
    return text;
  };
  size_t reached = 0;
  while (reached < modes.size() && reached < path.size() && modes[reached] == path[reached]) {
    ++reached;
  }
  const auto step = [&steps](size_t i) {
    // When steps is shorter than the path, the number shown is the position in the path, not the
    // mode's value.
    return i < steps.size() ? std::string(steps[i]) : "mode " + std::to_string(i);
  };
  std::string text = reached == 0 ? "nothing reached" : "reached " + step(reached - 1);
  // Changes that cover the whole path and then go on have no missing step, so only the two lists
  // show the surplus.
  if (reached < path.size()) text += ", missing " + step(reached);
  return text + "; changed to " + join(modes) + ", expected " + join(path);
}

// The order of the tests matters: each one establishes the sizes that the later reads depend on.
std::string SaveFileShortfall(const std::vector<uint8_t>& file, std::string_view level) {
  // The header is 4 magic bytes and 4 size bytes, and the fixed body is 224 + 36 = 260 bytes.
  constexpr size_t kHeader = 8, kFixedBody = 260, kMaxBody = 4096, kResumeName = 144,
                   kResumeNameBytes = 20;
  if (file.size() < kHeader) return "the file holds no header (" + std::to_string(file.size()) + " bytes)";
  if (file[0] != 'A' || file[1] != 'A' || file[2] != 'A' || file[3] != 'A') return "no AAAA magic";
  // Big-endian: the bytes 00 00 01 05 give 261. Widening to size_t first keeps the shift by 24 out
  // of signed int.
  const size_t size = size_t{file[4]} << 24 | size_t{file[5]} << 16 | size_t{file[6]} << 8 | file[7];
  if (size != file.size() - kHeader) {
    return "the header's body size " + std::to_string(size) + " is not the file's " +
           std::to_string(file.size() - kHeader);
  }
  // The smallest body is 261 bytes, the fixed records and the end marker. This also keeps the name
  // field, body bytes 144 to 163, inside the file.
  if (size <= kFixedBody || size > kMaxBody) {
    return "a body of " + std::to_string(size) + " bytes (the records and the end marker need " +
           std::to_string(kFixedBody + 1) + " to " + std::to_string(kMaxBody) + ")";
  }
  if (file.back() != 0) return "the body does not end with the end marker";
  // The field starts at file offset 8 + 144 = 152. The scan below stops at the first zero or after
  // 20 bytes, so it never runs into the next field.
  const uint8_t* name = file.data() + kHeader + kResumeName;
  size_t length = 0;
  while (length < kResumeNameBytes && name[length] != 0) ++length;
  const std::string resume(reinterpret_cast<const char*>(name), length);
  // A length of 20 means no zero was found, so a name can have at most 19 characters.
  if (length == kResumeNameBytes) return "the resume level name has no terminator";
  if (resume != level) return "the resume level is \"" + resume + "\", not \"" + std::string(level) + "\"";
  return {};
}

}  // namespace tavo::test
