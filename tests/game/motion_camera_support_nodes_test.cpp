// Support nodes: attaching, detaching, releasing and the lock, the child append, and the
// per-frame carrier tracking against the recorded support contact.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "motion/camera/camera_api.h"
#include "motion/camera/support/support_api.h"
#include "motion_camera_support_fixture.h"

namespace tavo::test {
namespace {

namespace camera = motion::camera;

// A bit of the record's behaviour word. While it is set, attach and detach requests are refused; a
// release clears it first.
constexpr uint32_t kLocked = 0x40000000;

using SupportNodesTest = SupportTest;

TEST_F(SupportNodesTest, AttachingRecordsTheSupportAndMovesTheNodeUnderIt) {
  const uint32_t old_parent = Node(1), node = Node(2), sibling = Node(3), support = Node(4);
  Link(old_parent, node);
  Link(old_parent, sibling);
  // The node has to leave its old parent's list as well as join the new one, so the checks below
  // cover both lists, the child count at +16 and the parent link at +28.
  camera::kAttachObjectToSupport(kRecord, node, support);
  EXPECT_EQ(ReadU32(kRecord + 636), support);
  EXPECT_EQ(Children(support), std::vector<uint32_t>{node});
  EXPECT_EQ(ReadU32(node + 28), support);
  EXPECT_EQ(Children(old_parent), std::vector<uint32_t>{sibling});
  EXPECT_EQ(ReadU32(old_parent + 16), 1u);
  // The sibling is now the first child, so its previous link at +24 must be cleared. Children()
  // follows only the next links and would not notice a stale one.
  EXPECT_EQ(ReadU32(sibling + 24), 0u);
}

TEST_F(SupportNodesTest, AttachingANodeWithoutParentOnlyLinksIt) {
  // The same entry as kAttachObjectToSupport. The node's parent link is 0 here, so there is no old
  // list to take it out of.
  camera::kUnlinkMotionNode(kRecord, Node(2), Node(4));
  EXPECT_EQ(Children(Node(4)), std::vector<uint32_t>{Node(2)});
  EXPECT_EQ(ReadU32(Node(4) + 16), 1u);
}

TEST_F(SupportNodesTest, AppendingTheOnlyChildAgainKeepsOneChild) {
  Link(Node(1), Node(2));
  // The node must be unlinked before it is appended. Otherwise it would be linked behind itself as
  // the last child, its next link would point to itself and the count would rise to 2. Children()
  // stops at 32 entries, so such a loop fails the comparison instead of hanging.
  camera::kAppendChildNode(Node(1), Node(2));
  EXPECT_EQ(Children(Node(1)), std::vector<uint32_t>{Node(2)});
  EXPECT_EQ(ReadU32(Node(1) + 16), 1u);
}

TEST_F(SupportNodesTest, AttachingToOwnDescendantLeavesTheTreeAsItWas) {
  Link(Node(1), Node(2));
  Link(Node(2), Node(3));  // the support hangs below the object's own node
  // Carrying this out would make nodes 2 and 3 each other's parent and cut both off from node 1.
  // All three child lists are checked to show that nothing moved.
  camera::kAttachObjectToSupport(kRecord, Node(2), Node(3));
  EXPECT_EQ(Children(Node(1)), std::vector<uint32_t>{Node(2)});
  EXPECT_EQ(Children(Node(2)), std::vector<uint32_t>{Node(3)});
  EXPECT_TRUE(Children(Node(3)).empty());
}

TEST_F(SupportNodesTest, LockedObjectsAreNeitherAttachedNorDetached) {
  SetBehaviour(kLocked);
  // Node 5 tells the two refusals apart: an attachment would have stored node 4 here, and a
  // detachment 0.
  PlantU32(kRecord + 636, Node(5));
  camera::kAttachObjectToSupport(kRecord, Node(2), Node(4));
  camera::kDetachObjectFromSupport(kRecord, Node(2));
  EXPECT_EQ(ReadU32(kRecord + 636), Node(5));
  EXPECT_TRUE(Children(Node(4)).empty());
  EXPECT_TRUE(to_root_.empty());
}

TEST_F(SupportNodesTest, DetachingClearsTheSupportAndMovesTheNodeToTheRoot) {
  PlantU32(kRecord + 636, Node(5));
  camera::kDetachFromCarrier(kRecord, Node(2));
  EXPECT_EQ(ReadU32(kRecord + 636), 0u);
  // The move to the root is a double that only records its argument. This shows that the move was
  // requested, not that any links changed.
  EXPECT_EQ(to_root_, std::vector<uint32_t>{Node(2)});
}

TEST_F(SupportNodesTest, ReleasingALockedObjectUnlocksAndDetachesIt) {
  // The extra bit 0x8 must survive, which shows that the release clears the lock bit alone and not
  // the whole word.
  SetBehaviour(kLocked | 0x8);
  camera::kReleaseObjectFromSupport(kRecord, Node(2));
  EXPECT_EQ(Behaviour(), 0x8u);
  EXPECT_EQ(to_root_, std::vector<uint32_t>{Node(2)});
  camera::kDetachMotionFromNode(kRecord, Node(3));  // the name script callers use
  EXPECT_EQ(to_root_, (std::vector<uint32_t>{Node(2), Node(3)}));
}

TEST_F(SupportNodesTest, AttachAndLockAttachesThenKeepsTheAttachment) {
  // The order inside this call matters: attach, then lock. With the lock set first, its own
  // attachment would be refused.
  camera::kAttachAndLockSupport(kRecord, Node(2), Node(4));
  EXPECT_EQ(Behaviour(), kLocked);
  EXPECT_EQ(ReadU32(kRecord + 636), Node(4));
  // Despite its name this is the attach-and-lock entry again. Both calls ask for node 6, and the
  // support must remain node 4.
  camera::kDetachMotionRecord(kRecord, Node(2), Node(6));  // locked now: refused
  camera::kAttachNodeToFollowedNode(kRecord, Node(2), Node(6));
  EXPECT_EQ(ReadU32(kRecord + 636), Node(4));
  EXPECT_EQ(Children(Node(4)), std::vector<uint32_t>{Node(2)});
}

TEST_F(SupportNodesTest, SmallerRecordsLinkTheNodeButWriteNoSupportField) {
  for (uint32_t variant : {kBasic, kExtended}) {
    SetState(variant);
    // A marker for memory behind the smaller variants. An attachment would replace it with node 4
    // and a detachment with 0, so the check after both calls catches a write from the detachment,
    // and one from the attachment that is left standing.
    PlantU32(kRecord + 636, 0xABCD1234u);  // past the record
    camera::kAttachObjectToSupport(kRecord, Node(2), Node(4));
    camera::kDetachObjectFromSupport(kRecord, Node(2));
    EXPECT_EQ(ReadU32(kRecord + 636), 0xABCD1234u);
  }
}

// The carrier tracking. Node 8 is a carrier object (kind one), node 9 a node below it; node 10 a
// second carrier with node 11 below it; node 2 the object's own node.
class CarrierTest : public SupportTest {
 protected:
  void SetUp() override {
    SupportTest::SetUp();
    // The contacts below use a normal z of 1, which passes this limit, or 0, which fails it.
    PlantFloat(kRecord + 24, 0.7f);  // floor limit
    PlantU32(Node(8), 2);
    PlantU32(Node(10), 2);
    Link(Node(8), Node(9));
    Link(Node(10), Node(11));
    PlantU32(Node(14), 2);  // a game object that cannot carry
    // Being a carrier takes both things: type 2 in the node's first word and a yes from the
    // owner-kind test. Node 14 has only the first.
    kind_one_ = {Node(8), Node(10)};
  }
  // Plants what the tracking reads: the support bit in the summary word, the contact normal at +4
  // of the slot and the touched node at +36. The summary word is overwritten whole, so a case
  // without the bit must clear it after this call.
  void RecordContact(uint32_t node, float normal_z) {
    PlantU32(kSummary, 0x10000);
    PlantVector(kObjectSlot + 4, 0.0f, 0.0f, normal_z);
    PlantU32(kObjectSlot + 36, node);
  }
  // The result is 1 when the call changed the attachment, by attaching, detaching or both, and 0
  // when it left it alone.
  uint32_t Track() { return camera::kUpdateSupportNode(kRecord, Node(2)); }
};

TEST_F(CarrierTest, LandingOnACarrierAttachesAndLandingAgainChangesNothing) {
  RecordContact(Node(9), 1.0f);
  EXPECT_EQ(Track(), 1u);
  // The contact names node 9, but the object is attached to node 8: the tracking climbs from the
  // touched node to the game object above it.
  EXPECT_EQ(ReadU32(kRecord + 636), Node(8));
  EXPECT_EQ(Children(Node(8)), (std::vector<uint32_t>{Node(9), Node(2)}));
  // The same contact leads to node 8 again, which is already stored at +636, so there is no detour
  // through the root and the child list is not rebuilt.
  EXPECT_EQ(camera::kUpdateCarrierAttachment(kRecord, Node(2)), 0u);
  EXPECT_TRUE(to_root_.empty());
}

TEST_F(CarrierTest, SteppingFromOneCarrierOntoAnotherDetachesThenAttaches) {
  PlantU32(kRecord + 636, Node(8));
  RecordContact(Node(11), 1.0f);
  EXPECT_EQ(Track(), 1u);
  // The old carrier is left through the normal detachment, so the root request is recorded even
  // though the node ends up under node 10.
  EXPECT_EQ(to_root_, std::vector<uint32_t>{Node(2)});
  EXPECT_EQ(ReadU32(kRecord + 636), Node(10));
  EXPECT_EQ(ReadU32(Node(2) + 28), Node(10));
}

TEST_F(CarrierTest, AContactThatFailsTheFloorTestKeepsTheCarrier) {
  PlantU32(kRecord + 636, Node(8));
  // A rejected contact is not the same as no contact. Here the object stays on node 8, whereas a
  // missing support contact detaches it, as NoCarrierTest shows.
  RecordContact(Node(11), 0.0f);  // a wall under a floor-walking object
  EXPECT_EQ(Track(), 0u);
  EXPECT_EQ(ReadU32(kRecord + 636), Node(8));
  EXPECT_TRUE(to_root_.empty());
}

TEST_F(CarrierTest, TheClingBitsChooseTheContactTest) {
  SetBehaviour(0x40);  // wall cling: a wall contact carries
  RecordContact(Node(9), 0.0f);
  EXPECT_EQ(Track(), 1u);
  EXPECT_EQ(ReadU32(kRecord + 636), Node(8));
  SetBehaviour(0x10);  // ceiling cling: the contact's own normal z must face down
  RecordContact(Node(11), 1.0f);
  // Offset +12 is the z of the normal that starts at +4, so this turns the planted 1 into -1. The
  // contact then faces down, and the object moves from node 8 to node 10.
  PlantFloat(kObjectSlot + 12, -1.0f);
  EXPECT_EQ(Track(), 1u);
  EXPECT_EQ(ReadU32(kRecord + 636), Node(10));
}

struct NoCarrierCase {
  const char* name;
  bool support_bit;
  int contact_node;  // -1: none
};

class NoCarrierTest : public CarrierTest, public ::testing::WithParamInterface<NoCarrierCase> {};

TEST_P(NoCarrierTest, ARidingObjectIsDetachedAndAFreeOneStaysFree) {
  const NoCarrierCase& c = GetParam();
  auto prepare = [&] {
    RecordContact(c.contact_node < 0 ? 0 : Node(c.contact_node), 1.0f);
    // Must come after RecordContact, which sets the bit. The node stays in the slot, so the first
    // case also shows that a recorded node counts for nothing without the bit.
    if (!c.support_bit) PlantU32(kSummary, 0);
  };
  prepare();
  EXPECT_EQ(Track(), 0u);
  EXPECT_TRUE(to_root_.empty());
  // The second half repeats the case with a carrier stored. The same contact that gave 0 for a
  // free object now gives 1, because the detachment is a change.
  PlantU32(kRecord + 636, Node(8));
  prepare();
  EXPECT_EQ(Track(), 1u);
  EXPECT_EQ(ReadU32(kRecord + 636), 0u);
  EXPECT_EQ(to_root_, std::vector<uint32_t>{Node(2)});
}

INSTANTIATE_TEST_SUITE_P(Cases, NoCarrierTest,
                         ::testing::Values(NoCarrierCase{"no_support_contact", false, 9},
                                           NoCarrierCase{"contact_without_node", true, -1},
                                           NoCarrierCase{"node_of_no_owner", true,
                                                         12},  // no ancestor of type 2
                                           NoCarrierCase{"owner_not_of_kind_one", true, 14}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CarrierTest, AnObjectOfKindOneIsNeverCarriedNorDetachedHere) {
  // The object is now a carrier itself. Without this line the contact would move it from node 10
  // to node 8, so the untouched field shows that its own kind is tested too.
  kind_one_.insert(Node(2));
  PlantU32(kRecord + 636, Node(10));
  RecordContact(Node(9), 1.0f);
  EXPECT_EQ(Track(), 0u);
  EXPECT_EQ(ReadU32(kRecord + 636), Node(10));
  EXPECT_TRUE(to_root_.empty());
}

TEST_F(CarrierTest, OnlyFullRecordsOfTheMovingKindTrackACarrier) {
  RecordContact(Node(9), 1.0f);
  PlantU32(kDescriptor, 0);  // a camera rig's descriptor
  EXPECT_EQ(Track(), 0u);
  PlantU32(kRecord + 4, 0);  // no descriptor
  EXPECT_EQ(Track(), 0u);
  PlantU32(kRecord + 4, kDescriptor);
  // The descriptor is made valid again so that the variant set next is the only reason left for
  // the tracking to refuse.
  PlantU32(kDescriptor, 1);
  SetState(kExtended);
  PlantU32(kRecord + 636, Node(10));  // past the extended record: not read
  EXPECT_EQ(Track(), 0u);
  EXPECT_TRUE(Children(Node(8)) == std::vector<uint32_t>{Node(9)});
}

}  // namespace
}  // namespace tavo::test
