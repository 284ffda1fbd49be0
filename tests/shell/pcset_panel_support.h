// Helpers of the PC settings panel tests: the live options' flags, panels made without a drawer,
// and headless ImGui frames (a context of the test's own, no renderer) whose clock the test
// advances frame by frame.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include <vdkruntime/cvar/registry.h>

#include "pcset/panel.h"

namespace tavo::test::pcset {

// The runtime's three mouse flags set to "false", "false" and "1.0" for a test; `fullscreen` starts
// at false and is put back to false afterwards.
class LiveFlags {
 public:
  LiveFlags();
  ~LiveFlags();
  LiveFlags(const LiveFlags&) = delete;
  LiveFlags& operator=(const LiveFlags&) = delete;

  static std::string Get(const char* flag);
  static void Set(const char* flag, const char* text);
};

// A panel as the shell makes it, but without a drawer (the test draws it).
std::unique_ptr<tavo_pcset::Panel> MakePanel(tavo_pcset::PcSettingsPaths paths = {},
                                             tavo_pcset::SettingValues session = {},
                                             std::function<void()> on_close = {});

class HeadlessFrames {
 public:
  explicit HeadlessFrames(ImVec2 display_size = ImVec2(1280.0f, 720.0f));
  ~HeadlessFrames();
  HeadlessFrames(const HeadlessFrames&) = delete;
  HeadlessFrames& operator=(const HeadlessFrames&) = delete;

  // One frame of `seconds` on the ImGui clock in which the panel draws. A panel that closed itself
  // is then closed as the drawer does it: OnClose, then it is deleted (and `panel` is null).
  void Frame(std::unique_ptr<tavo_pcset::Panel>& panel, float seconds = 1.0f / 60.0f);
  // The key is down during the next frame and released after it.
  void PressKey(ImGuiKey key) { pressed_ = key; }
  // Clicks the middle of a glyph of the last place the text (blanks aside) was drawn in the last
  // frame, the first glyph or the one `offset` glyphs further: a frame with the left mouse button
  // down there, then one with it up. False when the text was not drawn.
  bool Click(std::unique_ptr<tavo_pcset::Panel>& panel, std::string_view text, size_t offset = 0);
  double Time() const;
  // The characters the last frame drew, read back from its draw lists (each glyph's texture
  // coordinates name it), in drawing order and without the blanks, which draw nothing.
  const std::string& Text() const { return text_; }
  // The text (blanks aside) is part of what the last frame drew.
  bool Shows(std::string_view text) const;

 private:
  ImGuiContext* previous_;
  ImGuiContext* context_;
  std::optional<ImGuiKey> pressed_;
  std::string text_;
  std::vector<ImVec2> glyph_centres_;  // one per character of text_
};

}  // namespace tavo::test::pcset
