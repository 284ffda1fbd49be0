// A planted animation bank for the tests of the frame decoding, the transitions and the key
// evaluation (usable by other animation tests): the thirteen arrays of element table 3 with their
// capacities, two animations of three channels each, two clips, an object with three channel
// nodes and their scene nodes, and doubles for the descriptor lookup, the view-distance test,
// the engine allocator and the memory phase bracket. Every offset is the bank formats' literal.
//
// Animation 0: 30 frames from frame base 5 (frames 5 .. 34), rate 30.
//   channel 0 (node 0, rest offset V5): keys K0 @5, K1 @15, K2 @25 looping (0x0280)
//   channel 1 (node 1): K3 @5 step (0x2000), K4 @20 hold (0x0080)
//   channel 2 (node 2): K5 @5 eased (easing 1), K6 @25 hold with easing 2
//   frames n < 15 carry state offset 0 (every channel state key S0, value 7), n >= 15 offset 1
//   (channel 0 S1, value 9; channel 1 none; channel 2 S2, mode 1). Frame n = 0 has root rotation
//   Q3 and root translation V6, frame n = 1 one extra entry, every frame two parent pairs.
// Animation 1: 10 frames from 0, rate 15; channel 3 (node 0) K7, channel 4 (unbound) K8,
//   channel 5 (node 2) K9, all held at frame 0, every channel state key S1; frame 0 root
//   translation V7.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/guest_test.h"

namespace tavo::test {

class AnimationBankFixture : public GuestTest {
 protected:
  // The bank's arrays (element table 3).
  static constexpr uint32_t kTable = 3;
  static constexpr uint32_t kDescs = 0x82610000;   // A0, 60 bytes
  static constexpr uint32_t kVectors = 0x82611000; // A1, 12
  static constexpr uint32_t kQuats = 0x82612000;   // A2, 8
  static constexpr uint32_t kPairs = 0x82613000;   // A3, 4
  static constexpr uint32_t kStateKeys = 0x82614000;  // A4, 6
  static constexpr uint32_t kFrames = 0x82615000;  // A5, 14
  static constexpr uint32_t kChannels = 0x82616000;  // A6, 16
  static constexpr uint32_t kStateIndices = 0x82617000;  // A7, 2
  static constexpr uint32_t kFrameKeys = 0x82618000;  // A8, 4
  static constexpr uint32_t kKeys = 0x82619000;    // A9, 14
  static constexpr uint32_t kEvents = 0x8261A000;  // A10, 12
  static constexpr uint32_t kClipPairs = 0x8261B000;  // A11, 38
  static constexpr uint32_t kExtras = 0x8261C000;  // A12, 8
  static constexpr uint32_t kArrays[13] = {kDescs,      kVectors,      kQuats,     kPairs, kStateKeys,
                                           kFrames,     kChannels,     kStateIndices, kFrameKeys,
                                           kKeys,       kEvents,       kClipPairs, kExtras};
  static constexpr uint32_t kCapacities[13] = {2, 8, 4, 2, 3, 40, 6, 9, 120, 10, 1, 1, 1};

  // Clips, the object and its channel nodes.
  static constexpr uint32_t kClip0 = 0x82620000;
  static constexpr uint32_t kClip1 = 0x82620060;
  static constexpr uint32_t kObjectNode = 0x82630000;
  static constexpr uint32_t kGameObject = 0x82630100;
  static constexpr uint32_t kState = 0x82630200;
  static constexpr uint32_t kSample = kState + 160;
  static constexpr uint32_t kEntries = 0x82632000;
  static constexpr uint32_t kNodes = 0x82631000;
  static constexpr uint32_t kSceneNodes = 0x82633000;
  static constexpr uint32_t kLocals = 0x82634000;
  static constexpr uint32_t kHeap = 0x82700000;  // the allocator double's blocks

  static constexpr uint32_t Node(uint32_t i) { return kNodes + 140 * i; }
  static constexpr uint32_t Local(uint32_t i) { return kLocals + 84 * i; }
  static constexpr uint32_t Vector(uint32_t i) { return kVectors + 12 * i; }

  // The packed-rotation scale is 2^-14, so 16384 is 1.0 and 11585 is 0.70709228515625.
  static constexpr float kScale = 1.0f / 16384.0f;
  static constexpr float kEasingUnit = 0.25f;
  static constexpr float kHalfSqrt = 11585.0f / 16384.0f;

  void SetUp() override {
    GuestTest::SetUp();
    InstallRegisteredFunctions();
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82009F18, kScale);
    PlantFloat(0x82009F08, kEasingUnit);
    PlantFloat(0x82009450, 1.0e-4f);
    for (uint32_t i = 0; i < 20; ++i) PlantU8(0x82009EF4 + i, static_cast<uint8_t>(0xA0 + i));
    PlantBank();
    PlantClip(kClip0, 30, 30, 3, 0);
    PlantClip(kClip1, 10, 15, 3, 1);
    PlantObject();
    RegisterDouble<uint32_t(uint16_t)>(0x8213BC50, [](uint16_t id) { return kDescs + 60u * id; });
    RegisterDouble<uint32_t(uint32_t)>(0x82118BB0, [this](uint32_t) { return near_; });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82189610, [this](uint32_t size, uint32_t) {
      if (refuse_allocations_) return 0u;
      const uint32_t block = next_block_;
      next_block_ += (size + 15u) & ~15u;
      allocations_.push_back(size);
      return block;
    });
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t cell, uint32_t) {
      frees_.push_back(ReadU32(cell));
      PlantU32(cell, 0);
    });
    RegisterDouble<void(uint32_t)>(0x82103F50, [](uint32_t) {});
    RegisterDouble<void()>(0x82103440, []() {});
  }

  void PlantVector(uint32_t i, float x, float y, float z) {
    PlantFloat(Vector(i), x);
    PlantFloat(Vector(i) + 4, y);
    PlantFloat(Vector(i) + 8, z);
  }
  void PlantQuat(uint32_t i, int16_t x, int16_t y, int16_t z, int16_t w) {
    const uint32_t q = kQuats + 8 * i;
    PlantU16(q, static_cast<uint16_t>(x));
    PlantU16(q + 2, static_cast<uint16_t>(y));
    PlantU16(q + 4, static_cast<uint16_t>(z));
    PlantU16(q + 6, static_cast<uint16_t>(w));
  }
  void PlantKey(uint32_t i, uint16_t frame, uint16_t flags, uint16_t rotation, uint16_t scale,
                uint16_t translation, int16_t easing) {
    const uint32_t k = kKeys + 14 * i;
    PlantU16(k, frame);
    PlantU16(k + 2, flags);
    PlantU16(k + 4, rotation);
    PlantU16(k + 6, 0);  // second rotation Q0
    PlantU16(k + 8, scale);
    PlantU16(k + 10, translation);
    PlantU16(k + 12, static_cast<uint16_t>(easing));
  }
  void PlantChannel(uint32_t i, uint16_t keys, uint16_t node, uint16_t rest, uint16_t state,
                    uint32_t frame_keys, uint32_t first_key) {
    const uint32_t c = kChannels + 16 * i;
    PlantU16(c, keys);
    PlantU16(c + 2, node);
    PlantU16(c + 4, rest);
    PlantU16(c + 6, state);
    PlantU32(c + 8, frame_keys);
    PlantU32(c + 12, first_key);
  }
  void PlantFrame(uint32_t i, uint16_t rotation, uint16_t translation, uint16_t pairs,
                  uint16_t extras, uint16_t state_offset) {
    const uint32_t r = kFrames + 14 * i;
    PlantU16(r, rotation);
    PlantU16(r + 2, translation);
    PlantU16(r + 4, pairs);
    PlantU16(r + 6, 0);
    PlantU16(r + 8, extras);
    PlantU16(r + 10, 0);
    PlantU16(r + 12, state_offset);
  }
  void PlantStateKey(uint32_t i, uint8_t mode, uint16_t value, uint8_t parameter) {
    const uint32_t s = kStateKeys + 6 * i;
    PlantU8(s, 0);
    PlantU8(s + 1, mode);
    PlantU16(s + 2, value);
    PlantU8(s + 4, parameter);
    PlantU8(s + 5, 0);
  }
  // A descriptor: rate, channels, frame count, frame range, first frame record, first channel;
  // the runs of A1 .. A4 cover the whole arrays.
  void PlantDesc(uint32_t id, uint16_t rate, uint16_t channels, uint16_t frames, uint16_t first,
                 uint16_t end, uint16_t first_frame_record, uint16_t first_channel) {
    const uint32_t d = kDescs + 60 * id;
    for (uint32_t b = 0; b < 60; b += 2) PlantU16(d + b, 0);
    PlantU16(d + 0, rate);
    PlantU16(d + 2, 8);
    PlantU16(d + 4, 4);
    PlantU16(d + 6, 2);
    PlantU16(d + 8, 3);
    PlantU16(d + 14, channels);
    PlantU16(d + 16, frames);
    PlantU16(d + 28, first);
    PlantU16(d + 30, end);
    PlantU16(d + 52, first_frame_record);
    PlantU16(d + 54, first_channel);
  }
  void SetCapacity(uint32_t kind, uint32_t capacity) {
    PlantU32(0x82BD0680 + 260 * kTable + 20 * kind + 8, capacity);
  }

  void PlantBank() {
    PlantU32(0x82885FBC, kTable);
    for (uint32_t k = 0; k < 13; ++k) {
      PlantU32(0x82BCF154 - 4 * k, kArrays[k]);
      SetCapacity(k, kCapacities[k]);
    }
    PlantVector(0, 0, 0, 0);
    PlantVector(1, 1, 1, 1);
    PlantVector(2, 2, 4, 6);
    PlantVector(3, 12, 8, 10);
    PlantVector(4, 2, 2, 2);
    PlantVector(5, 1, 0, 0);
    PlantVector(6, 4, 0, 0);
    PlantVector(7, 0, 0, 8);
    PlantQuat(0, 0, 0, 0, 16384);        // identity
    PlantQuat(1, 0, 0, 11585, 11585);    // a quarter turn about Z
    PlantQuat(2, 11585, 0, 0, 11585);    // a quarter turn about X
    PlantQuat(3, 0, 0, 16384, 0);        // a half turn about Z
    PlantU16(kPairs, 1);
    PlantU16(kPairs + 2, 0);
    PlantU16(kPairs + 4, 2);
    PlantU16(kPairs + 6, 1);
    PlantStateKey(0, 0, 7, 3);
    PlantStateKey(1, 0, 9, 4);
    PlantStateKey(2, 1, 5, 6);

    PlantDesc(0, 30, 3, 30, 5, 35, 0, 0);
    PlantDesc(1, 15, 3, 10, 0, 10, 30, 3);
    for (uint32_t n = 0; n < 30; ++n)
      PlantFrame(n, n == 0 ? 3 : 0xFFFF, n == 0 ? 6 : 0xFFFF, 2, n == 1 ? 1 : 0, n < 15 ? 0 : 1);
    for (uint32_t n = 0; n < 10; ++n) PlantFrame(30 + n, 0xFFFF, n == 0 ? 7 : 0xFFFF, 0, 0, 0);

    PlantChannel(0, 3, 0, 5, 0, 0, 0);
    PlantChannel(1, 2, 1, 0, 2, 30, 3);
    PlantChannel(2, 2, 2, 0, 4, 60, 5);
    PlantChannel(3, 1, 0, 0, 6, 90, 7);
    PlantChannel(4, 1, 0xFFFF, 0, 7, 100, 8);
    PlantChannel(5, 1, 2, 0, 8, 110, 9);
    const uint16_t states[9] = {0, 1, 0, 0xFFFF, 0, 2, 1, 1, 1};
    for (uint32_t i = 0; i < 9; ++i) PlantU16(kStateIndices + 2 * i, states[i]);

    PlantKey(0, 5, 0, 0, 1, 2, 0);
    PlantKey(1, 15, 0, 1, 4, 3, 0);
    PlantKey(2, 25, 0x0280, 1, 1, 3, 0);
    PlantKey(3, 5, 0x2000, 0, 1, 2, 0);
    PlantKey(4, 20, 0x0080, 1, 4, 3, 0);
    PlantKey(5, 5, 0, 0, 1, 2, 1);
    PlantKey(6, 25, 0x0080, 1, 1, 3, 2);
    PlantKey(7, 0, 0x0080, 2, 1, 7, 0);
    PlantKey(8, 0, 0x0080, 2, 1, 7, 0);
    PlantKey(9, 0, 0x0080, 3, 1, 6, 0);
    for (uint32_t n = 0; n < 30; ++n) {
      PlantU32(kFrameKeys + 4 * n, n < 10 ? 0 : n < 20 ? 1 : 2);
      PlantU32(kFrameKeys + 4 * (30 + n), n < 15 ? 3 : 4);
      PlantU32(kFrameKeys + 4 * (60 + n), n < 20 ? 5 : 6);
    }
    for (uint32_t n = 0; n < 10; ++n) {
      PlantU32(kFrameKeys + 4 * (90 + n), 7);
      PlantU32(kFrameKeys + 4 * (100 + n), 8);
      PlantU32(kFrameKeys + 4 * (110 + n), 9);
    }
  }

  void PlantClip(uint32_t clip, uint16_t frames, uint8_t rate, uint8_t channels, uint16_t id) {
    for (uint32_t b = 0; b < 96; b += 4) PlantU32(clip + b, 0);
    PlantU16(clip + 80, frames);
    PlantU8(clip + 82, rate);
    PlantU8(clip + 83, channels);
    PlantU16(clip + 92, id);
  }

  void PlantObject() {
    PlantU32(kObjectNode, 2);
    PlantU32(kObjectNode + 4, kGameObject);
    PlantU32(kGameObject, kState);
    PlantU32(kState + 148, kNodes);
    PlantU32(kState + 152, 3);
    for (uint32_t b = 0; b < 36; b += 4) PlantU32(kSample + b, 0);
    PlantU32(kSample, kEntries);
    for (uint32_t i = 0; i < 3; ++i) {
      for (uint32_t b = 0; b < 140; b += 4) PlantU32(Node(i) + b, 0);
      PlantU32(Node(i), kSceneNodes + 128 * i);
      PlantU32(kSceneNodes + 128 * i + 32, Local(i));
      PlantU32(Local(i), 1);
    }
  }

  // The pose floats of channel node i (pose A from +16): rotation, second rotation, translation,
  // scale.
  float Pose(uint32_t node, uint32_t at) const { return ReadFloat(Node(node) + 16 + at); }

  uint32_t near_ = 1;
  bool refuse_allocations_ = false;
  uint32_t next_block_ = kHeap;
  std::vector<uint32_t> allocations_;
  std::vector<uint32_t> frees_;
};

}  // namespace tavo::test
