// Shared fixture of the scene drawing tests: the scene fixture with both transform stacks reset
// for a planted view, and a recording renderer: doubles at the renderer's, the animation layer's,
// the level loader's and the attached records' addresses that log what the walks hand them (a
// mesh drawn with its mask, the render alpha, both stack depths and the published translation)
// and keep the active-light stack (0x82C3BE20, depth 0x82C3C010) as the renderer does.
//   GameObject: +0 core, +4 info, +28 light component. ObjectInfo: +32 state word, +40 parent
//   byte, +41 flags (0x04 shown, 0x20 drawn), +42 fade start, +43 far. ObjectCore: +404 forced,
//   +408 materials, +424 pair count, +428 frames. Light component: +0 placement, +44 light,
//   +56 variant mode, +57, +58 variants, +60 weight.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/scene_drawing_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::scene::test {

inline constexpr uint32_t kView = 0x82A10000;
inline constexpr uint32_t kLightStack = 0x82C3BE20;
inline constexpr uint32_t kLightDepth = 0x82C3C010;
inline constexpr uint32_t kFadeValue = 0x8283DDA0;
inline constexpr uint32_t kMinOpacity = 0x82005DCC;
inline constexpr uint32_t kVariantMode = 0x82B91FB0;
inline constexpr uint32_t kViewSlot = 0x82875A70;
inline constexpr uint32_t kFrameWord = 0x82C06284;
inline constexpr uint32_t kTagA = 0x82B27EAC;
inline constexpr uint32_t kTagB = 0x82B27E4C;
inline constexpr uint32_t kMeshKind = 0x80;
inline constexpr uint32_t kShown = 0x1000000;  // categories that pass the visibility test

struct Drawn {
  uint32_t mesh;
  uint32_t mask;
  float alpha;
  uint32_t world_depth;
  uint32_t view_count;
  float x;  // the published transform's translation
};

class SceneDrawingTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(kMinOpacity, 0.01f);
    PlantFloat(0x820092EC, 1.0f);
    PlantFloat(kFadeValue, 1.0f);
    PlantU32(kView + 104, kView + 0x200);
    PlantU32(kView + 0x200, kView + 0x300);
    PlantTransform(kView + 0x304, MakeTransform(1, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1}));
    kInitTransformStack();
    kResetTransformStack();
    kResetViewTransformStack(kView);
    Record();
  }

  void Record() {
    using F = float;
    RegisterDouble<void(uint32_t)>(0x821E1978, [](uint32_t) {});  // the empty node hook
    RegisterDouble<F()>(0x821ECA50, [this] { return alpha_; });
    RegisterDouble<void(F)>(0x821EC988, [this](F a) { alpha_ = a; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x821DDAB8, [this](uint32_t, uint32_t mesh, uint32_t mask) {
          const uint32_t top = ReadU32(kCurrentScene);
          drawn_.push_back({mesh, mask, alpha_, WorldDepth(), ViewCount(), ReadFloat(top + 52)});
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x822A0088, [this](uint32_t, uint32_t min, uint32_t, uint32_t state) {
          box_states_.push_back(state);
          const auto it = boxes_.find(ReadU32(min));
          return it == boxes_.end() ? (state | 0x40) : it->second;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, F)>(
        0x822A0038, [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t state, F) {
          log_.push_back("sphere " + std::to_string(state));
          return sphere_answer_;
        });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821E0118, [this](uint32_t, uint32_t light) {
      const uint32_t depth = LightDepth();
      if (depth < 50) {
        PlantU32(kLightStack + 4 * depth, light);
        PlantU32(kLightDepth, depth + 1);
      }
    });
    RegisterDouble<void(uint32_t, int32_t)>(0x821E0148, [this](uint32_t, int32_t n) {
      const int32_t depth = static_cast<int32_t>(LightDepth()) - n;
      PlantU32(kLightDepth, static_cast<uint32_t>(depth < 0 ? 0 : depth));
    });
    RegisterDouble<void(uint8_t)>(0x821E0178, [this](uint8_t b) {
      log_.push_back("object byte " + std::to_string(b));
    });
    RegisterDouble<void(uint32_t, uint8_t)>(0x821E0018, [this](uint32_t i, uint8_t b) {
      log_.push_back("slot " + std::to_string(i) + " " + std::to_string(b));
    });
    RegisterDouble<void(uint8_t)>(0x821E0000, [this](uint8_t b) {
      log_.push_back("fill slots " + std::to_string(b));
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t, F)>(0x821E0038,
                                                    [](uint32_t, uint32_t, F) { return 1u; });
    RegisterDouble<void(uint8_t)>(0x821DA578, [this](uint8_t c) {
      log_.push_back("owner class " + std::to_string(c));
    });
    RegisterDouble<void(uint32_t)>(0x8220F318, [this](uint32_t) { ++draw_context_; });
    RegisterDouble<void()>(0x8220F338, [this] { --draw_context_; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x822FAC68, [this](uint32_t, uint32_t, uint32_t) { return attached_; });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t)>(
        0x822FAC28, [this](uint32_t, uint32_t, uint32_t mask) {
          log_.push_back("attached records " + std::to_string(mask) + " depth " +
                         std::to_string(WorldDepth()));
          return 1u;
        });
    RegisterDouble<void(uint32_t)>(0x8211B1F8, [this](uint32_t) { log_.push_back("pose begin"); });
    RegisterDouble<void()>(0x82118668, [this] { log_.push_back("pose end"); });
    RegisterDouble<void(uint32_t, int32_t)>(0x821CAAB8, [this](uint32_t m, int32_t f) {
      log_.push_back("frame " + std::to_string(m) + " " + std::to_string(f));
    });
    RegisterDouble<void(uint32_t)>(0x821CABE0, [](uint32_t) {});
    RegisterDouble<void(uint32_t)>(0x8211D728, [this](uint32_t) { log_.push_back("overlay"); });
    RegisterDouble<void(uint32_t)>(0x8211D790, [this](uint32_t) { log_.push_back("leave"); });
    RegisterDouble<void()>(0x822079C0, [this] { log_.push_back("disable params"); });
    RegisterDouble<void()>(0x822079A0, [this] { log_.push_back("enable params"); });
    RegisterDouble<uint8_t()>(0x821D67B0, [] { return uint8_t{7}; });
    RegisterDouble<uint8_t()>(0x821D67E0, [] { return uint8_t{0}; });
    RegisterDouble<void(uint8_t)>(0x821D67A0, [this](uint8_t b) {
      log_.push_back("flag b " + std::to_string(b));
    });
    // Models: word +0 the level table, +8 the visual sphere; the table's variants are 100 + i.
    RegisterDouble<uint32_t(uint32_t)>(0x82222840, [this](uint32_t r) { return ReadU32(r); });
    RegisterDouble<uint32_t(uint32_t)>(0x82222858, [this](uint32_t r) { return ReadU32(r + 8); });
    RegisterDouble<uint32_t(uint32_t)>(0x82232838, [this](uint32_t r) { return ReadU32(r); });
    RegisterDouble<uint32_t(uint32_t)>(0x82232848, [this](uint32_t r) { return ReadU32(r + 4); });
    RegisterDouble<void(uint32_t)>(0x821BD088, [this](uint32_t on) {
      log_.push_back("alternate " + std::to_string(on));
    });
    RegisterDouble<void(uint32_t)>(0x82232600, [this](uint32_t) { log_.push_back("animate"); });
    RegisterDouble<uint16_t(uint32_t)>(0x821D92F0, [this](uint32_t t) { return ReadU16(t + 4); });
    RegisterDouble<uint32_t(uint32_t, uint8_t)>(0x821D9B10,
                                                [](uint32_t, uint8_t i) { return 100u + i; });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821D9600, [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t v, uint32_t) {
          log_.push_back("tagged " + std::to_string(v));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821D9430, [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t v) {
          log_.push_back("model " + std::to_string(v));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, F)>(
        0x821D97D8, [this](uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, F r) {
          log_.push_back("radius " + std::to_string(static_cast<int>(r)));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        0x821D99C8, [this](uint32_t, uint32_t, uint32_t, uint32_t) { log_.push_back("point"); });
  }

  // A node under parent (0: a root) of the owner kind, owner and category mask.
  uint32_t Node(uint32_t parent, uint32_t kind, uint32_t owner, uint32_t mask = 0xFFFFFFFF) {
    const uint32_t node = NewNode();
    PlantU32(node + kKind, kind);
    PlantU32(node + kOwner, owner);
    PlantU32(node + kMask, mask);
    if (parent) kLinkNodeAsLastChild(N(parent), N(node));
    return node;
  }
  uint32_t Mesh(uint32_t parent, uint32_t id) { return Node(parent, kMeshKind, id); }
  void SetFlags(uint32_t node, uint32_t flags) { PlantU32(node + kFlags, flags); }
  void SetTranslation(uint32_t node, float x) { PlantFloat(Local(node) + 52, x); }

  // A game object with info and core; returns the object (node owner).
  uint32_t Object(uint32_t info_flags = 0x04) {
    const uint32_t object = Allocate(44);
    const uint32_t info = Allocate(100);
    const uint32_t core = Allocate(436);
    PlantU32(object + 0, core);
    PlantU32(object + 4, info);
    PlantU8(info + 41, static_cast<uint8_t>(info_flags));
    PlantU8(info + 42, 70);
    PlantU8(info + 43, 80);
    return object;
  }
  uint32_t Info(uint32_t object) const { return ReadU32(object + 4); }
  uint32_t Core(uint32_t object) const { return ReadU32(object + 0); }

  std::vector<uint32_t> Meshes() const {
    std::vector<uint32_t> ids;
    for (const Drawn& d : drawn_) ids.push_back(d.mesh);
    return ids;
  }
  uint32_t WorldDepth() const { return ReadU32(kStackDepth); }
  uint32_t ViewCount() const { return ReadU32(kViewCount); }
  uint32_t LightDepth() const { return ReadU32(kLightDepth); }

  std::vector<Drawn> drawn_;
  std::vector<std::string> log_;        // the other calls, in order
  std::map<uint32_t, uint32_t> boxes_;  // a box's minimum x (bits) -> the view test's answer
  std::vector<uint32_t> box_states_;    // the input state of each box test
  uint32_t sphere_answer_ = 0x41;
  uint32_t attached_ = 0;
  float alpha_ = 1.0f;
  int draw_context_ = 0;
};

}  // namespace tavo::engine::scene::test
