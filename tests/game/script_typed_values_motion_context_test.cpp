// The object motion context: the record's fields for objects with and without a linked node and
// with missing records, the context steps run in their order (the linked ones only for a current
// block that links a node) with the step flags published, the linked node's axes (missing nodes
// leave the outputs unwritten), the sphere approach point (always written) and the write-back
// into the motion record with the saved block's flag bits settled.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/typed_values/object_motion_context_records.h"
#include "script/typed_values/typed_values_api.h"
#include "script_interpreter_fixture.h"

namespace tavo::test::script {
namespace {

namespace tv = ::tavo::script::typed_values;

inline constexpr uint32_t kHistoryA = 0x821234E0;
inline constexpr uint32_t kSaveStateCopy = 0x82122AF0;
inline constexpr uint32_t kGetTransformAxes = 0x8221FDC0;
inline constexpr uint32_t kSteps[6] = {0x82269580, 0x82269860, 0x8226AF80,
                                       0x8226A208, 0x8226CF70, 0x8226D000};
inline constexpr const char* kStepNames[6] = {"step1", "step2",   "step3",
                                              "step4", "linked1", "linked2"};

inline constexpr uint32_t kNode = 0x82960000;  // object node (+4 object, +36 global)
inline constexpr uint32_t kGlobal = 0x82960100;
inline constexpr uint32_t kObj = 0x82960200;  // game object
inline constexpr uint32_t kCell = 0x82960240;
inline constexpr uint32_t kMotion = 0x82960400;  // 808 bytes
inline constexpr uint32_t kSub = 0x82960800;
inline constexpr uint32_t kStateRec = 0x82960A00;
inline constexpr uint32_t kDefaultBlk = 0x82960C80;
inline constexpr uint32_t kCurrentBlk = 0x82960D00;
inline constexpr uint32_t kInitialBlk = 0x82960D80;
inline constexpr uint32_t kSavedBlk = 0x82960E00;
inline constexpr uint32_t kLinked = 0x82961000;  // the linked node (+4 its object)
inline constexpr uint32_t kLinkedGlobal = 0x82961100;
inline constexpr uint32_t kLinkedObj = 0x82961200;
inline constexpr uint32_t kLinkedCell = 0x82961240;
inline constexpr uint32_t kLinkedMotion = 0x82961400;
inline constexpr uint32_t kModelRec = 0x82961800;  // the linked object's +0 record
inline constexpr uint32_t kParts = 0x82961900;     // 140-byte part entries
inline constexpr uint32_t kPartNode = 0x82962000;
inline constexpr uint32_t kPartGlobal = 0x82962100;
inline constexpr uint32_t kCtx = 0x82963000;  // 208 bytes
inline constexpr uint32_t kOut = 0x82963100;
inline constexpr uint32_t kOut2 = 0x82963110;
inline constexpr uint32_t kQ = 0x82963120;
inline constexpr uint32_t kR = 0x82963130;

inline constexpr uint32_t kThreshold = 0x82BD6D04;
inline constexpr uint32_t kWindow = 0x82BD6CFC;
inline constexpr uint32_t kWeightA = 0x82BD6D54;
inline constexpr uint32_t kWeightB = 0x82BD6D58;
inline constexpr uint32_t kOne = 0x82005388;
inline constexpr uint32_t kPairDefault = 0x82005DA0;
inline constexpr uint32_t kMinProjection = 0x82009450;
inline constexpr uint32_t kSentinel = 0xA5A5A5A5;

class MotionContextTest : public ScriptInterpreterTest {
 protected:
  void SetUp() override {
    ScriptInterpreterTest::SetUp();
    PlantFloat(kOne, 1.0f);
    PlantFloat(kThreshold, 2.0f);
    PlantFloat(kWindow, 0.25f);
    PlantFloat(kWeightA, 0.5f);
    PlantFloat(kWeightB, 0.75f);
    PlantFloat(kPairDefault, 3.5f);
    PlantFloat(kMinProjection, 1.0e-4f);
    // The object: node, global translation (1, 2, 3), motion record with its sub-record, state
    // record with its four blocks.
    PlantU32(kNode + 4, kObj);
    PlantU32(kNode + 36, kGlobal);
    PlantVector(kGlobal + 52, 1, 2, 3);
    PlantU32(kObj + 8, kCell);
    PlantU32(kCell, kMotion);
    PlantU32(kMotion + 328, kSub);
    PlantU32(kObj + 16, kStateRec);
    PlantU32(kStateRec + 0, kDefaultBlk);
    PlantU32(kStateRec + 4, kCurrentBlk);
    PlantU32(kStateRec + 8, kInitialBlk);
    PlantU32(kStateRec + 12, kSavedBlk);
    // The linked node: its object and motion record (+172 and +776 two positions).
    PlantU32(kLinked + 4, kLinkedObj);
    PlantU32(kLinked + 36, kLinkedGlobal);
    PlantU32(kLinkedObj + 0, kModelRec);
    PlantU32(kLinkedObj + 8, kLinkedCell);
    PlantU32(kLinkedCell, kLinkedMotion);
    PlantU32(kPartNode + 36, kPartGlobal);
    RegisterDouble<void(uint32_t, uint32_t, float)>(
        kHistoryA, [this](uint32_t record, uint32_t out, float window) {
          Add("history " + N(record == kStateRec) + " " + F(window));
          PlantVector(out, own_[0], own_[1], own_[2]);
        });
    RegisterDouble<void(uint32_t)>(
        kSaveStateCopy, [this](uint32_t record) { Add("save " + N(record == kStateRec)); });
    for (int i = 0; i < 6; ++i) {
      RegisterDouble<void(uint32_t)>(kSteps[i], [this, i](uint32_t context) {
        // Each step sees the context built for the object.
        Add(std::string(kStepNames[i]) + " " + N(ReadU32(context + 0x1C) == kNode));
      });
    }
    RegisterDouble<void(uint32_t, uint32_t, uint32_t, uint32_t)>(
        kGetTransformAxes, [this](uint32_t transform, uint32_t x, uint32_t y, uint32_t z) {
          axes_of_.push_back(transform);
          PlantVector(x, 1, 2, 3);
          PlantVector(y, 4, 5, -6);
          PlantVector(z, 7, 8, 9);
        });
  }

  void PlantVector(uint32_t address, float x, float y, float z) {
    PlantFloat(address, x);
    PlantFloat(address + 4, y);
    PlantFloat(address + 8, z);
  }
  std::vector<float> ReadVector(uint32_t address) const {
    return {ReadFloat(address), ReadFloat(address + 4), ReadFloat(address + 8)};
  }
  void Add(std::string line) { log_.push_back(std::move(line)); }
  static std::string N(int64_t v) { return std::to_string(v); }
  static std::string F(float f) { return std::to_string(f).substr(0, 4); }

  float own_[3] = {0, 0, 0};
  std::vector<std::string> log_;
  std::vector<uint32_t> axes_of_;
};

using Floats = std::vector<float>;

TEST_F(MotionContextTest, ContextWithoutLinkedNodeHasRecordsAndPositionOnly) {
  PlantU32(kMotion + 328, 0x12345678);
  PlantBytes(kCtx, std::vector<uint8_t>(208, 0xEE));
  tv::kBuildObjectMotionContext(kNode, kCtx);
  EXPECT_EQ(ReadU32(kCtx + 0x00), 0x12345678u);
  EXPECT_EQ(ReadU32(kCtx + 0x04), kMotion);
  EXPECT_EQ(ReadU32(kCtx + 0x08), kStateRec);
  EXPECT_EQ(ReadU32(kCtx + 0x0C), kSavedBlk);
  EXPECT_EQ(ReadU32(kCtx + 0x10), kCurrentBlk);
  EXPECT_EQ(ReadU32(kCtx + 0x14), kDefaultBlk);
  EXPECT_EQ(ReadU32(kCtx + 0x18), kInitialBlk);
  EXPECT_EQ(ReadU32(kCtx + 0x1C), kNode);
  EXPECT_EQ(ReadVector(kCtx + 0x20), (Floats{1, 2, 3}));
  EXPECT_EQ(ReadBytes(kCtx + 0x2C, 208 - 0x2C), std::vector<uint8_t>(208 - 0x2C, 0));
  EXPECT_TRUE(log_.empty());  // no motion measured
}

// Own motion (3, 4, 0): length 5 above the threshold 2. The linked node's motion record either
// has no motion link (the linked motion is the own one) or has one: its +776 - +172.
TEST_F(MotionContextTest, LinkedMotionFollowsTheLinkedNodesMotionLink) {
  struct Case {
    const char* name;
    uint32_t link_flags;
    Floats first, second;
    Floats linked;
    uint8_t linked_flag;
  };
  const std::vector<Case> cases = {
      {"no motion link", 0, {0, 0, 0}, {9, 9, 9}, {3, 4, 0}, 1},
      {"length above", 4, {1, 1, 1}, {4, 5, 1}, {3, 4, 0}, 1},
      {"length equal", 4, {1, 1, 1}, {1, 1, 3}, {0, 0, 2}, 0},
      {"length below", 4, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}, 0},
  };
  own_[0] = 3;
  own_[1] = 4;
  PlantU32(kSavedBlk + 0x68, kLinked);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    PlantU32(kLinkedMotion + 12, c.link_flags);
    PlantU32(kLinkedMotion + 636, 0x82964000);
    PlantVector(kLinkedMotion + 172, c.first[0], c.first[1], c.first[2]);
    PlantVector(kLinkedMotion + 776, c.second[0], c.second[1], c.second[2]);
    tv::kBuildObjectMotionContext(kNode, kCtx);
    EXPECT_EQ(log_, (std::vector<std::string>{"history 1 0.25"}));
    EXPECT_EQ(ReadU8(kCtx + 0x80), 1);
    EXPECT_EQ(ReadVector(kCtx + 0x84), (Floats{3, 4, 0}));
    EXPECT_EQ(ReadU8(kCtx + 0x90), c.linked_flag);
    EXPECT_EQ(ReadVector(kCtx + 0x94), c.linked);
  }
}

TEST_F(MotionContextTest, OwnMotionAtTheThresholdIsNoMotion) {
  own_[1] = 2;  // length 2, equal to the threshold
  PlantU32(kSavedBlk + 0x68, kLinked);
  tv::kBuildObjectMotionContext(kNode, kCtx);
  EXPECT_EQ(ReadU8(kCtx + 0x80), 0);
  EXPECT_EQ(ReadVector(kCtx + 0x84), (Floats{0, 0, 0}));
  EXPECT_EQ(ReadU8(kCtx + 0x90), 0);
}

// Missing records: the fields that need them stay zero and nothing is read through them.
TEST_F(MotionContextTest, MissingRecordsLeaveTheirFieldsZero) {
  PlantU32(kSavedBlk + 0x68, kLinked);
  PlantU32(kObj + 8, 0);  // no motion cell
  tv::kBuildObjectMotionContext(kNode, kCtx);
  EXPECT_EQ(ReadU32(kCtx + 0x04), 0u);
  EXPECT_EQ(ReadU32(kCtx + 0x08), kStateRec);
  PlantU32(kObj + 8, kCell);
  PlantU32(kObj + 16, 0);  // no state record
  PlantBytes(kCtx, std::vector<uint8_t>(208, 0xEE));
  tv::kBuildObjectMotionContext(kNode, kCtx);
  EXPECT_EQ(ReadU32(kCtx + 0x04), kMotion);
  EXPECT_EQ(ReadBytes(kCtx + 0x08, 20), std::vector<uint8_t>(20, 0));
  EXPECT_EQ(ReadBytes(kCtx + 0x80, 0x20), std::vector<uint8_t>(0x20, 0));
  PlantU32(kNode + 4, 0);  // no game object
  tv::kBuildObjectMotionContext(kNode, kCtx);
  EXPECT_EQ(ReadU32(kCtx + 0x04), 0u);
  EXPECT_EQ(ReadU32(kCtx + 0x1C), kNode);
  tv::kBuildObjectMotionContext(0, kCtx);
  EXPECT_EQ(ReadBytes(kCtx, 208), std::vector<uint8_t>(208, 0));
  log_.clear();
  tv::kRunObjectMotionSteps(0);
  tv::kRunObjectMotionSteps(kNode);
  EXPECT_TRUE(log_.empty());
}

// Level data's words: an object's motion cell word naming no memory, or a cell naming a record
// that does not lie whole in memory, is no motion record: the context holds none, and a linked
// node's such record is no link (its own motion stands for the linked motion).
TEST_F(MotionContextTest, MotionCellsOrRecordsOutsideMemoryAreNoRecord) {
  constexpr uint32_t kNowhere = 0x00100000;  // low memory the guest never commits
  const std::pair<uint32_t, uint32_t> words[] = {
      {kObj + 8, kNowhere}, {kCell, kNowhere}, {kCell, 0xFFFFFF00}};
  for (const auto& [address, value] : words) {
    SCOPED_TRACE(address);
    PlantU32(kObj + 8, kCell);
    PlantU32(kCell, kMotion);
    PlantU32(address, value);
    PlantBytes(kCtx, std::vector<uint8_t>(208, 0xEE));
    tv::kBuildObjectMotionContext(kNode, kCtx);
    EXPECT_EQ(ReadU32(kCtx + 0x00), 0u);
    EXPECT_EQ(ReadU32(kCtx + 0x04), 0u);
    EXPECT_EQ(ReadU32(kCtx + 0x08), kStateRec);
  }
  PlantU32(kObj + 8, kCell);
  PlantU32(kCell, kMotion);
  own_[0] = 3;
  own_[1] = 4;
  PlantU32(kSavedBlk + 0x68, kLinked);
  PlantU32(kLinkedCell, kNowhere);
  tv::kBuildObjectMotionContext(kNode, kCtx);
  EXPECT_EQ(ReadU8(kCtx + 0x90), 1);
  EXPECT_EQ(ReadVector(kCtx + 0x94), (Floats{3, 4, 0}));
}

// The steps run in their order on the object's context; the two linked steps only when the
// current block links a node (the saved block's link alone does not run them).
TEST_F(MotionContextTest, MotionStepsRunInOrderWithTheFlagsPublished) {
  struct Case {
    uint32_t saved_link, current_link;
    uint16_t flags;
    std::vector<std::string> log;
    uint8_t flag_a, flag_b;
  };
  const std::vector<std::string> own = {"save 1", "step1 1", "step2 1", "step3 1", "step4 1"};
  std::vector<std::string> own_linked = own;
  own_linked.push_back("linked1 1");
  own_linked.push_back("linked2 1");
  std::vector<std::string> measured = own;
  measured.insert(measured.begin() + 1, "history 1 0.25");
  const std::vector<Case> cases = {
      {0, 0, 0x4000, own, 1, 0},
      {kLinked, 0, 0x0020, measured, 0, 1},
      {0, kLinked, 0x4020, own_linked, 1, 1},
      {0, kLinked, 0xBFDF, own_linked, 0, 0},
  };
  for (const Case& c : cases) {
    log_.clear();
    PlantU8(0x82C7F301, 0xEE);
    PlantU8(0x82C7F300, 0xEE);
    PlantU8(0x8283C43C, 0);
    PlantU32(kSavedBlk + 0x68, c.saved_link);
    PlantU32(kCurrentBlk + 0x68, c.current_link);
    PlantU16(kSavedBlk + 0x72, c.flags);
    tv::kRunObjectMotionSteps(kNode);
    EXPECT_EQ(log_, c.log);
    EXPECT_EQ(ReadU8(0x82C7F301), c.flag_a);
    EXPECT_EQ(ReadU8(0x82C7F300), c.flag_b);
    EXPECT_EQ(ReadU8(0x8283C43C), 1);
  }
}

// The linked node's (or its part's) second axis negated into out, the third into out2.
TEST_F(MotionContextTest, LinkedNodeAxesOfTheNodeOrItsPart) {
  PlantU32(kCtx + 0x0C, kSavedBlk);
  PlantU32(kSavedBlk + 0x68, kLinked);
  PlantU8(kSavedBlk + 0x78, 255);
  tv::kGetLinkedNodeAxes(kCtx, kOut, kOut2);
  EXPECT_EQ(axes_of_, std::vector<uint32_t>{kLinkedGlobal});
  EXPECT_EQ(ReadVector(kOut), (Floats{-4, -5, 6}));
  EXPECT_EQ(ReadVector(kOut2), (Floats{7, 8, 9}));

  PlantU8(kSavedBlk + 0x78, 2);
  PlantU32(kModelRec + 0x94, kParts);
  PlantU32(kModelRec + 0x98, 3);
  PlantU32(kParts + 2 * 140, kPartNode);
  PlantVector(kOut2, 0, 0, 0);
  tv::kGetLinkedNodeAxes(kCtx, kOut, 0);
  EXPECT_EQ(axes_of_.back(), kPartGlobal);
  EXPECT_EQ(ReadVector(kOut), (Floats{-4, -5, 6}));
  EXPECT_EQ(ReadVector(kOut2), (Floats{0, 0, 0}));
}

// No node to read: no link, no part array, an index past the parts, a part without a node.
TEST_F(MotionContextTest, LinkedNodeAxesWithoutANodeLeaveTheOutputsUnwritten) {
  PlantU32(kCtx + 0x0C, kSavedBlk);
  PlantU32(kModelRec + 0x94, kParts);
  PlantU32(kModelRec + 0x98, 3);
  PlantU32(kParts + 140, kPartNode);
  PlantU32(kParts + 3 * 140, kPartNode);  // past the count: not an entry of the parts
  struct Case {
    const char* name;
    uint32_t link;
    uint8_t part;
    uint32_t parts;
  };
  const std::vector<Case> cases = {
      {"no link", 0, 255, kParts},
      {"no part array", kLinked, 1, 0},
      {"past the parts", kLinked, 3, kParts},
      {"a part without a node", kLinked, 0, kParts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kSavedBlk + 0x68, c.link);
    PlantU8(kSavedBlk + 0x78, c.part);
    PlantU32(kModelRec + 0x94, c.parts);
    PlantU32(kOut, kSentinel);
    PlantU32(kOut2, kSentinel);
    tv::kGetLinkedNodeAxes(kCtx, kOut, kOut2);
    EXPECT_EQ(ReadU32(kOut), kSentinel);
    EXPECT_EQ(ReadU32(kOut2), kSentinel);
  }
  EXPECT_TRUE(axes_of_.empty());
}

// Object at (1, 2, 3); the first step writes the reference point E. Radius, q, r and E as the
// offsets from the object.
TEST_F(MotionContextTest, SphereApproachPoint) {
  struct Case {
    const char* name;
    Floats e, q, r;
    float radius;
    Floats out;  // relative to the object
  };
  const std::vector<Case> cases = {
      {"q and r at the object", {5, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, {0, 0, 0}},
      {"the line misses: the foot point", {10, 5, 0}, {20, 0, 0}, {-9, 0, 0}, 1, {10, 0, 0}},
      {"the line misses, q nearer", {10, 5, 0}, {5, 0, 0}, {-9, 0, 0}, 1, {5, 0, 0}},
      {"inside the sphere: towards r", {1, 0, 0}, {10, 0, 0}, {-10, 0, 0}, 5, {-4, 0, 0}},
      // Left unwritten before: the object's position.
      {"E at the object", {0, 0, 0}, {10, 0, 0}, {-10, 0, 0}, 5, {0, 0, 0}},
      {"reversed, not turning to r", {20, 5, 0}, {0, 0, 0}, {-10, 0, 0}, 1, {0, 0, 0}},
  };
  tv::kBuildObjectMotionContext(kNode, kCtx);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.clear();
    RegisterDouble<void(uint32_t)>(kSteps[0], [&](uint32_t context) {
      Add("step1");
      PlantVector(context + 0x50, 1 + c.e[0], 2 + c.e[1], 3 + c.e[2]);
    });
    PlantVector(kQ, 1 + c.q[0], 2 + c.q[1], 3 + c.q[2]);
    PlantVector(kR, 1 + c.r[0], 2 + c.r[1], 3 + c.r[2]);
    PlantU32(kOut, kSentinel);
    tv::kComputeSphereApproachPoint(kCtx, kOut, kQ, kR, c.radius);
    EXPECT_EQ(log_, std::vector<std::string>{"step1"});
    EXPECT_EQ(ReadVector(kOut), (Floats{1 + c.out[0], 2 + c.out[1], 3 + c.out[2]}));
  }
}

// The approach point bit for bit against the steps in their order, over scattered points about
// the object at (1, 2, 3): sums of products fused x first, every other step rounded on its own.
TEST_F(MotionContextTest, SphereApproachPointRoundsEachStep) {
  using V = std::vector<float>;
  const auto minus = [](const V& a, const V& b) {
    return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  };
  const auto dot = [](const V& a, const V& b) {
    return std::fma(a[2], b[2], std::fma(a[1], b[1], a[0] * b[0]));
  };
  const auto length = [&](const V& v) { return std::sqrt(dot(v, v)); };
  uint64_t state = 0xC0FFEE;
  const auto next = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<float>(static_cast<int64_t>(state >> 40) - (1 << 23)) / 262144.0f;
  };
  const V pos = {1, 2, 3};
  tv::kBuildObjectMotionContext(kNode, kCtx);
  V e_point;
  RegisterDouble<void(uint32_t)>(kSteps[0], [&](uint32_t context) {
    PlantVector(context + 0x50, e_point[0], e_point[1], e_point[2]);
  });
  int approached = 0;
  for (int i = 0; i < 400; ++i) {
    e_point = {next(), next(), next()};
    const V q = {next(), next(), next()};
    const V r = {next(), next(), next()};
    const float radius = next();
    // The expected point.
    V out = pos;
    const V e = minus(e_point, pos);
    V target = q;
    V d = minus(q, pos);
    float l2 = dot(d, d);
    const float t = dot(e, d) / l2;
    if (!(std::fabs(t) < 1.0e-4f)) {
      const V td = {t * d[0], t * d[1], t * d[2]};
      const V foot = {pos[0] + td[0], pos[1] + td[1], pos[2] + td[2]};
      const float hh = dot(minus(e, td), minus(e, td));
      const float a = length(minus(foot, pos));
      const float r2 = radius * radius;
      float c = a;
      bool to_r = t < 0;
      if (!(hh > r2)) {
        const float s = std::sqrt(r2 - hh);
        c = s <= a ? a - s : s - a;
        to_r = s <= a ? t < 0 : t > 0;
      }
      if (to_r) target = r;
      const V to = minus(target, pos);
      const float distance = length(to);
      const float k = 1.0f / distance;
      out = c > distance
                ? target
                : V{pos[0] + c * (to[0] * k), pos[1] + c * (to[1] * k), pos[2] + c * (to[2] * k)};
      ++approached;
    }
    PlantVector(kQ, q[0], q[1], q[2]);
    PlantVector(kR, r[0], r[1], r[2]);
    PlantU32(kOut, kSentinel);
    tv::kComputeSphereApproachPoint(kCtx, kOut, kQ, kR, radius);
    for (uint32_t j = 0; j < 3; ++j) {
      EXPECT_EQ(ReadU32(kOut + 4 * j), std::bit_cast<uint32_t>(out[j])) << i << " " << j;
    }
  }
  EXPECT_GT(approached, 300);
}

class MotionWriteBackTest : public MotionContextTest {
 protected:
  void SetUp() override {
    MotionContextTest::SetUp();
    tv::kBuildObjectMotionContext(kNode, kCtx);
    for (uint32_t i = 0; i < 6; ++i)
      PlantU32(kCtx + 0xA0 + 4 * i, 0xA000 + i);
    for (uint32_t i = 0; i < 3; ++i)
      PlantU32(kCtx + 0xB8 + 4 * i, 0xB800 + i);
    PlantFloat(kCtx + 0xC4, 11);
    PlantFloat(kCtx + 0xC8, 12);
    PlantFloat(kCtx + 0xCC, 13);
    PlantVector(kCtx + 0x50, 20, 21, 22);
    PlantU8(kCtx + 0x80, 1);
    PlantU32(kSavedBlk + 0x30, 0x3030);
    PlantFloat(kSavedBlk + 0x3C, -0.0f);  // equal to zero: the default
    PlantFloat(kSavedBlk + 0x40, 7);
    PlantFloat(kSavedBlk + 0x48, 3);
    PlantFloat(kSavedBlk + 0x4C, 4);
    PlantFloat(kSavedBlk + 0x54, 0);
    PlantFloat(kSavedBlk + 0x58, 9);
    PlantU32(kSavedBlk + 0x68, kLinked);
    PlantU32(kMotion + 12, 0x4);  // the 808-byte size: the write-back's block lies in its last part
  }
};

TEST_F(MotionWriteBackTest, StoresTheContextAndTheSavedPairs) {
  PlantU16(kSavedBlk + 0x70, 0x0080);
  tv::kStoreMotionContextResults(kCtx);
  EXPECT_EQ(ReadU32(kMotion + 0x200), 0x3030u);
  for (uint32_t i = 0; i < 6; ++i)
    EXPECT_EQ(ReadU32(kMotion + 0x204 + 4 * i), 0xA000 + i);
  EXPECT_EQ(ReadFloat(kMotion + 0x21C), 13);
  EXPECT_EQ(ReadFloat(kMotion + 0x220), 3.5f);
  EXPECT_EQ(ReadFloat(kMotion + 0x224), 9);
  EXPECT_EQ(ReadFloat(kMotion + 0x238), 11);
  EXPECT_EQ(ReadFloat(kMotion + 0x23C), 3.5f);
  EXPECT_EQ(ReadFloat(kMotion + 0x240), 7);
  EXPECT_EQ(ReadFloat(kMotion + 0x248), 12);
  EXPECT_EQ(ReadFloat(kMotion + 0x24C), 3);
  EXPECT_EQ(ReadFloat(kMotion + 0x250), 4);
  EXPECT_EQ(ReadFloat(kSavedBlk + 0x3C), 3.5f);  // the default written back
  EXPECT_EQ(ReadFloat(kSavedBlk + 0x54), 3.5f);
  EXPECT_EQ(ReadVector(kMotion + 0x258), (Floats{20, 21, 22}));
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(ReadU32(kMotion + 0x268 + 4 * i), 0xB800 + i);
  // 0x80 gives 0x10, which gives 0x20 and the unit second weight.
  EXPECT_EQ(ReadU16(kSavedBlk + 0x70), 0x00B0);
  EXPECT_EQ(ReadU16(kMotion + 0x256), 0x00B0);
  EXPECT_EQ(ReadFloat(kMotion + 0x264), 0.5f);
  EXPECT_EQ(ReadFloat(kMotion + 0x274), 1.0f);
}

TEST_F(MotionWriteBackTest, FlagChainWithoutLinkOrOwnMotion) {
  PlantU8(kStateRec + 116, 0x02);
  PlantU16(kSavedBlk + 0x72, 0x2000);
  PlantU32(kSavedBlk + 0x68, 0);
  PlantU8(kCtx + 0x80, 0);
  tv::kStoreMotionContextResults(kCtx);
  EXPECT_EQ(ReadU16(kMotion + 0x256), 0x003F);
  EXPECT_EQ(ReadVector(kMotion + 0x258), (Floats{0, 0, 0}));
  EXPECT_EQ(ReadFloat(kMotion + 0x264), 1.0f);
  EXPECT_EQ(ReadFloat(kMotion + 0x274), 1.0f);
}

// A saved block that links no node: the reference point is stored as zero, whatever the context
// holds, and the flag bits stay as they were.
TEST_F(MotionWriteBackTest, NoLinkedNodeStoresAZeroReference) {
  PlantU32(kSavedBlk + 0x68, 0);
  tv::kStoreMotionContextResults(kCtx);
  EXPECT_EQ(ReadVector(kMotion + 0x258), (Floats{0, 0, 0}));
  EXPECT_EQ(ReadU16(kMotion + 0x256), 0);
}

TEST_F(MotionWriteBackTest, CopiesTheLinkedOwnersFirstWord) {
  PlantU16(kSavedBlk + 0x70, 0x0040);
  PlantU32(kLinkedObj + 0x20, 0x82964100);
  PlantU32(0x82964100, 0x1234);
  PlantU32(kObj + 0x20, 0x82964200);
  tv::kStoreMotionContextResults(kCtx);
  EXPECT_EQ(ReadU32(0x82964200), 0x1234u);
  EXPECT_EQ(ReadFloat(kMotion + 0x264), 0.5f);
  EXPECT_EQ(ReadFloat(kMotion + 0x274), 0.75f);
}

TEST_F(MotionWriteBackTest, NothingWithoutAMotionRecord) {
  PlantU32(kCell, 0);
  tv::kStoreMotionContextResults(kCtx);
  EXPECT_EQ(ReadU32(kSavedBlk + 0x3C), 0x80000000u);
  PlantU32(kCell, kMotion);
  PlantU32(kObj + 8, 0);
  tv::kStoreMotionContextResults(kCtx);
  EXPECT_EQ(ReadU32(kMotion + 0x200), 0u);
}

// The motion cell and the record it names come from level data: a cell naming no memory, a
// record not whole in memory, or a record without its last part (where the block written lies)
// gets nothing written, neither the record nor the saved block.
TEST_F(MotionWriteBackTest, NothingThroughACellOrRecordNamingNoWholeFullRecord) {
  constexpr uint32_t kNowhere = 0x00100000;  // low memory the guest never commits
  struct Case {
    const char* name;
    uint32_t address;
    uint32_t value;
  };
  const Case cases[] = {
      {"cell outside memory", kObj + 8, kNowhere},
      {"record outside memory", kCell, kNowhere},
      {"record across the end of memory", kCell, 0xFFFFFE00},
      {"basic record", kMotion + 12, 0x1},
      {"extended record", kMotion + 12, 0x2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlantU32(kObj + 8, kCell);
    PlantU32(kCell, kMotion);
    PlantU32(kMotion + 12, 0x4);
    PlantBytes(kMotion + 0x200, std::vector<uint8_t>(0x78, 0xEE));
    PlantU32(kSavedBlk + 0x3C, 0x80000000u);
    PlantU32(c.address, c.value);
    tv::kStoreMotionContextResults(kCtx);
    EXPECT_EQ(ReadBytes(kMotion + 0x200, 0x78), std::vector<uint8_t>(0x78, 0xEE));
    EXPECT_EQ(ReadU32(kSavedBlk + 0x3C), 0x80000000u) << "the saved pair keeps its zero";
  }
}

}  // namespace
}  // namespace tavo::test::script
