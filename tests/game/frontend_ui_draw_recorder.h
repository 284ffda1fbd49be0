// A recording double of everything the menu pages and the UI frame draw or play through the
// function table, in one ordered log: screen sprites (plain and rotated), rectangles, quads and
// overlays, render alpha set, read, saved and restored, material colours, frame numbers and state
// applications, coloured texts (with the text read at the call), text measurements (answered by
// the test) and UI sounds (plays, named parameters, pause and resume).
//
// Each draw also keeps what the islands it cannot intercept left behind: the drawn material's
// stage-0 texture and blend mode (SetMaterialTexture, SetMaterialStageBlendMode), the device's
// alpha-test reference, and the render alpha at the time.
//
// A fixture derives from UiDrawRecorderTest and calls InstallDrawRecorder() after
// InstallRegisteredFunctions() (it puts a graphics device behind the renderer's device word).
// Texts drawn with a drop shadow arrive twice (the shadow first, in kUiShadowColour): Texts()
// leaves the shadows out. PlantView() makes a view record of a given pixel size.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/graphics/device.h>
#include <vdkruntime/graphics/states.h>

#include "frontend/ui/ui_api.h"
#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "runtime/graphics_fixture.h"
#include "sound/api/parameters_api.h"
#include "sound/api/play_api.h"

namespace tavo::test {

enum class UiCall : uint8_t {
  kSprite,          // view, f = left, top, right, bottom, u0, u1, v0, v1; material
  kRotatedSprite,   // as kSprite, f[8] = the angle
  kRectangle,       // view, f = left, right, top, bottom (pixels); material, colour
  kQuad,            // view, f = left, right, top, bottom, u right, u left, v bottom, v top
  kOverlay,         // view, word = top-left corner address, word2 = bottom-right, f[0] opacity
  kSetAlpha,        // f[0] = the alpha given
  kGetAlpha,
  kSaveAlpha,
  kRestoreAlpha,    // f[0] = the value given
  kMaterialColour,  // material, f = the four floats; word = 1 or 2 (first or second colour)
  kFrameNumber,     // material, word = the frame number
  kApplyStates,
  kText,            // view, f = x, y, z; text, text_address, colour
  kMeasure,         // text, text_address; the answer in f[0] (width) and f[1] (height)
  kSound,           // word = the sound object, word2 = the category
  kSoundParameter,  // word = the parameter name's address, word2 = the value
  kSoundPause,
  kSoundResume,
};

// The colour of a text's drop shadow.
inline constexpr uint32_t kUiShadowColour = 0xFF010101;

struct UiDrawCall {
  UiCall kind = UiCall::kSprite;
  uint32_t view = 0;
  std::array<float, 9> f{};
  uint32_t material = 0;
  uint32_t colour = 0;
  std::string text;
  uint32_t text_address = 0;
  uint32_t word = 0;
  uint32_t word2 = 0;
  float render_alpha = 0;        // the render alpha (0..255) when the call was made
  uint32_t texture = 0;          // the material's stage-0 texture at a draw (0 without one)
  uint8_t blend_mode = 0;        // the material's stage-0 blend mode at a draw
  uint32_t alpha_reference = 0;  // the device's alpha-test reference at a draw

  float Left() const { return f[0]; }
};

struct UiDrawLog {
  std::vector<UiDrawCall> calls;
  float render_alpha = 255.0f;  // what the getter answers; the setter stores its argument

  std::vector<UiDrawCall> Of(UiCall kind) const {
    std::vector<UiDrawCall> out;
    for (const UiDrawCall& c : calls) {
      if (c.kind == kind) out.push_back(c);
    }
    return out;
  }
  size_t Count(UiCall kind) const { return Of(kind).size(); }
  std::vector<UiCall> Kinds() const {
    std::vector<UiCall> out;
    for (const UiDrawCall& c : calls) out.push_back(c.kind);
    return out;
  }
  static bool IsDraw(UiCall kind) {
    return kind == UiCall::kSprite || kind == UiCall::kRotatedSprite ||
           kind == UiCall::kRectangle || kind == UiCall::kQuad || kind == UiCall::kOverlay ||
           kind == UiCall::kText;
  }
  // The draws only (shadows of texts left out), in order.
  std::vector<UiDrawCall> Draws() const {
    std::vector<UiDrawCall> out;
    for (const UiDrawCall& c : calls) {
      if (!IsDraw(c.kind)) continue;
      if (c.kind == UiCall::kText && c.colour == kUiShadowColour) continue;
      out.push_back(c);
    }
    return out;
  }
  std::vector<UiCall> DrawKinds() const {
    std::vector<UiCall> out;
    for (const UiDrawCall& c : Draws()) out.push_back(c.kind);
    return out;
  }
  // The texts drawn (their shadows left out), in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const UiDrawCall& c : calls) {
      if (c.kind == UiCall::kText && c.colour != kUiShadowColour) out.push_back(c.text);
    }
    return out;
  }
  std::vector<UiDrawCall> TextCalls() const {
    std::vector<UiDrawCall> out;
    for (const UiDrawCall& c : calls) {
      if (c.kind == UiCall::kText && c.colour != kUiShadowColour) out.push_back(c);
    }
    return out;
  }
  // The sprites (plain and rotated) drawn with a material, in order.
  std::vector<UiDrawCall> SpritesOf(uint32_t material) const {
    std::vector<UiDrawCall> out;
    for (const UiDrawCall& c : calls) {
      if ((c.kind == UiCall::kSprite || c.kind == UiCall::kRotatedSprite) &&
          c.material == material) {
        out.push_back(c);
      }
    }
    return out;
  }
  void Clear() { calls.clear(); }
};

class UiDrawRecorderTest : public GraphicsTest {
 protected:
  static constexpr uint32_t kRenderDeviceWord = 0x829A45D0;
  // The material record: stage 0 begins at +104 with its texture, its blend mode at +108.
  static constexpr uint32_t kMaterialStage0Texture = 104;
  static constexpr uint32_t kMaterialStage0Blend = 108;
  // The longest text read back from a text call.
  static constexpr size_t kLongestText = 4096;

  void InstallDrawRecorder() {
    namespace passes = tavo::render::passes;
    namespace geometry = tavo::render::geometry;
    namespace ui = tavo::frontend::ui;
    namespace sound = tavo::sound::api;
    device_ = CreateDevice();
    PlantU32(kRenderDeviceWord, device_);

    RegisterDouble(passes::kDrawScreenSprite,
                   [this](uint32_t view, float l, float t, float r, float b, float u0, float u1,
                          float v0, float v1, uint32_t material) {
                     UiDrawCall c = Draw(UiCall::kSprite, view, material);
                     c.f = {l, t, r, b, u0, u1, v0, v1, 0.0f};
                     ui_.calls.push_back(c);
                   });
    RegisterDouble(passes::kDrawRotatedScreenRect,
                   [this](uint32_t view, float l, float t, float r, float b, float u0, float u1,
                          float v0, float v1, float angle, uint32_t material) {
                     UiDrawCall c = Draw(UiCall::kRotatedSprite, view, material);
                     c.f = {l, t, r, b, u0, u1, v0, v1, angle};
                     ui_.calls.push_back(c);
                   });
    RegisterDouble(passes::kDrawScreenColorRect,
                   [this](uint32_t view, float l, float r, float t, float b, uint32_t material,
                          uint32_t colour) {
                     UiDrawCall c = Draw(UiCall::kRectangle, view, material);
                     c.f = {l, r, t, b, 0, 0, 0, 0, 0};
                     c.colour = colour;
                     ui_.calls.push_back(c);
                   });
    RegisterDouble(passes::kDrawScreenRectQuad,
                   [this](uint32_t view, float l, float r, float t, float b, float ur, float ul,
                          float vb, float vt, uint32_t material) {
                     UiDrawCall c = Draw(UiCall::kQuad, view, material);
                     c.f = {l, r, t, b, ur, ul, vb, vt, 0.0f};
                     ui_.calls.push_back(c);
                   });
    RegisterDouble(passes::kDrawScreenOverlay,
                   [this](uint32_t a, uint32_t b, uint32_t, uint32_t view, float opacity) {
                     UiDrawCall c = Draw(UiCall::kOverlay, view, 0);
                     c.word = a;
                     c.word2 = b;
                     c.f[0] = opacity;
                     ui_.calls.push_back(c);
                   });
    RegisterDouble(passes::kSetRenderAlpha, [this](double alpha) {
      UiDrawCall c = Plain(UiCall::kSetAlpha);
      c.f[0] = static_cast<float>(alpha);
      ui_.calls.push_back(c);
      ui_.render_alpha = static_cast<float>(alpha);
    });
    RegisterDouble(passes::kGetRenderAlpha, [this]() -> float {
      ui_.calls.push_back(Plain(UiCall::kGetAlpha));
      return ui_.render_alpha;
    });
    RegisterDouble(passes::kSaveRenderAlpha, [this]() -> float {
      ui_.calls.push_back(Plain(UiCall::kSaveAlpha));
      return ui_.render_alpha;
    });
    RegisterDouble(passes::kRestoreRenderAlpha, [this](double value) {
      UiDrawCall c = Plain(UiCall::kRestoreAlpha);
      c.f[0] = static_cast<float>(value);
      ui_.calls.push_back(c);
    });
    RegisterDouble(geometry::kSetMaterialColor, [this](uint32_t material, uint32_t colour) {
      ui_.calls.push_back(Colour(material, colour, 1));
    });
    RegisterDouble(geometry::kSetMaterialColor2, [this](uint32_t material, uint32_t colour) {
      ui_.calls.push_back(Colour(material, colour, 2));
    });
    RegisterDouble(geometry::kSetMaterialFrameNumber, [this](uint32_t material, uint32_t frame) {
      UiDrawCall c = Plain(UiCall::kFrameNumber);
      c.material = material;
      c.word = frame;
      ui_.calls.push_back(c);
    });
    RegisterDouble(geometry::kApplyMaterialRenderStates,
                   [this]() { ui_.calls.push_back(Plain(UiCall::kApplyStates)); });
    RegisterDouble(ui::kDrawColouredTextAt, [this](uint32_t view, uint32_t text, float x, float y,
                                                   float z, uint32_t colour) {
      UiDrawCall c = Draw(UiCall::kText, view, 0);
      c.f[0] = x;
      c.f[1] = y;
      c.f[2] = z;
      c.colour = colour;
      c.text_address = text;
      if (text != 0) c.text = ReadString(text, kLongestText);
      ui_.calls.push_back(c);
    });
    RegisterDouble(ui::kMeasureText, [this](uint32_t text, uint32_t width, uint32_t height) {
      UiDrawCall c = Plain(UiCall::kMeasure);
      c.text_address = text;
      if (text != 0) c.text = ReadString(text, kLongestText);
      const std::pair<float, float> size = measure_(c.text);
      c.f[0] = size.first;
      c.f[1] = size.second;
      if (width != 0) PlantFloat(width, size.first);
      if (height != 0) PlantFloat(height, size.second);
      ui_.calls.push_back(c);
    });
    RegisterDouble(sound::kPlaySoundEvent,
                   [this](uint32_t, int32_t, int32_t category, uint32_t object, uint32_t,
                          uint32_t) -> int32_t {
                     UiDrawCall c = Plain(UiCall::kSound);
                     c.word = object;
                     c.word2 = static_cast<uint32_t>(category);
                     ui_.calls.push_back(c);
                     return 0;
                   });
    RegisterDouble(sound::kSetSoundParameterByName, [this](uint32_t name, uint32_t value) {
      UiDrawCall c = Plain(UiCall::kSoundParameter);
      c.word = name;
      c.word2 = value;
      ui_.calls.push_back(c);
    });
    RegisterDouble(sound::kPushSoundPause,
                   [this]() { ui_.calls.push_back(Plain(UiCall::kSoundPause)); });
    RegisterDouble(sound::kPopSoundPause,
                   [this]() { ui_.calls.push_back(Plain(UiCall::kSoundResume)); });
  }

  // A view record of the given pixel size at address (height +8, width +12, origin +88, +92).
  void PlantView(uint32_t address, int32_t width, int32_t height) {
    for (uint32_t offset = 0; offset < 112; offset += 4) PlantU32(address + offset, 0);
    PlantU32(address + 8, static_cast<uint32_t>(height));
    PlantU32(address + 12, static_cast<uint32_t>(width));
  }
  int32_t ViewOriginX(uint32_t view) const { return static_cast<int32_t>(ReadU32(view + 88)); }
  int32_t ViewOriginY(uint32_t view) const { return static_cast<int32_t>(ReadU32(view + 92)); }

  uint32_t AlphaReference() const {
    return vdk::graphics::GetRenderState(device_, vdk::graphics::rs::kAlphaReference);
  }

  // The measurement the text measure answers: (width, height) in pixels of a text. By default
  // 10 pixels a character and 20 high.
  std::function<std::pair<float, float>(const std::string&)> measure_ =
      [](const std::string& text) {
        return std::pair<float, float>{10.0f * static_cast<float>(text.size()), 20.0f};
      };

  UiDrawLog ui_;
  uint32_t device_ = 0;

 private:
  UiDrawCall Plain(UiCall kind) const {
    UiDrawCall c;
    c.kind = kind;
    c.render_alpha = ui_.render_alpha;
    return c;
  }
  UiDrawCall Draw(UiCall kind, uint32_t view, uint32_t material) const {
    UiDrawCall c = Plain(kind);
    c.view = view;
    c.material = material;
    if (material != 0) {
      c.texture = ReadU32(material + kMaterialStage0Texture);
      c.blend_mode = ReadU8(material + kMaterialStage0Blend);
    }
    c.alpha_reference = AlphaReference();
    return c;
  }
  UiDrawCall Colour(uint32_t material, uint32_t colour, uint32_t which) const {
    UiDrawCall c = Plain(UiCall::kMaterialColour);
    c.material = material;
    c.word = which;
    for (uint32_t i = 0; i < 4; ++i) c.f[i] = ReadFloat(colour + 4 * i);
    return c;
  }
};

}  // namespace tavo::test
