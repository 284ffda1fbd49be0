/*
 * Drives the panel without a window or renderer and reads back what it drew. Each frame feeds
 * ImGui its time step and input, lets the panel draw, then turns the draw lists into a text and
 * one centre point per character. Searches and clicks work on that result, so they refer to the
 * last frame drawn and need at least one frame before them. The live option flags belong to the
 * whole process, so they are set to known values before a test instead of being created for it.
 */
#include "pcset_panel_support.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/ui/imgui_compat.h>

namespace tavo::test::pcset {

namespace {

// Blanks leave no glyph in the draw lists, so a text must lose its own before it is compared with
// what was drawn.
std::string WithoutBlanks(std::string_view text) {
  std::string glyphs(text);
  std::erase(glyphs, ' ');
  return glyphs;
}

// Reads the glyphs back from the frame's draw lists: a glyph is a quad whose first and third
// vertices carry the glyph's texture corners.
std::string DrawnText(const ImDrawData& data, const ImFont& font, std::vector<ImVec2>& centres) {
  std::map<std::pair<float, float>, const ImFontGlyph*> glyphs;
  for (const ImFontGlyph& glyph : font.Glyphs)
    glyphs[{glyph.U0, glyph.V0}] = &glyph;
  std::string text;
  centres.clear();
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImVector<ImDrawVert>& vertices = data.CmdLists[n]->VtxBuffer;
    // Other shapes share the vertex buffer and need not use four vertices each, so the scan moves
    // on one vertex at a time until a glyph's quad begins.
    for (int i = 0; i + 3 < vertices.Size; ++i) {
      const auto found = glyphs.find({vertices[i].uv.x, vertices[i].uv.y});
      if (found == glyphs.end()) continue;
      const ImFontGlyph& glyph = *found->second;
      // Matching the opposite corner too rules out a vertex that merely shares the first corner's
      // texture coordinates.
      if (vertices[i + 2].uv.x != glyph.U1 || vertices[i + 2].uv.y != glyph.V1) continue;
      // Only ASCII is kept, so each character is one byte and its index in the text is also its
      // index in `centres`. Click depends on that.
      if (glyph.Codepoint < 0x80) {
        text += static_cast<char>(glyph.Codepoint);
        centres.emplace_back((vertices[i].pos.x + vertices[i + 2].pos.x) * 0.5f,
                             (vertices[i].pos.y + vertices[i + 2].pos.y) * 0.5f);
      }
      // With the loop's own increment this passes all four vertices of the quad, including those
      // of a glyph that was not kept.
      i += 3;
    }
  }
  return text;
}

}  // namespace

LiveFlags::LiveFlags() {
  vdk::cvar::Library();  // registers `fullscreen` and the mouse flags among the runtime's own
  Set("mnk_mouse", "false");
  Set("mnk_mouse_buttons", "false");
  Set("mnk_sensitivity", "1.0");
  Set("fullscreen", "false");
}

// The mouse flags keep the values a test gave them until the next LiveFlags sets them again.
LiveFlags::~LiveFlags() { Set("fullscreen", "false"); }

std::string LiveFlags::Get(const char* flag) {
  return vdk::cvar::GetFlagByName(flag).value_or("(unregistered)");
}

void LiveFlags::Set(const char* flag, const char* text) {
  vdk::cvar::SetFlagByName(flag, text);
}

std::unique_ptr<tavo_pcset::Panel> MakePanel(tavo_pcset::PcSettingsPaths paths,
                                             tavo_pcset::SettingValues session,
                                             std::function<void()> on_close) {
  return std::make_unique<tavo_pcset::Panel>(nullptr,
                                             tavo_pcset::PanelHost{std::move(on_close), nullptr},
                                             std::move(paths), std::move(session));
}

// The current context is read before CreateContext, which makes the new one current if there was
// none. Read afterwards, previous_ could name the very context that the destructor destroys.
HeadlessFrames::HeadlessFrames(ImVec2 display_size)
    : previous_(ImGui::GetCurrentContext()), context_(ImGui::CreateContext()) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Without file names ImGui neither loads nor writes its settings and log files, so no window
  // state passes from one run to another.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display_size;
  vdk::ui::imgui_compat::MapNamedKeys(io);
  unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);  // builds the atlas
}

HeadlessFrames::~HeadlessFrames() {
  ImGui::DestroyContext(context_);
  ImGui::SetCurrentContext(previous_);
}

double HeadlessFrames::Time() const {
  return ImGui::GetTime();
}

void HeadlessFrames::Frame(std::unique_ptr<tavo_pcset::Panel>& panel, float seconds) {
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = seconds;
  if (pressed_) vdk::ui::imgui_compat::AddKeyEvent(io, *pressed_, true);
  ImGui::NewFrame();
  if (panel) panel->OnDraw(io);
  ImGui::Render();
  text_ = DrawnText(*ImGui::GetDrawData(), *io.Fonts->Fonts[0], glyph_centres_);
  if (pressed_) {
    vdk::ui::imgui_compat::AddKeyEvent(io, *pressed_, false);
    pressed_.reset();
  }
  // Comes after the text was read, so the closing panel's last frame can still be searched once
  // `panel` is null.
  if (panel && panel->has_close_pending()) {
    panel->OnClose();
    panel.reset();
  }
}

// Since blanks are dropped, a match can run across widgets and lines that were drawn one after the
// other.
bool HeadlessFrames::Shows(std::string_view text) const {
  return text_.find(WithoutBlanks(text)) != std::string::npos;
}

bool HeadlessFrames::Click(std::unique_ptr<tavo_pcset::Panel>& panel, std::string_view text,
                           size_t offset) {
  const std::string glyphs = WithoutBlanks(text);
  const size_t at = text_.rfind(glyphs);
  // The offset counts glyphs without blanks: in "Fix HUD" offset 3 is the H. An empty text is
  // refused here too, as any offset is past its end.
  if (at == std::string::npos || offset >= glyphs.size()) return false;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = glyph_centres_[at + offset];
  io.MouseDown[0] = true;
  // Press and release need a frame each, because ImGui sees a click as a change between frames.
  // The first frame may already close the panel; the second then runs with a null `panel`, which
  // Frame accepts.
  Frame(panel);
  io.MouseDown[0] = false;
  Frame(panel);
  return true;
}

}  // namespace tavo::test::pcset
