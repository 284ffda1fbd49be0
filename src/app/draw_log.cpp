/*
 * Turns recorded graphics commands and drawn text into lines of a log file. OnTextLine formats a
 * line and parks it in pending_texts_; OnFrame drains the log of each live device, adds the parked
 * text and writes the frame in one go, so text follows the commands even when it was drawn between
 * them. The mutex covers the parked text and the file, as the two calls may come from different
 * threads. A writer holds its file from Open until the destructor closes it.
 */
#include "app/draw_log.h"

#include <fmt/format.h>
#include <vdkglue/app_log.h>
#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/device_list.h>
#include <vdkruntime/graphics/log_replay.h>
#include <vdkruntime/logging.h>

namespace tavo {

namespace g = vdk::graphics;

// The vertex shader registers that hold a draw's combined transform (c0 to c3: the transpose of
// world x view x projection, the renderer's constant layout).
constexpr uint32_t kTransformRegisters = 4;

std::string DrainFrameLog(g::FrameLog& log) {
  std::string text;
  g::LogReplay replay(log);
  for (const g::Command& command : log.order) {
    switch (command.kind) {
      case g::CommandKind::kClear:
        // The order list names a command by its kind and an index into that kind's own list. An
        // index past the end of the list gives no line instead of a read out of bounds.
        if (command.index < log.clears.size()) {
          const g::RecordedClear& clear = log.clears[command.index];
          fmt::format_to(std::back_inserter(text), "clear flags={:02X} color={:08X}\n",
                         clear.flags, clear.color);
        }
        break;
      case g::CommandKind::kDraw:
        if (command.index < log.draws.size()) {
          const g::RecordedDraw& draw = log.draws[command.index];
          // The declaration and the transform come from the replay at this draw's index; the draw
          // record supplies the other fields.
          const g::DrawInputs& inputs = replay.At(command.index);
          fmt::format_to(std::back_inserter(text),
                         "draw kind={} primitive={} start={} count={} vertex_bytes={} "
                         "vertex_hash={:016X} index_bytes={} index_hash={:016X} "
                         "declaration={:08X} transform=",
                         static_cast<unsigned>(draw.kind), draw.primitive, draw.start, draw.count,
                         draw.vertex_bytes, draw.vertex_hash, draw.index_bytes, draw.index_hash,
                         inputs.state.declaration);
          // Empty before the first word and a comma after it, so the list has no comma at either
          // end: words 0x3F800000 and 0 print as 3F800000,00000000.
          const char* separator = "";
          for (uint32_t reg = 0; reg < kTransformRegisters; ++reg) {
            for (const uint32_t word : inputs.Constant(g::ShaderBank::kVertex, reg)) {
              fmt::format_to(std::back_inserter(text), "{}{:08X}", separator, word);
              separator = ",";
            }
          }
          text += '\n';
        }
        break;
      case g::CommandKind::kResolve:
        if (command.index < log.resolves.size()) {
          const g::RecordedResolve& resolve = log.resolves[command.index];
          fmt::format_to(std::back_inserter(text),
                         "resolve source={:X} destination={:08X} pixels_hash={:016X}\n",
                         resolve.source, resolve.destination, resolve.pixels_hash);
        }
        break;
      case g::CommandKind::kPresent:
        break;
    }
  }
  // Emptied only after the loop, which still reads the order list and the records its indices
  // point to.
  log.Clear();
  return text;
}

std::string TextLogLine(std::string_view line, uint32_t glyph_quads) {
  std::string text = fmt::format("text glyphs={} line=", glyph_quads);
  for (const char c : line) {
    // Made unsigned first: where char is signed, a byte such as 0xE9 would be negative and would
    // not print as \xE9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7F) {
      text += c;
    } else {
      // A line break inside the text becomes \x0A here, so one drawn line stays one line of the
      // log.
      fmt::format_to(std::back_inserter(text), "\\x{:02X}", byte);
    }
  }
  text += '\n';
  return text;
}

std::unique_ptr<DrawLogWriter> DrawLogWriter::Open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    VDK_LOG_ERROR(vdk::AppLog(), "TAVO draw_log could not be created: {}", path);
    return nullptr;
  }
  VDK_LOG_INFO(vdk::AppLog(), "TAVO draw_log file={}", path);
  return std::unique_ptr<DrawLogWriter>(new DrawLogWriter(file));
}

DrawLogWriter::~DrawLogWriter() {
  std::fclose(file_);
}

void DrawLogWriter::OnFrame(uint32_t frame) {
  std::string text;
  for (const uint32_t device : g::LiveDevices()) {
    g::FrameLog* log = g::DeviceLog(device);
    if (log != nullptr) text += DrainFrameLog(*log);
  }
  // Taken only now because the draining above touches no member; a text line that arrives during
  // it still joins this frame.
  const std::lock_guard lock(mutex_);
  text += pending_texts_;
  pending_texts_.clear();
  fmt::format_to(std::back_inserter(text), "present frame={}\n", frame);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

void DrawLogWriter::OnTextLine(std::string_view line, uint32_t glyph_quads) {
  // A frame's lines are kept to a bound: a game that draws without presenting keeps no more.
  constexpr size_t kPendingTextLimit = size_t{1} << 20;
  const std::string text = TextLogLine(line, glyph_quads);
  const std::lock_guard lock(mutex_);
  // A line that would pass the limit is dropped whole, never cut; a shorter one after it may still
  // fit.
  if (pending_texts_.size() + text.size() <= kPendingTextLimit) pending_texts_ += text;
}

}  // namespace tavo
