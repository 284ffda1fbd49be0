// A recording double of the renderer services the text drawing goes through: every screen quad
// (its view, rectangle, texture rectangle, material, the material's stage-0 texture, the last
// colour given to a material and the render alpha at the time), every material colour, every
// render alpha set or read and every application of the material render states, in one ordered
// log. The page a glyph binds reaches the real material set-up (no entry), so the double reads
// the texture from the planted material when a quad is drawn and lists the changes as binds.
//
// A fixture derives from SpriteRecordingTest and calls InstallSpriteDouble() after
// InstallRegisteredFunctions(); the render alpha the getter answers starts at 255.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/geometry/geometry_api.h"
#include "render/passes/passes_api.h"
#include "support/guest_test.h"

namespace tavo::test {

struct RecordedQuad {
  uint32_t view = 0;
  float left = 0, right = 0, top = 0, bottom = 0;
  float u_right = 0, u_left = 0, v_bottom = 0, v_top = 0;
  uint32_t material = 0;
  uint32_t texture = 0;     // the material's stage-0 texture when drawn (0 without a material)
  float colour[4] = {};     // the last colour given to a material before the quad
  float render_alpha = 0;   // the render alpha (0..255 scale) at the draw
};

struct RecordedColour {
  uint32_t material = 0;
  float rgba[4] = {};
};

enum class SpriteEvent : uint8_t { kQuad, kColour, kSetAlpha, kGetAlpha, kApplyStates };

struct SpriteLog {
  std::vector<SpriteEvent> events;  // every call in order
  std::vector<RecordedQuad> quads;
  std::vector<RecordedColour> colours;
  std::vector<double> alphas_set;   // the arguments of the render alpha setter
  uint32_t alpha_reads = 0;
  uint32_t state_applications = 0;
  float render_alpha = 255.0f;      // what the getter answers; the setter stores its argument
  float last_colour[4] = {};

  // The stage-0 textures of the drawn quads, one entry each time it changes.
  std::vector<uint32_t> Binds() const {
    std::vector<uint32_t> binds;
    for (const RecordedQuad& q : quads) {
      if (binds.empty() || binds.back() != q.texture) binds.push_back(q.texture);
    }
    return binds;
  }
  void Clear() { *this = SpriteLog{}; }
};

class SpriteRecordingTest : public GuestTest {
 protected:
  // The material record's stage-0 texture word (render material layout).
  static constexpr uint32_t kMaterialStage0Texture = 104;

  void InstallSpriteDouble() {
    namespace passes = tavo::render::passes;
    namespace geometry = tavo::render::geometry;
    RegisterDouble(passes::kDrawScreenRectQuad,
                   [this](uint32_t view, float left, float right, float top, float bottom,
                          float u_right, float u_left, float v_bottom, float v_top,
                          uint32_t material) {
                     RecordedQuad q;
                     q.view = view;
                     q.left = left;
                     q.right = right;
                     q.top = top;
                     q.bottom = bottom;
                     q.u_right = u_right;
                     q.u_left = u_left;
                     q.v_bottom = v_bottom;
                     q.v_top = v_top;
                     q.material = material;
                     q.texture = material != 0 ? ReadU32(material + kMaterialStage0Texture) : 0;
                     for (int i = 0; i < 4; ++i) q.colour[i] = sprites_.last_colour[i];
                     q.render_alpha = sprites_.render_alpha;
                     sprites_.quads.push_back(q);
                     sprites_.events.push_back(SpriteEvent::kQuad);
                   });
    RegisterDouble(geometry::kSetMaterialColor, [this](uint32_t material, uint32_t colour) {
      RecordedColour c;
      c.material = material;
      for (uint32_t i = 0; i < 4; ++i) {
        c.rgba[i] = ReadFloat(colour + 4 * i);
        sprites_.last_colour[i] = c.rgba[i];
      }
      sprites_.colours.push_back(c);
      sprites_.events.push_back(SpriteEvent::kColour);
    });
    RegisterDouble(passes::kSetRenderAlpha, [this](double alpha) {
      sprites_.alphas_set.push_back(alpha);
      sprites_.render_alpha = static_cast<float>(alpha);
      sprites_.events.push_back(SpriteEvent::kSetAlpha);
    });
    RegisterDouble(passes::kGetRenderAlpha, [this]() -> float {
      ++sprites_.alpha_reads;
      sprites_.events.push_back(SpriteEvent::kGetAlpha);
      return sprites_.render_alpha;
    });
    RegisterDouble(geometry::kApplyMaterialRenderStates, [this]() {
      ++sprites_.state_applications;
      sprites_.events.push_back(SpriteEvent::kApplyStates);
    });
  }

  SpriteLog sprites_;
};

}  // namespace tavo::test
