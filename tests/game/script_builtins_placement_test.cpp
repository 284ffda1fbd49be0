// Orientation by two directions and the node-placement queue's drain. The transform library runs
// for real; the scene tree's entries and the motion record's entries are doubles that record the
// order of calls. Records are planted at literal offsets:
//   queue: count (u16) 0x82B3C744, entries 0x82B3C748, 36 bytes each; +0 node, +32 kind;
//     kind 0: +4 other node, +8 point byte, +12 offset; kind 1: +4 A, +16 B, +28 mode (u16),
//     +30 world byte; kind 2: +4 source node.
//   node: +4 game object, +8 first child, +20 next sibling, +28 parent, +36 global transform.
//   game object: +0 model record, +8 motion cell; model: +0x94 point array (140-byte points,
//   first word the point's node), +0x98 the number of points (the object layer keeps a count).

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_api.h"
#include "engine_transform_fixture.h"
#include "motion/camera/camera_api.h"
#include "script/builtins/builtins_api.h"

namespace {

using tavo::engine::transform::test::kImageOne;
using tavo::engine::transform::test::MakeTransform;
using tavo::engine::transform::test::TransformTest;
using tavo::engine::transform::test::TransformValue;
namespace builtins = tavo::script::builtins;
namespace scene = tavo::engine::scene;
namespace camera = tavo::motion::camera;

using Rows = std::array<float, 9>;

constexpr uint32_t kTransform = 0x82A20000;
constexpr Rows kIdentityRows{1, 0, 0, 0, 1, 0, 0, 0, 1};
// The X row is (0, 1, 0) and the Y row is (-1, 0, 0). A direction is turned by summing the rows
// times its components, so (1, 0, 0) becomes (0, 1, 0).
constexpr Rows kTurnZRows{0, 1, 0, -1, 0, 0, 0, 0, 1};  // 90 degrees about Z

// Runs the orientation service on one planted transform and reads back the three axis rows. The
// transform has to be planted before each Orient call, because the service uses the current rows
// when a direction is zero or the two are parallel.
class TransformOrientTest : public TransformTest {
 protected:
  void Orient(std::array<float, 3> a, std::array<float, 3> b, uint32_t mode) {
    // The service takes each direction as two values, x and y packed together and z apart.
    const auto pa = builtins::PackVector(a[0], a[1], a[2]);
    const auto pb = builtins::PackVector(b[0], b[1], b[2]);
    builtins::kOrientTransformByVectors(T(kTransform), pa.xy, pa.z, pb.xy, pb.z, mode);
  }
  // Rows of the matrix are four floats apart, so row r starts at m[4 * r], and the fourth element
  // of each row is left out. The position in m[12] to m[14] is checked separately.
  Rows ReadRows() const {
    const TransformValue v = ReadTransform(kTransform);
    Rows rows{};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        rows[3 * r + c] = v.m[4 * r + c] + 0.0f;  // -0 compares as +0
    return rows;
  }
};

// One table entry: the rows before the call, the two directions, the mode, and the rows that must
// result.
struct OrientCase {
  const char* name;
  Rows start;
  std::array<float, 3> a;
  std::array<float, 3> b;
  uint32_t mode;
  Rows expected;
};

// In these modes one row follows A, a second is the normalised cross product of the two
// directions, and the third is the cross product of those rows. For mode 5 with A = (1, 0, 0) and
// B = (0, 1, 0), B is reversed to (0, -1, 0). X is A, Z = X x B = (0, 0, -1), and Y = Z x X = (0,
// -1, 0).
TEST_F(TransformOrientTest, BuildsTheRowsOfEachModeFromTheTwoDirections) {
  const OrientCase cases[] = {
      {"mode 4 points X along A, Y is n(B x A)",
       kIdentityRows,
       {0, 0, 1},
       {1, 0, 0},
       4,
       {0, 0, 1, 0, -1, 0, 1, 0, 0}},
      {"mode 2 on the identity directions keeps the identity",
       kIdentityRows,
       {0, 0, 1},
       {0, 1, 0},
       2,
       kIdentityRows},
      {"mode 0 points Y against A", kIdentityRows, {0, -1, 0}, {0, 0, 1}, 0, kIdentityRows},
      {"directions need not be unit length",
       kIdentityRows,
       {0, 0, 5},
       {7, 0, 0},
       4,
       {0, 0, 1, 0, -1, 0, 1, 0, 0}},
      {"mode 5 reverses B", kIdentityRows, {1, 0, 0}, {0, 1, 0}, 5, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
      {"mode 3 points Z along A and reverses B",
       kIdentityRows,
       {0, 0, 1},
       {1, 0, 0},
       3,
       {-1, 0, 0, 0, -1, 0, 0, 0, 1}},
      {"a zero B in mode 3 takes the current X row, not reversed",
       kTurnZRows,
       {0, 0, 1},
       {0, 0, 0},
       3,
       kTurnZRows},
      {"mode 6 is mode 5 without reversing B",
       kIdentityRows,
       {1, 0, 0},
       {0, 1, 0},
       6,
       kIdentityRows},
      {"only the low 16 bits of the mode count",
       kIdentityRows,
       {0, 0, 1},
       {1, 0, 0},
       0x10004,
       {0, 0, 1, 0, -1, 0, 1, 0, 0}},
      {"A parallel to B: the first cross product's axis keeps its row",
       kTurnZRows,
       {0, 0, 2},
       {0, 0, 1},
       4,
       {0, 0, 1, -1, 0, 0, 0, -1, 0}},
      {"a zero A in mode 0 takes the current Y row, not reversed",
       kTurnZRows,
       {0, 0, 0},
       {0, 1, 0},
       0,
       {0, 0, -1, -1, 0, 0, 0, 1, 0}},
  };
  for (const OrientCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh transform, since the call rewrites the rows. The position (7,
    // 8, 9) is there to show that turning leaves it alone.
    PlantTransform(kTransform, MakeTransform(5, c.start, {7, 8, 9}, {1, 1, 1, 1}));
    Orient(c.a, c.b, c.mode);
    EXPECT_EQ(ReadRows(), c.expected);
    const TransformValue v = ReadTransform(kTransform);
    EXPECT_EQ(v.m[12], 7.0f);
    EXPECT_EQ(v.m[13], 8.0f);
    EXPECT_EQ(v.m[14], 9.0f);
  }
}

// The new axes are computed at unit length and then take the length 2 that the rows had before.
// Starting rows of length 1, as in the table above, could not show this step.
TEST_F(TransformOrientTest, KeepsTheLengthOfEachRow) {
  PlantTransform(kTransform,
                 MakeTransform(6, {2, 0, 0, 0, 2, 0, 0, 0, 2}, {1, 2, 3}, {2, 2, 2, 1}));
  Orient({1, 0, 0}, {0, 0, 1}, 4);  // X = (1, 0, 0), Y = n(B x A) = (0, 1, 0), Z = (0, 0, 1)
  EXPECT_EQ(ReadRows(), (Rows{2, 0, 0, 0, 2, 0, 0, 0, 2}));
}

// Doubling the constant shows which rows are normalised: Z and X come out with length 2, while Y,
// the plain product of the two, has length 4.
TEST_F(TransformOrientTest, NormalisesWithTheImagesUnitValue) {
  PlantFloat(kImageOne, 2.0f);  // the factor is the image's constant over the length
  PlantTransform(kTransform, MakeTransform(5, kIdentityRows, {0, 0, 0}, {1, 1, 1, 1}));
  Orient({0, 0, 4}, {0, 3, 0}, 2);
  // Z = 2 x (0, 0, 1); X = n(S x P) = 2 x ((0, 2, 0) x (0, 0, 2)) / 4 = (2, 0, 0);
  // Y = P x X = (0, 4, 0).
  EXPECT_EQ(ReadRows(), (Rows{2, 0, 0, 0, 4, 0, 0, 0, 2}));
}

TEST_F(TransformOrientTest, NormalisingFusesTheSumOfSquares) {
  PlantTransform(kTransform, MakeTransform(5, kIdentityRows, {0, 0, 0}, {1, 1, 1, 1}));
  // A = (1, 0, z): the length's square is z x z + 1 rounded once; rounding z x z first (a
  // separate multiply and add) makes both components one unit lower in the last place.
  Orient({1.0f, 0.0f, 0x1.19a1aap+0f}, {0, 1, 0}, 2);
  const TransformValue v = ReadTransform(kTransform);
  // The hexadecimal literals name exact floats, so a difference in the last place is caught. The
  // values are about 0.673 and 0.740, which are 1 and 1.100 divided by the length 1.487.
  EXPECT_EQ(v.m[8], 0x1.58632cp-1f);  // Z = n(A)
  EXPECT_EQ(v.m[9], 0.0f);
  EXPECT_EQ(v.m[10], 0x1.7ade56p-1f);
}

// ---- The drain

constexpr uint32_t kCount = 0x82B3C744;
// The entries start four bytes after the 16-bit count. Twenty of them take 720 bytes, and the
// drain must not read a request beyond that.
constexpr uint32_t kEntries = 0x82B3C748;
constexpr uint32_t kEntrySize = 36;

constexpr uint32_t kNode = 0x82A30000;  // the node a request moves
constexpr uint32_t kNodeObject = 0x82A30100;
constexpr uint32_t kNodeGlobal = 0x82A30200;
constexpr uint32_t kParent = 0x82A30300;
constexpr uint32_t kChildA = 0x82A30400;
constexpr uint32_t kChildB = 0x82A30500;
constexpr uint32_t kMotionCell = 0x82A30600;
constexpr uint32_t kMotion = 0x82A30700;

constexpr uint32_t kOther = 0x82A31000;  // the object whose model point anchors a request
constexpr uint32_t kOtherObject = 0x82A31100;
constexpr uint32_t kModel = 0x82A31200;
constexpr uint32_t kPoints = 0x82A32000;
constexpr uint32_t kPointNode = 0x82A33000;
constexpr uint32_t kPointGlobal = 0x82A33100;

constexpr uint32_t kSource = 0x82A34000;  // the node a snap copies
constexpr uint32_t kSourceGlobal = 0x82A34100;
constexpr uint32_t kSecondSource = 0x82A35000;
constexpr uint32_t kSecondSourceGlobal = 0x82A35100;

// Each test plants transforms, queues requests, sets the count and runs the drain. The scene and
// motion doubles just log their calls in trace_, so a planted global transform stays as it is
// through a "compute" call, and changes to kNodeGlobal come from the drain itself. The order of
// the log is part of what is checked.
class PlacementDrainTest : public TransformTest {
 protected:
  void SetUp() override {
    TransformTest::SetUp();
    PlantNode(kNode, kNodeObject, kNodeGlobal);
    // The children form a list: the node names the first, and each child names the next through
    // its own +20.
    PlantU32(kNode + 8, kChildA);
    PlantU32(kChildA + 20, kChildB);
    PlantU32(kNode + 28, kParent);
    PlantU32(kNodeObject + 8, kMotionCell);
    // The motion record is reached through a cell, so a test can take the motion away by clearing
    // the cell's word and leave the object's link in place.
    PlantU32(kMotionCell, kMotion);
    PlantTransform(kNodeGlobal, MakeTransform(1, kIdentityRows, {0, 0, 0}, {1, 1, 1, 1}));

    // The other object's own global transform is 0, since an attach works from the transform of
    // the point's node.
    PlantNode(kOther, kOtherObject, 0);
    PlantU32(kOtherObject, kModel);
    PlantU32(kModel + 0x94, kPoints);
    PlantU32(kModel + 0x98, 3);  // points 0 to 2
    // Of the points 0 to 2, just the last is given a node here. The case of a point without a node
    // relies on point 1 being left alone.
    PlantU32(kPoints + 2 * 140, kPointNode);
    PlantNode(kPointNode, 0, kPointGlobal);

    PlantNode(kSource, 0, kSourceGlobal);
    PlantNode(kSecondSource, 0, kSecondSourceGlobal);

    // Builds a logging double for an entry that takes one node. The inner lambda copies the label
    // pointer, which stays valid after SetUp returns because the labels are string literals.
    const auto record = [this](const char* what) {
      return [this, what](scene::NodePtr node) { Note(what, node.address()); };
    };
    RegisterDouble(scene::kComputeNodeGlobalTransform, record("compute"));
    RegisterDouble(scene::kDeriveLocalTransform, record("derive"));
    RegisterDouble(scene::kInvalidateSubtreeStamps, record("invalidate"));
    RegisterDouble(scene::kUpdateSubtreeTransforms, record("update"));
    RegisterDouble(camera::kSyncMotionToTransform, [this](uint32_t motion, uint32_t transform) {
      Note("follow", motion, transform);
    });
    RegisterDouble(camera::kMotionPlaceAt,
                   [this](uint32_t motion, uint32_t node, uint32_t position) {
                     Note("place", motion, node);
                     // The position arrives as an address, so its value is copied during the call
                     // and not looked up there afterwards.
                     placed_ = ReadVector(position);
                   });
  }

  void PlantNode(uint32_t node, uint32_t object, uint32_t global) {
    PlantU32(node + 4, object);
    PlantU32(node + 36, global);
  }
  // Note and Line must format alike, or expected and recorded lines would not match. Calls with
  // one argument end in eight zeros from the default b.
  void Note(const char* what, uint32_t a, uint32_t b = 0) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %08X %08X", what, a, b);
    trace_.emplace_back(line);
  }
  static std::string Line(const char* what, uint32_t a, uint32_t b = 0) {
    char line[64];
    std::snprintf(line, sizeof line, "%s %08X %08X", what, a, b);
    return line;
  }
  // The settle of kNode: local from the parent, both children marked, the subtree recomputed.
  static std::vector<std::string> Settle() {
    // The local transform is derived before the subtree is updated, because the update works down
    // from it. The derive line applies to a node with a parent, so the test without one writes out
    // its own list.
    return {Line("derive", kNode), Line("invalidate", kChildA), Line("invalidate", kChildB),
            Line("update", kNode)};
  }

  uint32_t Entry(uint32_t i) const { return kEntries + kEntrySize * i; }
  // The queue helpers fill the fields of one entry and do not touch the count, which each test
  // plants itself. An entry without a matching count is not applied.
  void QueueAttach(uint32_t i, uint32_t node, uint32_t other, uint8_t point,
                   std::array<float, 3> offset) {
    PlantU32(Entry(i), node);
    PlantU32(Entry(i) + 4, other);
    PlantU8(Entry(i) + 8, point);
    PlantVector(Entry(i) + 12, offset);
    PlantU8(Entry(i) + 32, 0);
  }
  // The directions are stored as given. The world byte decides in the drain whether they are first
  // turned by the node's own axes.
  void QueueAim(uint32_t i, std::array<float, 3> a, std::array<float, 3> b, uint16_t mode,
                uint8_t world) {
    PlantU32(Entry(i), kNode);
    PlantVector(Entry(i) + 4, a);
    PlantVector(Entry(i) + 16, b);
    PlantU16(Entry(i) + 28, mode);
    PlantU8(Entry(i) + 30, world);
    PlantU8(Entry(i) + 32, 1);
  }
  void QueueSnap(uint32_t i, uint32_t source) {
    PlantU32(Entry(i), kNode);
    PlantU32(Entry(i) + 4, source);
    PlantU8(Entry(i) + 8, 255);
    PlantU8(Entry(i) + 32, 2);
  }

  std::vector<std::string> trace_;
  std::array<float, 3> placed_{};
};

TEST_F(PlacementDrainTest, AnEmptyQueueOnlyStoresZero) {
  PlantU16(kCount, 0);
  builtins::kDrainNodePlacementQueue();
  EXPECT_EQ(ReadU16(kCount), 0);
  EXPECT_TRUE(trace_.empty());
}

// The node takes the point's rows and kind, and its position is the point's plus the turned
// offset: (10, 20, 30) + (0, 1, 0) = (10, 21, 30).
TEST_F(PlacementDrainTest, AttachPlacesTheNodeAtThePointOffsetInThePointsAxes) {
  PlantTransform(kPointGlobal, MakeTransform(5, kTurnZRows, {10, 20, 30}, {1, 1, 1, 1}));
  QueueAttach(0, kNode, kOther, 2, {1, 0, 0});
  PlantU16(kCount, 1);
  builtins::kDrainNodePlacementQueue();

  // The offset (1, 0, 0) turned by the point's axes is (0, 1, 0).
  EXPECT_EQ(placed_, (std::array<float, 3>{10, 21, 30}));
  EXPECT_EQ(ReadTransform(kNodeGlobal).kind, 5u);
  const TransformValue moved = ReadTransform(kNodeGlobal);
  const TransformValue expected = MakeTransform(5, kTurnZRows, {10, 21, 30}, {1, 1, 1, 1});
  EXPECT_EQ(moved.m, expected.m);
  // The point's node is computed before its transform is read, and the parent before the local
  // transform is derived from it. For an attach the motion record is placed and then follows the
  // new transform, both before the settle.
  std::vector<std::string> calls = {Line("compute", kPointNode), Line("compute", kParent),
                                    Line("place", kMotion, kNode),
                                    Line("follow", kMotion, kNodeGlobal)};
  for (const std::string& s : Settle())
    calls.push_back(s);
  EXPECT_EQ(trace_, calls);
  EXPECT_EQ(ReadU16(kCount), 0);
}

// Kind 1 at the point becomes kind 2 at the node, because the offset adds a position while the
// rows stay those of the identity.
TEST_F(PlacementDrainTest, AttachToAnIdentityPointGivesATranslationOnlyTransform) {
  PlantTransform(kPointGlobal, MakeTransform(1, kIdentityRows, {0, 0, 0}, {1, 1, 1, 1}));
  // The matrix starts at +4, so +64 is m[15]. Planting 0 here means that the 1.0 expected below
  // cannot have been copied from the point.
  PlantFloat(kPointGlobal + 64, 0.0f);  // the row's fourth element is written as the image's 1.0
  QueueAttach(0, kNode, kOther, 2, {4, 5, 6});
  PlantU16(kCount, 1);
  builtins::kDrainNodePlacementQueue();
  const TransformValue moved = ReadTransform(kNodeGlobal);
  EXPECT_EQ(moved.kind, 2u);
  EXPECT_EQ(moved.m[12], 4.0f);
  EXPECT_EQ(moved.m[13], 5.0f);
  EXPECT_EQ(moved.m[14], 6.0f);
  EXPECT_EQ(moved.m[15], 1.0f);
}

// Three ways to have no usable point: no array, index 3 with a count of 3, and a point whose node
// word is empty. The request is dropped before any call, even the one for the parent, but the
// count still goes to 0.
TEST_F(PlacementDrainTest, AttachWithoutAPointChangesNothing) {
  struct Case {
    const char* name;
    uint32_t point_array;
    uint8_t point;
  };
  const Case cases[] = {{"no point array", 0, 2},
                        {"index at the point count", kPoints, 3},
                        {"point without node", kPoints, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace_.clear();
    PlantTransform(kNodeGlobal, MakeTransform(1, kIdentityRows, {0, 0, 0}, {1, 1, 1, 1}));
    // The whole record is kept as bytes, so a change of kind or scale would be noticed as well as
    // one in the matrix.
    const std::vector<uint8_t> before = RecordBytes(kNodeGlobal);
    PlantU32(kModel + 0x94, c.point_array);
    QueueAttach(0, kNode, kOther, c.point, {1, 2, 3});
    PlantU16(kCount, 1);
    builtins::kDrainNodePlacementQueue();
    EXPECT_EQ(RecordBytes(kNodeGlobal), before);
    EXPECT_TRUE(trace_.empty());
    EXPECT_EQ(ReadU16(kCount), 0);
  }
}

// In the node's own axes A = (1, 0, 0) is the world's (0, 1, 0), and B lies along Z and stays.
// Mode 4 then gives X = (0, 1, 0), Y = B x A = (-1, 0, 0) and Z = (0, 0, 1), the rows it started
// with. Taken as world directions, the same A and B give the identity. Converting after the rows
// had changed would spoil the first result.
TEST_F(PlacementDrainTest, AimReadsOwnAxisDirectionsBeforeTurningAndNotifiesAfterTheSettle) {
  struct Case {
    const char* name;
    uint8_t world;
    Rows expected;
  };
  // The node starts turned 90 degrees about Z: its own (1, 0, 0) is the world's (0, 1, 0).
  const Case cases[] = {{"own axes", 0, {0, 1, 0, -1, 0, 0, 0, 0, 1}},
                        {"world directions", 1, kIdentityRows}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    trace_.clear();
    PlantTransform(kNodeGlobal, MakeTransform(5, kTurnZRows, {1, 2, 3}, {1, 1, 1, 1}));
    QueueAim(0, {1, 0, 0}, {0, 0, 1}, 4, c.world);
    PlantU16(kCount, 1);
    builtins::kDrainNodePlacementQueue();
    const TransformValue v = ReadTransform(kNodeGlobal);
    Rows rows{};
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k < 3; ++k)
        rows[3 * r + k] = v.m[4 * r + k] + 0.0f;
    EXPECT_EQ(rows, c.expected);
    // An aim needs the node's own current transform, so the node is computed here and not the
    // parent. The motion record follows last, after the settle, unlike in an attach or a snap.
    std::vector<std::string> calls = {Line("compute", kNode)};
    for (const std::string& s : Settle())
      calls.push_back(s);
    calls.push_back(Line("follow", kMotion, kNodeGlobal));
    EXPECT_EQ(trace_, calls);
  }
}

// The source has its own kind, uneven row lengths and a position, and the records are compared
// byte by byte, so a copy of the matrix alone would not pass.
TEST_F(PlacementDrainTest, SnapCopiesTheSourceTransformWhole) {
  PlantTransform(kSourceGlobal,
                 MakeTransform(7, {0, 2, 0, -1, 0, 0, 0, 0, 0.5f}, {0, 3, 0}, {2, 1, 0.5f, 1}));
  QueueSnap(0, kSource);
  PlantU16(kCount, 1);
  builtins::kDrainNodePlacementQueue();
  EXPECT_EQ(RecordBytes(kNodeGlobal), RecordBytes(kSourceGlobal));
  std::vector<std::string> calls = {Line("compute", kSource), Line("compute", kParent),
                                    Line("follow", kMotion, kNodeGlobal)};
  for (const std::string& s : Settle())
    calls.push_back(s);
  EXPECT_EQ(trace_, calls);
}

// Without a parent neither its compute call nor the derive call is made, and without a motion
// record there is nothing to follow. Marking the children and updating the subtree do not depend
// on either.
TEST_F(PlacementDrainTest, WithoutParentOrMotionTheNodeIsOnlyMarkedAndUpdated) {
  PlantU32(kNode + 28, 0);
  PlantU32(kMotionCell, 0);
  PlantTransform(kSourceGlobal, MakeTransform(2, kIdentityRows, {5, 5, 5}, {1, 1, 1, 1}));
  QueueSnap(0, kSource);
  PlantU16(kCount, 1);
  builtins::kDrainNodePlacementQueue();
  EXPECT_EQ(trace_, (std::vector<std::string>{Line("compute", kSource), Line("invalidate", kChildA),
                                              Line("invalidate", kChildB), Line("update", kNode)}));
}

// Children whose sibling links loop (B's next is A again): the marking ends, each child marked a
// bounded number of times, and the settle goes on to the update.
TEST_F(PlacementDrainTest, ASiblingLoopAmongTheChildrenEndsTheMarking) {
  // The list now runs A, B, A and so on with no end marker, so the walk needs a limit of its own
  // to stop.
  PlantU32(kChildB + 20, kChildA);
  PlantTransform(kSourceGlobal, MakeTransform(2, kIdentityRows, {5, 5, 5}, {1, 1, 1, 1}));
  QueueSnap(0, kSource);
  PlantU16(kCount, 1);
  builtins::kDrainNodePlacementQueue();
  ASSERT_FALSE(trace_.empty());
  EXPECT_EQ(trace_.back(), Line("update", kNode));
  size_t marked = 0;
  for (const std::string& line : trace_)
    if (line == Line("invalidate", kChildA) || line == Line("invalidate", kChildB)) ++marked;
  // The bounds are for both children together: at least two marks in all and at most six. The
  // exact limit of the walk is left open.
  EXPECT_GE(marked, 2u);
  EXPECT_LE(marked, 6u);
}

// Both snaps write the same node, so the result shows their order. Entry 2 has a valid source and
// is skipped for its kind alone, and neither skipped entry keeps the drain from reaching entry 3.
TEST_F(PlacementDrainTest, AppliesEveryEntryInOrderAndSkipsUnknownKindsAndMissingSources) {
  PlantTransform(kSourceGlobal, MakeTransform(2, kIdentityRows, {1, 0, 0}, {1, 1, 1, 1}));
  PlantTransform(kSecondSourceGlobal, MakeTransform(2, kIdentityRows, {2, 0, 0}, {1, 1, 1, 1}));
  QueueSnap(0, kSource);
  QueueSnap(1, 0);  // no source: dropped, still counted
  QueueSnap(2, kSource);
  PlantU8(Entry(2) + 32, 3);  // an unknown kind: skipped
  QueueSnap(3, kSecondSource);
  PlantU16(kCount, 4);
  builtins::kDrainNodePlacementQueue();
  EXPECT_EQ(RecordBytes(kNodeGlobal), RecordBytes(kSecondSourceGlobal));  // the later one wins
  int computes = 0;
  // Searching backwards from position 0 can match just the start of the line, so the comparison is
  // true for lines that begin with "compute" and adds 1 for each.
  for (const std::string& line : trace_)
    computes += line.rfind("compute", 0) == 0;
  EXPECT_EQ(computes, 4);  // two snaps, each the source and the parent
  EXPECT_EQ(ReadU16(kCount), 0);
}

// Entry 20 would start 720 bytes after the first and carries a different source. Had the drain
// followed the count of 500 that far, the node would hold the second transform.
TEST_F(PlacementDrainTest, ACountBeyondTheQueueAppliesOnlyItsTwentyEntries) {
  PlantTransform(kSourceGlobal, MakeTransform(2, kIdentityRows, {1, 0, 0}, {1, 1, 1, 1}));
  PlantTransform(kSecondSourceGlobal, MakeTransform(2, kIdentityRows, {2, 0, 0}, {1, 1, 1, 1}));
  for (uint32_t i = 0; i < 20; ++i)
    QueueSnap(i, kSource);
  QueueSnap(20, kSecondSource);  // the bytes past the queue: never a request
  PlantU16(kCount, 500);
  builtins::kDrainNodePlacementQueue();
  EXPECT_EQ(RecordBytes(kNodeGlobal), RecordBytes(kSourceGlobal));
  EXPECT_EQ(ReadU16(kCount), 0);
  // A snap logs seven lines: compute for the source and the parent, follow, derive, two
  // invalidates and update. Twenty entries make 140.
  EXPECT_EQ(trace_.size(), 20u * 7u);
}

}  // namespace
