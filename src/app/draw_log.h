// The draw log of an automated run (the draw_log_file setting): at each present, the commands the
// devices recorded since the previous one, one text line each, after which their logs are emptied
// (so the log's memory stays bounded by one frame).
//
//   clear flags=<hex> color=<AARRGGBB>
//   draw kind=<n> primitive=<n> start=<n> count=<n> vertex_bytes=<n> vertex_hash=<16 hex>
//        index_bytes=<n> index_hash=<16 hex> declaration=<8 hex>
//        transform=<16 words of 8 hex, comma-separated>                     (one line)
// (a draw's declaration: the vertex declaration bound when it was drawn, 0 for none; its
// transform: the words of vertex shader registers c0 to c3 it was drawn with, c0's x first, where
// the renderer keeps the transpose of the combined world, view and projection matrix)
//   resolve source=<hex> destination=<hex> pixels_hash=<16 hex>
//   text glyphs=<n> line=<the line's bytes>
// (a line of text the game drew: the glyph quads it gave the screen and its bytes, markup
// included, each printable byte as it is but the backslash, which is doubled, and every other
// byte as \xNN; a frame's text lines follow its commands)
//   present frame=<n>
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include <vdkruntime/graphics/recording.h>

namespace tavo {

// The lines of the log's commands in their order (its presents left out: the present is written
// by the caller, which knows its frame), then the log emptied.
std::string DrainFrameLog(vdk::graphics::FrameLog& log);

// The text line of a drawn line of text (its own line ending included).
std::string TextLogLine(std::string_view line, uint32_t glyph_quads);

class DrawLogWriter {
 public:
  // Null, with an error logged, when the file cannot be created.
  static std::unique_ptr<DrawLogWriter> Open(const std::string& path);
  ~DrawLogWriter();
  DrawLogWriter(const DrawLogWriter&) = delete;
  DrawLogWriter& operator=(const DrawLogWriter&) = delete;

  // At each present (the presenting thread): every live device's commands, the text lines drawn
  // since the previous present, then the present's line; flushed so the file is whole whenever
  // the process ends.
  void OnFrame(uint32_t frame);
  // A line of text the game drew (the game's thread); written with the next present.
  void OnTextLine(std::string_view line, uint32_t glyph_quads);

 private:
  explicit DrawLogWriter(std::FILE* file) : file_(file) {}

  std::mutex mutex_;
  std::FILE* file_;            // guarded by mutex_
  std::string pending_texts_;  // guarded by mutex_
};

}  // namespace tavo
