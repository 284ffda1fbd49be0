// Shared fixture of the model-blending tests: an owner object with template models whose level
// tables hold planted meshes, doubles for the callees of unbuilt subsystems and an allocator that
// counts the second channel's live blocks and can be told to fail. Layouts planted at literal
// offsets:
//   ModelBlendSlot (168 bytes, 50 at 0x82C69720): +0 used, +4 owner node, +8 s16 base index,
//   +10 s16[10] target indexes, +30 mode, +32 s32 duration, +36 u16 key, +38 target count,
//   +40/+80/+120 f32[10] start, target and current weights, +160 base model, +164 working model.
//   Owner: node +0 kind 2, +4 GameObject; GameObject +0 ObjectCore, +4 ObjectInfo; core +16
//   TemplateModelList (+4 entries of 20 bytes, entry +4 model, +12 u16 skip; +12 u16 count),
//   core +196 KeyValueList (first, last, count).
//   ModelRecord (16): +0 level table, +4 collision holder, +8 visual sphere, +12 collision
//   sphere (radius at +12). KeyedTable (24): +0 word, +4 u16 count, +6 u16 indirect, +8 keys, +12
//   values. DynamicMesh: +0 positions, +4 normals, +16 kinds, +20 parts, +24 extra records, +36
//   vertex count, +38 part count, +40 extra count, +44..+56 four values, +60 word, +64 half.
//   Frame step s32 0x82C062D4; keep-objects byte through 0x82103468.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/memory_string.h>

#include "engine/objects/objects_services_api.h"
#include "engine/scene/scene_blend_api.h"
#include "engine_scene_fixture.h"

namespace tavo::engine::scene::test {

inline constexpr uint32_t kSlots = 0x82C69720;
inline constexpr uint32_t kSlotBytes = 168;
inline constexpr uint32_t kFrameStep = 0x82C062D4;

inline uint32_t SlotAt(uint32_t i) {
  return kSlots + kSlotBytes * i;
}

struct MeshShape {
  std::vector<std::array<float, 3>> positions;
  std::vector<uint16_t> kinds;  // one part per kind
  uint16_t extras = 0;
};

class BlendTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    RegisterDouble(memory::kEngineAlloc, [this](uint32_t size, uint32_t use_second) {
      allocations_.push_back({size, use_second});
      if (use_second != 0 && size != 0) {  // empty arrays are not counted
        ++second_calls_;
        if (fail_at_ != 0 && second_calls_ == fail_at_) return 0u;
      }
      const uint32_t block = Allocate(size == 0 ? 4 : size);
      if (use_second != 0) live_.insert(block);
      return block;
    });
    RegisterDouble(memory::kEngineFree, [this](vdk::GuestPtr<vdk::be_u32> cell, uint32_t) {
      const uint32_t block = *cell;
      if (block == 0) return;
      frees_.push_back(block);
      live_.erase(block);
      *cell = 0;
    });
    RegisterDouble<uint32_t(uint32_t)>(0x821D92F0,
                                       [this](uint32_t table) { return uint32_t{ReadU16(table + 4)}; });
    RegisterDouble<uint32_t(uint32_t)>(0x821D91B0, [this](uint32_t n) -> uint32_t {
      if (fail_table_) return 0;
      const uint32_t table = memory::kEngineAlloc(24, 1);
      const uint32_t keys = memory::kEngineAlloc(4 * n, 1);
      const uint32_t values = memory::kEngineAlloc(4 * n, 1);
      if (table == 0 || keys == 0 || values == 0) {  // this double gives back what it took
        for (uint32_t block : {table, keys, values}) live_.erase(block);
        return 0;
      }
      PlantU16(table + 4, static_cast<uint16_t>(n));
      PlantU16(table + 6, 0);
      PlantU32(table + 8, keys);
      PlantU32(table + 12, values);
      PlantU32(table + 16, 0);
      PlantU32(table + 20, 0);
      for (uint32_t i = 0; i < n; ++i) {
        PlantU32(keys + 4 * i, 0);
        PlantU32(values + 4 * i, 0);
      }
      return table;
    });
    // The value of the last entry whose key is not above the key; 0 for an indirect table.
    RegisterDouble<uint32_t(uint32_t, float)>(0x821D9300, [this](uint32_t table, float key) {
      if (ReadU16(table + 6) != 0) return 0u;
      uint32_t value = 0;
      for (uint32_t i = 0; i < ReadU16(table + 4); ++i)
        if (!(ReadFloat(ReadU32(table + 8) + 4 * i) > key)) value = ReadU32(ReadU32(table + 12) + 4 * i);
      return value;
    });
    RegisterDouble<void(uint32_t)>(0x82103F50, [this](uint32_t handle) {
      phases_.push_back(handle);
      ++phase_depth_;
    });
    RegisterDouble<void()>(0x82103440, [this]() { --phase_depth_; });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821F99A8,
                                             [this](uint32_t mesh, uint32_t) { changed_.push_back(mesh); });
    RegisterDouble<uint8_t()>(0x82103468, [this]() { return keep_objects_; });
    RegisterDouble<uint8_t(uint32_t)>(0x8211F378, [this](uint32_t object) {
      return static_cast<uint8_t>(persistent_.count(object) ? 1 : 0);
    });
    PlantU32(kFrameStep, 2);
    vdk::crt::Memset(kSlots, 0, 50 * kSlotBytes);
  }

  // A planted mesh; its part records hold their index in every word.
  uint32_t Mesh(const MeshShape& shape) {
    const uint32_t mesh = Allocate(92);
    const uint32_t n = static_cast<uint32_t>(shape.positions.size());
    const uint32_t positions = Allocate(12 * n + 4);
    const uint32_t normals = Allocate(12 * n + 4);
    for (uint32_t k = 0; k < n; ++k) {
      for (uint32_t c = 0; c < 3; ++c) {
        PlantFloat(positions + 12 * k + 4 * c, shape.positions[k][c]);
        PlantFloat(normals + 12 * k + 4 * c, -shape.positions[k][c]);
      }
    }
    const uint32_t parts = static_cast<uint32_t>(shape.kinds.size());
    const uint32_t kinds = Allocate(2 * parts + 4);
    const uint32_t cells = Allocate(4 * parts + 4);
    for (uint32_t i = 0; i < parts; ++i) {
      PlantU16(kinds + 2 * i, shape.kinds[i]);
      const uint32_t record = Allocate(80);
      for (uint32_t w = 0; w < 20; ++w) PlantU32(record + 4 * w, 0x1000 * (i + 1) + w);
      PlantU32(cells + 4 * i, record);
    }
    PlantU32(mesh + 0, positions);
    PlantU32(mesh + 4, normals);
    PlantU32(mesh + 16, kinds);
    PlantU32(mesh + 20, cells);
    if (shape.extras != 0) {
      const uint32_t extra = Allocate(28u * shape.extras);
      for (uint32_t b = 0; b < 28u * shape.extras; ++b) PlantU8(extra + b, static_cast<uint8_t>(b + 1));
      PlantU32(mesh + 24, extra);
    }
    PlantU16(mesh + 36, static_cast<uint16_t>(n));
    PlantU16(mesh + 38, static_cast<uint16_t>(parts));
    PlantU16(mesh + 40, shape.extras);
    for (uint32_t v = 0; v < 4; ++v) PlantFloat(mesh + 44 + 4 * v, static_cast<float>(v + 1));
    PlantU32(mesh + 60, 0xABCD0123);
    PlantU16(mesh + 64, 0x4455);
    return mesh;
  }
  uint32_t Sphere(float radius) {
    const uint32_t s = Allocate(16);
    PlantFloat(s + 12, radius);
    return s;
  }
  // A model whose level j shows meshes[j] (keys 0, 1, 2 ...).
  uint32_t Model(const std::vector<uint32_t>& meshes, uint32_t visual = 0, uint32_t collision = 0) {
    const uint32_t model = Allocate(16);
    const uint32_t table = Allocate(24);
    const uint32_t n = static_cast<uint32_t>(meshes.size());
    const uint32_t keys = Allocate(4 * n + 4);
    const uint32_t values = Allocate(4 * n + 4);
    PlantU32(table, 0x7AB1E000);
    PlantU16(table + 4, static_cast<uint16_t>(n));
    PlantU32(table + 8, keys);
    PlantU32(table + 12, values);
    for (uint32_t j = 0; j < n; ++j) {
      PlantFloat(keys + 4 * j, static_cast<float>(j));
      PlantU32(values + 4 * j, meshes[j]);
    }
    PlantU32(model, table);
    PlantU32(model + 4, 0xC0111DE0);
    PlantU32(model + 8, visual);
    PlantU32(model + 12, collision);
    return model;
  }
  // An owner object whose template list holds the models.
  uint32_t Owner(const std::vector<uint32_t>& models) {
    const uint32_t node = NewNode();
    const uint32_t object = Allocate(44);
    const uint32_t core = Allocate(436);
    const uint32_t list = Allocate(16);
    const uint32_t entries = Allocate(20 * static_cast<uint32_t>(models.size()) + 4);
    for (size_t i = 0; i < models.size(); ++i) PlantU32(entries + 20 * static_cast<uint32_t>(i) + 4, models[i]);
    PlantU32(list + 4, entries);
    PlantU16(list + 12, static_cast<uint16_t>(models.size()));
    PlantU32(core + 16, list);
    PlantU32(core + 196, Allocate(12));
    PlantU32(object, core);
    PlantU32(object + 4, Allocate(100));  // the object info
    kSetNodeOwner(N(node), object, kOwnerGameObject);
    return node;
  }
  uint32_t KeyList(uint32_t owner) const { return ReadU32(ReadU32(ReadU32(owner + 4)) + 196); }
  int32_t KeyValue(uint32_t owner, uint16_t key) const {
    return objects::kFindKeyValue(vdk::GuestPtr<objects::KeyValueList>(KeyList(owner)), key);
  }
  // Index and weight arrays in guest memory.
  uint32_t Indexes(const std::vector<int16_t>& values) {
    const uint32_t a = Allocate(2 * static_cast<uint32_t>(values.size()) + 4);
    for (size_t i = 0; i < values.size(); ++i) PlantU16(a + 2 * static_cast<uint32_t>(i), static_cast<uint16_t>(values[i]));
    return a;
  }
  uint32_t Weights(const std::vector<float>& values) {
    const uint32_t a = Allocate(4 * static_cast<uint32_t>(values.size()) + 4);
    for (size_t i = 0; i < values.size(); ++i) PlantFloat(a + 4 * static_cast<uint32_t>(i), values[i]);
    return a;
  }
  // Working model of a slot, its level j mesh and that mesh's vertex k coordinate c.
  uint32_t Working(uint32_t slot) const { return ReadU32(SlotAt(slot) + 164); }
  uint32_t LevelOf(uint32_t model, uint32_t j) const {
    return ReadU32(ReadU32(ReadU32(model) + 12) + 4 * j);
  }
  float Position(uint32_t mesh, uint32_t k, uint32_t c) const {
    return ReadFloat(ReadU32(mesh) + 12 * k + 4 * c);
  }
  bool SlotIsEmpty(uint32_t slot) const {
    for (uint32_t b = 0; b < kSlotBytes; ++b)
      if (ReadU8(SlotAt(slot) + b) != 0) return false;
    return true;
  }
  std::vector<uint8_t> SlotBytes(uint32_t slot) const {
    std::vector<uint8_t> bytes;
    for (uint32_t b = 0; b < kSlotBytes; ++b) bytes.push_back(ReadU8(SlotAt(slot) + b));
    return bytes;
  }

  std::set<uint32_t> live_;  // second-channel blocks not freed
  std::vector<uint32_t> frees_;
  std::vector<uint32_t> phases_;
  std::vector<uint32_t> changed_;
  std::set<uint32_t> persistent_;
  int phase_depth_ = 0;
  uint32_t second_calls_ = 0;
  uint32_t fail_at_ = 0;  // the n-th non-empty second-channel allocation gives 0 (0: none)
  bool fail_table_ = false;
  uint8_t keep_objects_ = 0;
};

}  // namespace tavo::engine::scene::test
