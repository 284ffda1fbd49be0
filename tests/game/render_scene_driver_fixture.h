// Guest memory for the scene frame driver's tests: records laid out from a work area (volume
// nodes with their volumes, seam links, list cells, lights, object nodes), the driver's words
// cleared, and doubles for the services it calls that log each call into one event list.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "render/context/context_records.h"
#include "render/scene_driver/scene_driver_api.h"
#include "support/guest_test.h"

namespace tavo::render::scene_driver::test {

// Services by address.
inline constexpr uint32_t kIsLoadingScreenActive = 0x82103488;  // the loading-screen byte
inline constexpr uint32_t kGetTransitionByte = 0x8210FE98;
inline constexpr uint32_t kPushActiveLight = 0x821E0118;
inline constexpr uint32_t kPopActiveLights = 0x821E0148;
inline constexpr uint32_t kClearActiveLights = 0x821E0168;
inline constexpr uint32_t kFillLightSlotBytes = 0x821E0000;
inline constexpr uint32_t kEnableParams = 0x822079A0;
inline constexpr uint32_t kDisableParams = 0x822079C0;
inline constexpr uint32_t kClassify = 0x822A0088;
inline constexpr uint32_t kUpdateCulling = 0x8229FF28;
inline constexpr uint32_t kSetViewCullFloat = 0x8229FBF8;
inline constexpr uint32_t kSetDistanceScale = 0x8229FC18;
inline constexpr uint32_t kDrawSubtreeCulled = 0x822F7B58;
inline constexpr uint32_t kDrawSubtreeLit = 0x822F7D38;
inline constexpr uint32_t kDrawObjectNode = 0x822F81E8;
inline constexpr uint32_t kResetViewStack = 0x822F6930;
inline constexpr uint32_t kObjectFlagWord = 0x82125120;
inline constexpr uint32_t kCollectSurfaces = 0x822F8A90;
inline constexpr uint32_t kSubtreeHasSurface = 0x822F8A10;

// Record offsets the tests lay out (scene node, volume, seam link, list cell, light).
inline constexpr uint32_t kNodeType = 0, kNodePayload = 4, kNodeFirstChild = 8,
                          kNodeNextSibling = 20, kNodeParent = 28, kNodeLocal = 32,
                          kNodeGlobal = 36, kNodeDrawFlags = 44, kNodeFlags = 48, kNodeBox = 52,
                          kNodeLoadingByte = 126;
inline constexpr uint32_t kVolumeMembers = 0, kVolumeOwnLights = 12, kVolumeSecondary = 24,
                          kVolumeSeamLinks = 36, kVolumeSeamCount = 44, kVolumeMin = 96,
                          kVolumeMax = 108, kVolumeCull = 120, kVolumeCategory = 124;
inline constexpr uint32_t kLightKind = 8, kLightFlags = 177;

class SceneDriverTest : public GuestTest {
 protected:
  static constexpr uint32_t kWork = 0x30000000;
  static constexpr uint32_t kWorkSize = 0x100000;
  static constexpr uint32_t kView = kWork + 0xFF000;  // a RenderView (112 bytes)

  void SetUp() override {
    GuestTest::SetUp();
    Commit(kWork, kWorkSize);
    InstallRegisteredFunctions();
    for (uint32_t i = 0; i < 16; i += 4) PlantU32(0x82CA9100 + i, 0);
    RegisterDouble<uint8_t()>(kIsLoadingScreenActive, [this] { return loading_; });
    RegisterDouble<uint8_t()>(kGetTransitionByte, [this] { return transition_; });
    RegisterDouble<void(uint32_t, uint32_t)>(kPushActiveLight, [this](uint32_t, uint32_t light) {
      Log("push " + Name(light));
    });
    RegisterDouble<void(uint32_t, int32_t)>(kPopActiveLights, [this](uint32_t, int32_t n) {
      Log("pop " + std::to_string(n));
    });
    RegisterDouble<void()>(kClearActiveLights, [this] { Log("clear lights"); });
    RegisterDouble<void(uint8_t)>(kFillLightSlotBytes, [this](uint8_t v) {
      Log("fill slots " + std::to_string(v));
    });
    RegisterDouble<void()>(kEnableParams, [this] { Log("enable params"); });
    RegisterDouble<void()>(kDisableParams, [this] { Log("disable params"); });
    RegisterDouble<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kClassify, [this](uint32_t, uint32_t min, uint32_t max, uint32_t flags) {
          Log("classify " + Name(min) + " " + std::to_string(flags));
          (void)max;
          auto it = outcomes_.find(min);
          return it == outcomes_.end() ? 0u : it->second;
        });
    RegisterDouble<void(uint32_t, float)>(kUpdateCulling, [this](uint32_t, float v) {
      Log("cull " + Float(v));
    });
    RegisterDouble<void(float)>(kSetViewCullFloat, [this](float v) { Log("cull float " + Float(v)); });
    RegisterDouble<void(float)>(kSetDistanceScale, [this](float v) { Log("distance " + Float(v)); });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDrawSubtreeCulled, [this](uint32_t, uint32_t node, uint32_t mask, uint32_t cull) {
          Log("contents " + Name(node) + " " + Hex(mask) + " " + std::to_string(cull));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kDrawSubtreeLit, [this](uint32_t, uint32_t node, uint32_t mask) {
          Log("surface " + Name(node) + " " + Hex(mask));
        });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kDrawObjectNode, [this](uint32_t, uint32_t node, uint32_t mask, uint32_t cull) {
          Log("object " + Name(node) + " " + Hex(mask) + " " + std::to_string(cull));
          PlantU8(0x82CA910C, 0x5A);  // the object drawing changes the scratch byte
        });
    RegisterDouble<uint32_t(uint32_t)>(kResetViewStack, [this](uint32_t) {
      Log("reset view stack");
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t)>(kObjectFlagWord, [this](uint32_t node) {
      auto it = object_flags_.find(node);
      return it == object_flags_.end() ? 0u : it->second;
    });
  }

  // ---- Records

  uint32_t Alloc(uint32_t size, std::string name = {}) {
    const uint32_t at = kWork + next_;
    next_ += (size + 15) & ~15u;
    EXPECT_LE(next_, kWorkSize - 0x2000);
    for (uint32_t i = 0; i < size; i += 4) PlantU32(at + i, 0);
    if (!name.empty()) names_[at] = name;
    return at;
  }
  // A volume node with its volume; the box from min to max.
  uint32_t VolumeNode(const std::string& name, float lo = 0, float hi = 10) {
    const uint32_t node = Alloc(128, name);
    const uint32_t volume = Alloc(416, name + ".volume");
    PlantU32(node + kNodePayload, volume);
    for (int i = 0; i < 3; ++i) {
      PlantFloat(volume + kVolumeMin + 4 * i, lo);
      PlantFloat(volume + kVolumeMax + 4 * i, hi);
    }
    names_[volume + kVolumeMin] = name + ".min";
    return node;
  }
  // Volume nodes A, B and C into a_, b_ and c_.
  void ThreeVolumes() {
    a_ = VolumeNode("A");
    b_ = VolumeNode("B");
    c_ = VolumeNode("C");
  }
  // An 84-byte transform of the kind with the unit matrix and trailing floats and the
  // translation given.
  uint32_t NewTransform(uint32_t kind, float tx = 0, float ty = 0, float tz = 0) {
    const uint32_t t = Alloc(84);
    PlantU32(t, kind);
    for (int i = 0; i < 4; ++i) PlantFloat(t + 4 + 20 * i, 1.0f);
    PlantFloat(t + 52, tx);
    PlantFloat(t + 56, ty);
    PlantFloat(t + 60, tz);
    for (int i = 0; i < 4; ++i) PlantFloat(t + 68 + 4 * i, 1.0f);
    return t;
  }
  // The viewer's node at (1, 5, 1) under a root, into viewer_node_, and its position into
  // viewer_ (three floats).
  void PlantViewer() {
    const uint32_t root = Alloc(128, "root");
    PlantU32(root + kNodeGlobal, NewTransform(1));
    viewer_node_ = Alloc(128, "viewer");
    PlantU32(viewer_node_ + kNodeParent, root);
    PlantU32(viewer_node_ + kNodeLocal, NewTransform(2, 1, 5, 1));
    PlantU32(viewer_node_ + kNodeGlobal, NewTransform(2, 1, 5, 1));
    viewer_ = Alloc(12);
    PlantFloat(viewer_, 1);
    PlantFloat(viewer_ + 4, 5);
    PlantFloat(viewer_ + 8, 1);
  }
  uint32_t VolumeOf(uint32_t node) const { return ReadU32(node + kNodePayload); }
  // Appends a seam link to the node's volume's chain (its count raised by one).
  uint32_t Link(uint32_t from, uint32_t to, uint8_t kind = 0) {
    const uint32_t link = Alloc(12);
    PlantU8(link + 2, kind);
    PlantU32(link + 4, to);
    const uint32_t volume = VolumeOf(from);
    uint32_t at = volume + kVolumeSeamLinks;
    while (ReadU32(at) != 0) at = ReadU32(at) + 8;
    PlantU32(at, link);
    PlantU32(volume + kVolumeSeamCount, ReadU32(volume + kVolumeSeamCount) + 1);
    return link;
  }
  // A list of 8-byte cells holding the items, at the list head word.
  std::vector<uint32_t> CellList(uint32_t head_word, const std::vector<uint32_t>& items) {
    std::vector<uint32_t> cells;
    for (uint32_t item : items) {
      const uint32_t cell = Alloc(16);
      PlantU32(cell, item);
      if (cells.empty())
        PlantU32(head_word, cell);
      else
        PlantU32(cells.back() + 4, cell);
      cells.push_back(cell);
    }
    return cells;
  }
  uint32_t Light(const std::string& name, uint16_t kind, uint8_t flags) {
    const uint32_t light = Alloc(272, name);
    PlantU16(light + kLightKind, kind);
    PlantU8(light + kLightFlags, flags);
    return light;
  }
  uint32_t ObjectNode(const std::string& name, uint32_t draw_flags, uint32_t object_flags = 0) {
    const uint32_t node = Alloc(128, name);
    PlantU32(node + kNodeType, 2);
    PlantU32(node + kNodeDrawFlags, draw_flags);
    object_flags_[node] = object_flags;
    return node;
  }
  void Members(uint32_t volume_node, const std::vector<uint32_t>& objects) {
    CellList(VolumeOf(volume_node) + kVolumeMembers, objects);
  }

  // A dynamic mesh of one triangle part (slot 0, kind 1) over the vertices, each triangle with
  // the normal given; the part record is at the mesh's part word 0.
  struct Vertex {
    float x, y, z;
  };
  struct Triangle {
    uint16_t a, b, c;
  };
  uint32_t Mesh(const std::vector<Vertex>& vertices, const std::vector<Triangle>& triangles,
                Vertex normal = {0, 0, 1}, int16_t part_slots = 1) {
    const uint32_t mesh = Alloc(96);
    const uint32_t positions = Alloc(12 * static_cast<uint32_t>(vertices.size() + 1));
    for (size_t i = 0; i < vertices.size(); ++i) {
      PlantFloat(positions + 12 * i, vertices[i].x);
      PlantFloat(positions + 12 * i + 4, vertices[i].y);
      PlantFloat(positions + 12 * i + 8, vertices[i].z);
    }
    const uint32_t kinds = Alloc(2 * static_cast<uint32_t>(part_slots));
    const uint32_t parts = Alloc(4 * static_cast<uint32_t>(part_slots));
    const uint32_t part = Alloc(80);
    const uint32_t tris = Alloc(6 * static_cast<uint32_t>(triangles.size() + 1));
    const uint32_t normals = Alloc(12 * static_cast<uint32_t>(triangles.size() + 1));
    for (size_t t = 0; t < triangles.size(); ++t) {
      PlantU16(tris + 6 * t, triangles[t].a);
      PlantU16(tris + 6 * t + 2, triangles[t].b);
      PlantU16(tris + 6 * t + 4, triangles[t].c);
      PlantFloat(normals + 12 * t, normal.x);
      PlantFloat(normals + 12 * t + 4, normal.y);
      PlantFloat(normals + 12 * t + 8, normal.z);
    }
    PlantU16(kinds, 1);
    PlantU32(parts, part);
    PlantU16(part + 4, static_cast<uint16_t>(triangles.size()));
    PlantU32(part + 12, tris);
    PlantU32(part + 20, normals);
    PlantU8(part + 48, 7);
    PlantU32(mesh + 0, positions);
    PlantU32(mesh + 16, kinds);
    PlantU32(mesh + 20, parts);
    PlantU16(mesh + 36, static_cast<uint16_t>(vertices.size()));
    PlantU16(mesh + 38, static_cast<uint16_t>(part_slots));
    return mesh;
  }
  static uint32_t PartFlag(const SceneDriverTest& t, uint32_t mesh, uint32_t slot) {
    return t.ReadU8(t.ReadU32(t.ReadU32(mesh + 20) + 4 * slot) + 48);
  }
  // A keyed table whose entry 0 is the value, reached from a new payload record through a model
  // record (payload word 0 -> model, model word 0 -> table).
  uint32_t TablePayload(uint32_t value, uint16_t indirect = 0) {
    const uint32_t table = Alloc(24);
    const uint32_t keys = Alloc(4);
    const uint32_t values = Alloc(4);
    PlantU16(table + 4, 1);
    PlantU16(table + 6, indirect);
    PlantU32(table + 8, keys);
    PlantU32(table + 12, values);
    PlantU32(values, value);
    const uint32_t model = Alloc(16);
    PlantU32(model, table);
    const uint32_t payload = Alloc(16);
    PlantU32(payload, model);
    return payload;
  }
  // An object node standing in the volume node (its game object's volume component names it).
  uint32_t PlacedObjectNode(const std::string& name, uint32_t volume_node) {
    const uint32_t node = ObjectNode(name, 0);
    const uint32_t object = Alloc(44);
    const uint32_t component = Alloc(28);
    PlantU32(node + kNodePayload, object);
    PlantU32(object + 32, component);
    PlantU32(component, volume_node);
    return node;
  }
  void AddChild(uint32_t parent, uint32_t child) {
    uint32_t at = parent + kNodeFirstChild;
    while (ReadU32(at) != 0) at = ReadU32(at) + kNodeNextSibling;
    PlantU32(at, child);
    PlantU32(child + kNodeParent, parent);
  }

  // A render context (its pointer planted) for the object shader-parameter block; returns the
  // address of its block word.
  uint32_t RenderContextBlockWord() {
    constexpr uint32_t kContext = 0x32000000;
    Commit(kContext, 0x60000);
    PlantU32(0x82C42194, kContext);
    PlantFloat(0x82005388, 1.0f);
    return kContext + 0x5A6B0;
  }

  // ---- The event log

  void Log(std::string line) { events_.push_back(std::move(line)); }
  std::string Name(uint32_t address) const {
    auto it = names_.find(address);
    return it == names_.end() ? Hex(address) : it->second;
  }
  static std::string Hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", v);
    return text;
  }
  static std::string Float(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
  }
  // The events that start with the prefix.
  std::vector<std::string> Events(const std::string& prefix = {}) const {
    std::vector<std::string> out;
    for (const std::string& e : events_)
      if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
  }

  uint32_t a_ = 0, b_ = 0, c_ = 0;
  uint32_t viewer_node_ = 0, viewer_ = 0;
  uint8_t loading_ = 0;
  uint8_t transition_ = 0;
  std::map<uint32_t, uint32_t> outcomes_;  // classification outcome by the box's min corner
  std::map<uint32_t, uint32_t> object_flags_;
  std::map<uint32_t, std::string> names_;
  std::vector<std::string> events_;
  uint32_t next_ = 0;
};

}  // namespace tavo::render::scene_driver::test
