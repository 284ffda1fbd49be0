// Shared fixture of the text tests: the image's layout constants planted, the glyph widths of
// every glyph 10 (the letters A to D their own), the spacing defaults, and a text object (scene
// node, game object, animation component with a text pose of eight channels whose channel
// entries have nodes with identity transforms, and an animation set whose font list holds a
// font of 64 glyphs).
#pragma once

#include <cstdint>
#include <string_view>

#include <gtest/gtest.h>

#include "engine_objects_services_fixture.h"

namespace tavo::engine::objects::test {

inline constexpr uint32_t kUnsetValue = 0x82005390;   // 0.0
inline constexpr uint32_t kDefaultScale = 0x82005388;  // 1.0
inline constexpr uint32_t kUnitScale = 0x82005DA0;
inline constexpr uint32_t kLimitDefault = 0x82005DA8;
inline constexpr uint32_t kHalfFactor = 0x820056A8;
inline constexpr uint32_t kSeparators = 0x8200944C;
inline constexpr uint32_t kTolerance = 0x82009450;
inline constexpr uint32_t kWidths = 0x82BCE7C0;
inline constexpr uint32_t kScaleList = 0x82BCE6E0;
inline constexpr uint32_t kScaleCount = 0x82885FC8;
inline constexpr uint32_t kGlyphBaseWord = 0x82885FC4;
inline constexpr uint32_t kSpacing = 0x82837330;
inline constexpr uint32_t kStream = 0x8283732C;
inline constexpr uint32_t kText = 0x82600000;
inline constexpr uint32_t kCursor = 0x82610000;
inline constexpr uint32_t kFont = 0x82620000;
inline constexpr uint32_t kPose = 0x82620100;
inline constexpr uint32_t kPoseChannels = 8;
inline constexpr uint32_t kFontGlyphs = 64;

class TextTest : public ObjectServicesTest {
 protected:
  void SetUp() override {
    ObjectServicesTest::SetUp();
    PlantFloat(kUnsetValue, 0.0f);
    PlantFloat(kDefaultScale, 1.0f);
    PlantFloat(kUnitScale, 0.5f);
    PlantFloat(kLimitDefault, 640.0f);
    PlantFloat(kHalfFactor, 0.5f);
    PlantString(kSeparators, ":,");
    PlantFloat(kTolerance, 0.001f);
    for (uint32_t g = 0; g < 256; ++g)
      PlantFloat(kWidths + 4 * g, 10.0f);
    PlantFloat(kSpacing + 0, 0.0f);   // proportional
    PlantFloat(kSpacing + 4, 12.0f);  // line height
    PlantFloat(kSpacing + 8, 1.0f);   // text scale
    PlantU32(kScaleCount, 0);
    PlantU32(kStream, 5);
    RegisterDouble<uint16_t(uint32_t)>(0x8213BAB0, [this](uint32_t pose) -> uint16_t {
      if (pose == kFont) return static_cast<uint16_t>(font_glyphs_);
      if (pose == kPose) return kPoseChannels;
      return 0;
    });
    MakeTextObject();
  }

  void MakeTextObject() {
    node_ = Allocate(128);
    object_ = Allocate(44);
    animation_ = Allocate(0x100);
    set_ = Allocate(0x40);
    PlantU32(node_ + 0, 2);
    PlantU32(node_ + 4, object_);
    PlantU32(object_ + 0, animation_);
    PlantU32(animation_ + 0x10, kPose);
    PlantU32(animation_ + 0x14, set_);
    PlantU32(set_ + 0x2C, kFont);  // the font list's first item
    PlantU16(kPose + 12, kPoseChannels);
    PlantU32(kPose + 4, Allocate(20 * kPoseChannels));
    channels_ = Allocate(140 * kPoseChannels);
    PlantU32(animation_ + 0x94, channels_);
    PlantU32(animation_ + 0x98, kPoseChannels);
    for (uint32_t c = 0; c < kPoseChannels; ++c) {
      const uint32_t channel_node = Allocate(128);
      const uint32_t local = Allocate(84);
      PlantIdentity(local);
      PlantU32(channel_node + 0x20, local);
      PlantU32(channels_ + 140 * c, channel_node);
    }
  }

  void PlantIdentity(uint32_t t) {
    PlantU32(t, 1);
    for (uint32_t i = 0; i < 16; ++i)
      PlantFloat(t + 4 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
  }
  uint32_t ChannelLocal(uint32_t c) const { return ReadU32(ReadU32(channels_ + 140 * c) + 0x20); }

  void PlantText(std::string_view text) { PlantString(kText, text); }

  uint32_t node_ = 0, object_ = 0, animation_ = 0, set_ = 0, channels_ = 0;
  uint32_t font_glyphs_ = kFontGlyphs;
};

}  // namespace tavo::engine::objects::test
