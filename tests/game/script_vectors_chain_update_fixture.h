// A scene for the chain update: the image constants the update reads, a source and a target
// node, boxes a trace double reports hits on (the nearest face the segment enters), and an
// effect double that logs every spawn.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "script/vectors/vectors_api.h"
#include "script_builtins_call_fixture.h"

namespace tavo::test::script {

namespace vec = tavo::script::vectors;

// Lays out, in planted memory, the chain records, event ring and module words the chain update
// reads, and stands in for its effect and trace calls. SetUp leaves an empty table, a ring with
// nothing due and two live nodes; a test then plants chains, boxes or ring entries, moves the
// clock and runs the update. During that call the trace double turns boxes_ into hit words and the
// effect double writes to log_. Tests read the outcome from memory, log_ and traces_.
struct P3 {
  float x, y, z;
};

class ChainUpdateTest : public BuiltinCallTest {
 protected:
  static constexpr uint32_t kTable = 0x82C73CA0;
  static constexpr uint32_t kStride = 5304;
  static constexpr uint32_t kRing = 0x82C6CF40;
  static constexpr uint32_t kRingIndex = 0x82C6CF20;
  static constexpr uint32_t kReadIndex = 0x82C6CF22;
  static constexpr uint32_t kSecondFlag = 0x82C6CF10;
  static constexpr uint32_t kFlickerFlag = 0x82C6CF14;
  static constexpr uint32_t kEffectParams = 0x82C7E260;
  static constexpr uint32_t kEffectScale = 0x82C6CF18;
  static constexpr uint32_t kEffectId = 0x82C6CF1C;
  static constexpr uint32_t kClock = 0x82C0628C;
  static constexpr uint32_t kHitNode = 0x82C7F87C;
  static constexpr uint32_t kHitNormal = 0x82C7F880;
  static constexpr uint32_t kHitPoint = 0x82C7F890;
  static constexpr uint32_t kTraceEnd = 0x82C7F8A0;
  static constexpr uint32_t kTraceStart = 0x82C7F8B0;
  static constexpr uint32_t kSourceNode = 0x82960000;
  static constexpr uint32_t kTargetNode = 0x82961000;
  static constexpr uint32_t kResult = 0x82962000;
  // Planted by SetUp as the tick of each ring entry. Replay stops at an entry whose tick is later
  // than the chain's replay count, so an untouched ring has nothing due.
  static constexpr uint32_t kEndMark = 30000000;

  static constexpr uint32_t Slot(uint32_t n) { return kTable + kStride * n; }
  // Points start at +52 and take 52 bytes each, so 100 of them end at +5252, where the timing
  // fields begin. Index 100 is already outside the points.
  static constexpr uint32_t Point(uint32_t chain, uint32_t i) { return chain + 52 + 52 * i; }
  // The ring's 1000 entries of 28 bytes end at 0x82C73CA0, exactly where kTable starts.
  static constexpr uint32_t Entry(uint32_t k) { return kRing + 28 * k; }

  struct Box {
    P3 lo, hi;
    uint32_t node;
    bool entered_from_low_only = false;  // a thin face met from one side
  };

  void SetUp() override {
    BuiltinCallTest::SetUp();
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x8200538C, 2.0f);
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantFloat(0x82005DBC, -1.0f);
    PlantFloat(0x82005DA0, 0.001f);  // ms to seconds
    PlantFloat(0x82005DA4, 2.5f);    // head hit effect scale
    PlantFloat(0x82009390, 1.5f);    // hit effect scale
    PlantFloat(0x82009394, 0.0f);    // target lift
    PlantFloat(0x8200F4A8, 0.0f);    // source lift
    PlantFloat(0x82009990, 0.25f);
    PlantFloat(0x82009C2C, 100.0f);  // progress limit
    PlantFloat(0x8200F4FC, 0.5f);    // wrap probe factor
    PlantFloat(0x8200F514, 0.01f);   // progress share
    PlantFloat(0x82010A48, 0.5f);    // bend push limit
    PlantFloat(0x820151BC, -0.5f);   // bend pull limit
    PlantFloat(0x820151B8, 0.25f);   // bend smoothing
    PlantDouble(0x820151C8, 0.5);    // segment effect density
    PlantDouble(0x82005DB0, 0.25);   // segment base, shortest segment
    PlantDouble(0x820151B0, 0.5);    // least point spacing
    PlantU32(kClock, 1000);
    // Owner 0 marks a slot as free, so an update finds no chain until a test plants one.
    for (uint32_t n = 0; n < 8; ++n) {
      PlantU8(Slot(n), 0xFF);
      PlantU32(Slot(n) + 4, 0);
    }
    for (uint32_t k = 0; k < 1000; ++k)
      PlantU32(Entry(k) + 8, kEndMark);
    PlantU32(kEffectParams, 0x11);
    PlantU32(kEffectParams + 4, 0x22);
    PlantU32(kEffectParams + 8, 0x33);
    PlantU32(kEffectId, 7);
    PlantFloat(kEffectScale, 3.0f);
    PlantNode(kSourceNode, {0, 0, 0});
    PlantNode(kTargetNode, {10, 0, 0});
    // Both vectors arrive as addresses and become text during the call, so later writes to that
    // memory can't change the log. The text must match Effect() character for character.
    RegisterDouble<void(int32_t, uint32_t, uint32_t, int32_t, float)>(
        0x821949C0,
        [this](int32_t id, uint32_t position, uint32_t direction, int32_t extra, float scale) {
          Add("effect " + N(id) + " " + V(position) + " " + V(direction) + " " + N(extra) + " " +
              F(scale));
        });
    RegisterDouble<void(uint32_t)>(0x822592A8, [this](uint32_t) { Trace(); });
  }

  // A live scene node whose global transform's translation is the position.
  void PlantNode(uint32_t node, P3 at) {
    PlantU32(node + 36, node + 0x100);
    PlantP(node + 0x100 + 52, at);
    // Without this record the node's transform is not used, and the chain's end stays where it was
    // planted.
    engine::objects::AddLiveRecord(engine::objects::LiveKind::kHandle, node, 128);
  }
  void PlantP(uint32_t at, P3 p) { PlantVector(at, p.x, p.y, p.z); }
  P3 ReadP(uint32_t at) const { return {ReadFloat(at), ReadFloat(at + 4), ReadFloat(at + 8)}; }
  std::string V(uint32_t at) const {
    return F(ReadFloat(at)) + "," + F(ReadFloat(at + 4)) + "," + F(ReadFloat(at + 8));
  }

  // A spanning chain of the owner in slot n between the source and target nodes.
  uint32_t PlantChain(uint32_t n, const std::vector<P3>& points, uint32_t state = 1) {
    // The slot number doubles as the group byte. Pass at most 100 points, or the loop below runs
    // into the timing fields. Fields not written here, such as +20 (linked), +36 and +40, keep
    // what an earlier plant of the slot left.
    const uint32_t chain = Slot(n);
    PlantU8(chain, static_cast<uint8_t>(n));
    PlantU32(chain + 4, kOwner);
    PlantU32(chain + 12, kSourceNode);
    PlantU32(chain + 16, kTargetNode);
    PlantU32(chain + 24, state);
    PlantU8(chain + 28, static_cast<uint8_t>(points.size()));
    PlantU8(chain + 29, 1);
    PlantFloat(chain + 32, 1000.0f);  // units per second
    PlantFloat(chain + 44, 0.5f);     // gap
    for (uint32_t i = 0; i < points.size(); ++i) {
      PlantP(Point(chain, i), points[i]);
      PlantP(Point(chain, i) + 36, points[i]);
    }
    PlantU32(chain + 5256, 0xFFFFFFFF);  // flicker and second intervals never pass
    PlantU32(chain + 5260, 0xFFFFFFFF);
    // Clock of the last update, equal to SetUp's kClock, so no time passes until a test moves the
    // clock. At 1002 the update sees 2 ms, and 1000 units per second * 0.001 * 2 gives 2 units of
    // growth.
    PlantU32(chain + 5280, 1000);
    return chain;
  }

  uint32_t Update() {
    // Cleared first, so the 6 checked below must come from this call.
    PlantU32(kResult + 12, 0);
    EXPECT_EQ(vec::kFnUpdateChain(kOwner, kNodes, kResult), kNodes);
    EXPECT_EQ(ReadU32(kResult + 12), 6u);
    return ReadU32(kResult);
  }

  // The trace double: the first box face the segment from the start to the end point enters;
  // nothing (all zeros) when it enters none.
  void Trace() {
    ++traces_;
    const P3 s = ReadP(kTraceStart);
    const P3 e = ReadP(kTraceEnd);
    const float d[3] = {e.x - s.x, e.y - s.y, e.z - s.z};
    const float o[3] = {s.x, s.y, s.z};
    // Entry parameters stay within 0 to 1, so 2 lets the first box that is hit win.
    float best = 2.0f;
    int best_axis = -1;
    float best_sign = 0;
    uint32_t best_node = 0;
    for (const Box& box : boxes_) {
      const float lo[3] = {box.lo.x, box.lo.y, box.lo.z};
      const float hi[3] = {box.hi.x, box.hi.y, box.hi.z};
      // The part of the segment inside the box, narrowed axis by axis. From (0,0,0) to (10,0,0), a
      // box from x = 4 to 6 around the x axis gives enter 0.4 and leave 0.6: hit point (4,0,0),
      // normal (-1,0,0).
      float enter = 0.0f, leave = 1.0f;
      int axis = -1;
      float sign = 0;
      bool miss = false;
      for (int k = 0; k < 3 && !miss; ++k) {
        // Without movement on this axis the segment is between the two faces all the way or
        // misses. Lying exactly on a face is a miss. The continue also avoids dividing by zero.
        if (d[k] == 0.0f) {
          miss = o[k] <= lo[k] || o[k] >= hi[k];
          continue;
        }
        float t0 = (lo[k] - o[k]) / d[k], t1 = (hi[k] - o[k]) / d[k];
        float face = -1.0f;
        // Moving down the axis meets the high face first, so the normal points up it.
        if (t0 > t1) std::swap(t0, t1), face = 1.0f;
        if (t0 > enter) enter = t0, axis = k, sign = face;
        leave = std::min(leave, t1);
        miss = enter > leave;
      }
      // The axis is still -1 when the start is inside the box, which counts as no hit. At equal
      // distance the earlier box in boxes_ is kept.
      if (miss || axis < 0 || enter >= best) continue;
      if (box.entered_from_low_only && sign > 0) continue;
      best = enter, best_axis = axis, best_sign = sign, best_node = box.node;
    }
    // Clears the previous hit, which would otherwise be read as this segment's.
    if (best_axis < 0) {
      PlantVector(kHitPoint, 0, 0, 0);
      PlantVector(kHitNormal, 0, 0, 0);
      PlantU32(kHitNode, 0);
      return;
    }
    PlantVector(kHitPoint, o[0] + best * d[0], o[1] + best * d[1], o[2] + best * d[2]);
    float n[3] = {0, 0, 0};
    n[best_axis] = best_sign;
    PlantVector(kHitNormal, n[0], n[1], n[2]);
    PlantU32(kHitNode, best_node);
  }

  // One 28-byte ring entry as a host value. w0 to w2 are raw words, so floats go in through W(): a
  // vector fills all three, while kind 105 carries the progress in w0.
  struct Event {
    uint8_t group;
    uint32_t kind, tick;
    uint8_t byte;
    uint32_t w0, w1, w2;
    bool operator==(const Event&) const = default;
  };
  Event ReadEvent(uint32_t k) const {
    const uint32_t e = Entry(k);
    return {ReadU8(e),       ReadU32(e + 4),  ReadU32(e + 8), ReadU8(e + 12),
            ReadU32(e + 16), ReadU32(e + 20), ReadU32(e + 24)};
  }
  void PlantEvent(uint32_t k, const Event& event) {
    const uint32_t e = Entry(k);
    PlantU8(e, event.group);
    PlantU32(e + 4, event.kind);
    PlantU32(e + 8, event.tick);
    PlantU8(e + 12, event.byte);
    PlantU32(e + 16, event.w0);
    PlantU32(e + 20, event.w1);
    PlantU32(e + 24, event.w2);
  }
  static uint32_t W(float f) { return std::bit_cast<uint32_t>(f); }
  static std::string Effect(int32_t id, P3 at, P3 to, int32_t extra, float scale) {
    const auto v = [](P3 p) { return F(p.x) + "," + F(p.y) + "," + F(p.z); };
    return "effect " + N(id) + " " + v(at) + " " + v(to) + " " + N(extra) + " " + F(scale);
  }

  std::vector<Box> boxes_;
  uint32_t traces_ = 0;
};

inline void ExpectNear(const P3& got, const P3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4) << what;
}

}  // namespace tavo::test::script
