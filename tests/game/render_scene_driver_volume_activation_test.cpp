// Volume activation requests, their application over the active-volume list, the list itself,
// the reset, and the seam links and link records the level data builds.
#include "render_scene_driver_volume_fixture.h"

namespace tavo::render::scene_driver::test {
namespace {

// Checks how a volume is switched on and off in two steps. A request stores the wanted state in
// the volume and, for an activation, puts the node on the active list; applying it later moves the
// value into the state, takes a deactivated node off the list and returns the next node. The list
// is doubly linked through the volumes, with its head and tail at fixed addresses, so tests
// compare both ends and the links. The last test covers the small link records, whose blocks come
// from the fixture's allocator double.
class ActivationTest : public VolumeTest {
 protected:
  void SetUp() override {
    VolumeTest::SetUp();
    root_ = PlantNode(0, 1, 0);
    for (auto& node : nodes_)
      node = PlantVolumeNode(root_, {0, 0, 0}, {1, 1, 1});
  }
  uint8_t State(uint32_t node) const { return ReadU8(VolumeOf(node) + kState); }
  // Read as signed, so the planted 0xFF shows as -1, which means that no request is pending.
  int8_t Requested(uint32_t node) const {
    return static_cast<int8_t>(ReadU8(VolumeOf(node) + kRequested));
  }
  bool Listed(uint32_t node) const { return ReadU8(VolumeOf(node) + kInList) != 0; }
  // The list from its head, through the volumes' next words.
  std::vector<uint32_t> Walk() const {
    std::vector<uint32_t> nodes;
    // The limit of 16 ends the walk if a broken list loops; the comparison then fails instead of
    // hanging.
    for (uint32_t n = ReadU32(kListHead); n != 0 && nodes.size() < 16;
         n = ReadU32(VolumeOf(n) + kActiveNext))
      nodes.push_back(n);
    return nodes;
  }
  uint32_t Request(uint32_t node, int8_t s) { return kRequestVolumeState(SceneNodePtr(node), s); }
  uint32_t root_ = 0;
  uint32_t nodes_[3] = {};
};

TEST_F(ActivationTest, ActivationRequestListsAndApplyActivates) {
  const uint32_t n = nodes_[0];
  EXPECT_EQ(Request(n, 1), 1u);
  EXPECT_EQ(Requested(n), 1);
  EXPECT_TRUE(Listed(n));
  EXPECT_EQ(kIsVolumeActivating(SceneNodePtr(n)), 1u);
  EXPECT_EQ(kApplyVolumeRequest(SceneNodePtr(n)).address(), 0u);
  EXPECT_EQ(State(n), 1);
  EXPECT_TRUE(Listed(n));
  // Applying consumes the request, so a second apply finds nothing to do.
  EXPECT_EQ(Requested(n), -1);
  EXPECT_EQ(GetActiveVolumeCount(), 1u);
}

TEST_F(ActivationTest, DeactivationOfUnlistedVolumeOnlyRecords) {
  const uint32_t n = nodes_[0];
  EXPECT_EQ(Request(n, 0), 1u);
  EXPECT_EQ(Requested(n), 0);
  EXPECT_FALSE(Listed(n));
  // A volume that is not on the list is left alone: the request stays pending and the state keeps
  // its initial 0xFF.
  EXPECT_EQ(kApplyVolumeRequest(SceneNodePtr(n)).address(), 0u);
  EXPECT_EQ(Requested(n), 0);
  EXPECT_EQ(State(n), 0xFF);
}

struct RequestCase {
  int8_t pending;
  int8_t request;
  // What the request returns: 0 when it repeats the pending value, otherwise 1, even if the
  // pending value is not replaced.
  uint32_t result;
  int8_t after;
  bool listed;
};

class RequestTableTest : public ActivationTest,
                         public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestTableTest, PendingRequestRules) {
  const RequestCase& c = GetParam();
  const uint32_t n = nodes_[0];
  // The pending value is planted directly, without listing the node, so a listed node afterwards
  // was listed by this request alone.
  PlantU8(VolumeOf(n) + kRequested, static_cast<uint8_t>(c.pending));
  EXPECT_EQ(Request(n, c.request), c.result);
  EXPECT_EQ(Requested(n), c.after);
  EXPECT_EQ(Listed(n), c.listed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RequestTableTest,
    ::testing::Values(RequestCase{1, 0, 1, 1, false},     // a pending activation stays
                      RequestCase{0, 1, 1, 1, true},      // activation replaces deactivation
                      RequestCase{1, 1, 0, 1, false},     // the pending value again
                      RequestCase{-1, -1, 0, -1, false},  // no request
                      RequestCase{5, 1, 1, 5, true},      // another pending value stays; listed
                      RequestCase{-1, 7, 1, 7, false}));  // stored, never applied

TEST_F(ActivationTest, NullVolumeRefused) {
  // The node has the volume type but a null payload, so there is nowhere to store a request.
  const uint32_t bare = PlantNode(root_, 4, 0);
  EXPECT_EQ(Request(bare, 1), 0u);
}

TEST_F(ActivationTest, ApplyingDeactivationUnlistsAndReturnsNext) {
  for (const uint32_t n : nodes_)
    Request(n, 1);
  // Applying returns the successor, so the loop header does all the work. Activated nodes stay
  // listed, and the walk below finds the three in request order.
  for (SceneNodePtr n = kGetFirstActiveVolume(); n.address() != 0; n = kApplyVolumeRequest(n)) {
  }
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{nodes_[0], nodes_[1], nodes_[2]}));
  Request(nodes_[1], 0);
  EXPECT_EQ(kIsVolumeDeactivating(SceneNodePtr(nodes_[1])), 1u);
  // The successor is returned although the node leaves the list in the same call, so a loop like
  // the one above can go on after a removal.
  EXPECT_EQ(kApplyVolumeRequest(SceneNodePtr(nodes_[1])).address(), nodes_[2]);
  EXPECT_EQ(State(nodes_[1]), 0);
  EXPECT_FALSE(Listed(nodes_[1]));
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{nodes_[0], nodes_[2]}));
  EXPECT_EQ(ReadU32(VolumeOf(nodes_[2]) + kActivePrev), nodes_[0]);
  EXPECT_EQ(GetActiveVolumeCount(), 2u);
}

TEST_F(ActivationTest, ApplyWithoutRequestKeepsStateAndReturnsNext) {
  Request(nodes_[0], 1);
  Request(nodes_[1], 1);
  kApplyVolumeRequest(SceneNodePtr(nodes_[0]));
  // The first call used up the request; this one changes nothing but still returns the successor.
  EXPECT_EQ(kApplyVolumeRequest(SceneNodePtr(nodes_[0])).address(), nodes_[1]);
  EXPECT_EQ(State(nodes_[0]), 1);
}

TEST_F(ActivationTest, ListTwiceAndUnlistEdges) {
  ListActiveVolume(SceneNodePtr(nodes_[0]));
  // Listing a listed node again must not link it twice, or the count would be 2 and the chain
  // would loop.
  ListActiveVolume(SceneNodePtr(nodes_[0]));
  EXPECT_EQ(GetActiveVolumeCount(), 1u);
  ListActiveVolume(SceneNodePtr(nodes_[1]));
  EXPECT_EQ(kGetNextActiveVolume(SceneNodePtr(nodes_[1])).address(), 0u);
  UnlistActiveVolume(SceneNodePtr(nodes_[2]));  // not listed: nothing
  EXPECT_EQ(GetActiveVolumeCount(), 2u);
  UnlistActiveVolume(SceneNodePtr(nodes_[0]));  // the head
  EXPECT_EQ(ReadU32(kListHead), nodes_[1]);
  EXPECT_EQ(ReadU32(VolumeOf(nodes_[1]) + kActivePrev), 0u);
  ListActiveVolume(SceneNodePtr(nodes_[2]));
  UnlistActiveVolume(SceneNodePtr(nodes_[2]));  // the tail of two
  EXPECT_EQ(ReadU32(kListTail), nodes_[1]);
  EXPECT_EQ(ReadU32(VolumeOf(nodes_[1]) + kActiveNext), 0u);
  UnlistActiveVolume(SceneNodePtr(nodes_[1]));  // the only one
  EXPECT_EQ(ReadU32(kListHead), 0u);
  EXPECT_EQ(ReadU32(kListTail), 0u);
  EXPECT_EQ(GetActiveVolumeCount(), 0u);
}

TEST_F(ActivationTest, ResetClearsChildrenAndList) {
  for (const uint32_t n : nodes_)
    Request(n, 1);
  // The first volume enters the reset with state 1 and no request, the other two with a request
  // not yet applied, so both situations are covered.
  kApplyVolumeRequest(SceneNodePtr(nodes_[0]));
  kResetVolumeStates(SceneNodePtr(root_));
  for (const uint32_t n : nodes_) {
    EXPECT_EQ(State(n), 0xFF);
    EXPECT_FALSE(Listed(n));
    EXPECT_EQ(ReadU32(VolumeOf(n) + kActivePrev), 0u);
    EXPECT_EQ(ReadU32(VolumeOf(n) + kActiveNext), 0u);
  }
  EXPECT_EQ(Requested(nodes_[1]), 1);  // requests are kept
  EXPECT_EQ(ReadU32(kListHead), 0u);
  EXPECT_EQ(ReadU32(kListTail), 0u);
}

TEST_F(ActivationTest, LevelFlagAndStateSetters) {
  kSetSurfaceLevelFlag();
  EXPECT_EQ(ReadU32(kSurfaceFlag), 1u);
  // These setters write the state byte directly, with no request made first.
  SetVolumeStateActive(SceneNodePtr(nodes_[0]));
  EXPECT_EQ(State(nodes_[0]), 1);
  SetVolumeStateInactive(SceneNodePtr(nodes_[0]));
  EXPECT_EQ(State(nodes_[0]), 0);
  kClearActiveVolumeList();
  EXPECT_EQ(kGetFirstActiveVolume().address(), 0u);
}

// ---- Seam links and link records ---------------------------------------------------------------

using LinkRecordTest = VolumeTest;

TEST_F(LinkRecordTest, ConstructorsAndSetters) {
  const auto link = CreateSeamLink();
  const uint32_t cell = CreateLinkCellB().address();
  const uint32_t pair = CreatePairLinkA();
  // The allocator double records the size and channel of the blocks it hands out: 12 bytes for a
  // seam link or pair link, 8 for a cell.
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{12, 0}, {8, 0}, {12, 0}}));
  // The id is stored in 16 bits and the kind in 8, so 0x12345 keeps 0x2345 and 0x102 keeps 2. The
  // target is a full word.
  SetSeamLinkId(link, 0x12345);
  SetSeamLinkKind(link, 0x102);
  SetSeamLinkTarget(link, 0x82600000);
  EXPECT_EQ(ReadU16(link.address()), 0x2345);
  EXPECT_EQ(ReadU8(link.address() + 2), 2);
  EXPECT_EQ(ReadU32(link.address() + 4), 0x82600000u);
  EXPECT_EQ(ReadU32(link.address() + 8), 0u);
  SetLinkCellItemC(vdk::GuestPtr<ListCell>(cell), 7);
  EXPECT_EQ(ReadU32(cell), 7u);
  EXPECT_EQ(ReadU32(cell + 4), 0u);
  SetPairLinkFirstB(pair, 1);
  SetPairLinkSecondA(pair, 2);
  EXPECT_EQ(ReadU32(pair), 1u);
  EXPECT_EQ(ReadU32(pair + 4), 2u);
  EXPECT_EQ(ReadU32(pair + 8), 0u);
}

}  // namespace
}  // namespace tavo::render::scene_driver::test
