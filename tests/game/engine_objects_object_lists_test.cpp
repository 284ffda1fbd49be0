// Walks over object lists: transient objects deactivated and unlinked, qualifying objects reset,
// and the level's listed objects (the pool's template list at 0x82875AB0) broadcast to.

#include <string>
#include <vector>

#include "engine/objects/objects_pool_api.h"
#include "engine_objects_kinds_fixture.h"

namespace tavo::engine::objects::test {
namespace {

using Calls = std::vector<std::string>;

// Builds two kinds of list in guest memory, runs the walks over them and checks the result. List
// changes are read back from the links and descriptor flags; component calls are noted by the
// fixture's doubles and fetched with Take(), in call order. The object list hangs off header_ and
// is passed through holder_, while the level's list sits at a fixed address, so the calls on it
// take no list argument.
inline constexpr uint32_t kListed = 0x82875AB0;  // first, last, count
inline constexpr uint32_t kGate = 0x82875AD4;
// The tests plant a count here, followed by the object addresses.
inline constexpr uint32_t kPersistent = 0x82BFF7C0;
inline constexpr uint32_t kNotifyMode = 0x82876320;

class ObjectListsTest : public KindsTest {
 protected:
  void SetUp() override {
    KindsTest::SetUp();
    RegisterKindColumn(16, "Reset");
    RegisterKindColumn(20, "Apply");
    RegisterDouble<void(uint32_t, uint32_t)>(0x821198B0, [](uint32_t, uint32_t) {});
    RegisterDouble<void(uint32_t, uint32_t)>(0x821448C8, [](uint32_t, uint32_t) {});
    header_ = Allocate(12);
    holder_ = Allocate(8);
    // The walks receive the holder and find the list header through its word at +4.
    PlantU32(holder_ + 4, header_);
  }
  // An object with kinds 0 and 1 on a node of owner kind 2; returns the node.
  uint32_t ObjectNode(uint8_t kind, uint8_t flags, uint8_t byte10 = 0) {
    // Node and descriptor point at each other: the node holds the object at +4, and the object's
    // descriptor holds the node at +12. The walks judge an object by descriptor bytes 16, 17 and
    // 41.
    const uint32_t object = MakeObject({0, 1});
    const uint32_t node = Allocate(128);
    PlantU32(node, 2);
    PlantU32(node + 4, object);
    const uint32_t d = ReadU32(object + 4);
    PlantU32(d + 12, node);
    PlantU8(d + 16, byte10);
    PlantU8(d + 17, kind);
    PlantU8(d + 41, flags);
    return node;
  }
  // Appends a 16-byte list node (payload, next, previous, header).
  uint32_t Append(uint32_t payload) {
    const uint32_t n = Allocate(16);
    // The old last node is read before the header changes, as it becomes the new node's previous
    // link. The new node's next link is not planted and must read 0.
    const uint32_t last = ReadU32(header_ + 4);
    PlantU32(n, payload);
    PlantU32(n + 8, last);
    PlantU32(n + 12, header_);
    if (last != 0) PlantU32(last + 4, n);
    if (ReadU32(header_) == 0) PlantU32(header_, n);
    PlantU32(header_ + 4, n);
    PlantU32(header_ + 8, ReadU32(header_ + 8) + 1);
    return n;
  }
  // Appends a 20-byte listed entry of the level (+16 the object).
  void List(uint32_t object) {
    // Here next is at +0 and previous at +4, one word earlier than in the nodes made by Append.
    const uint32_t e = Allocate(20);
    const uint32_t last = ReadU32(kListed + 4);
    PlantU32(e + 4, last);
    PlantU32(e + 8, kListed);
    PlantU32(e + 16, object);
    if (last != 0) PlantU32(last, e);
    if (ReadU32(kListed) == 0) PlantU32(kListed, e);
    PlantU32(kListed + 4, e);
    PlantU32(kListed + 8, ReadU32(kListed + 8) + 1);
  }
  uint32_t header_ = 0, holder_ = 0;
};

TEST_F(ObjectListsTest, TransientObjectsAreDeactivatedAndUnlinkedPersistentOnesStay) {
  const uint32_t a = ObjectNode(0, 0);
  const uint32_t b = ObjectNode(0, 0);
  const uint32_t c = ObjectNode(0, 0);
  const uint32_t other = Allocate(128);  // owner kind 0: left alone
  PlantU32(kPersistent, 1);
  // Persistence is decided by the object's address, not by the node that carries it.
  PlantU32(kPersistent + 4, ReadU32(b + 4));
  const uint32_t na = Append(a), nb = Append(b), no = Append(other), nc = Append(c);
  kDeactivateTransientObjects(holder_);
  // From a, b, other, c only b and other are left, so the walk has to unlink both the head and the
  // tail and join the rest again.
  EXPECT_EQ(ReadU32(header_), nb);
  EXPECT_EQ(ReadU32(header_ + 4), no);
  EXPECT_EQ(ReadU32(header_ + 8), 2u);
  EXPECT_EQ(ReadU32(nb + 4), no);
  EXPECT_EQ(ReadU32(no + 8), nb);
  EXPECT_EQ(ReadU32(no + 4), 0u);
  for (uint32_t n : {na, nc}) {
    EXPECT_EQ(ReadU32(n), n == na ? a : c);  // payload kept: the nodes are not freed
    EXPECT_EQ(ReadU32(n + 12), 0u);
  }
  auto flags = [this](uint32_t node) { return ReadU8(ReadU32(ReadU32(node + 4) + 4) + 41); };
  // Deactivated objects end with flags 0x03; the persistent one keeps 0x00.
  EXPECT_EQ(flags(a), 0x03);
  EXPECT_EQ(flags(b), 0x00);
  EXPECT_EQ(flags(c), 0x03);
}

TEST_F(ObjectListsTest, QualifyingListedObjectsAreResetWithModeFour) {
  struct Case {
    uint8_t kind, flags, byte10;
    bool reset;
  } cases[] = {{3, 0x00, 0, true}, {3, 0x00, 5, false}, {0, 0x01, 5, true},
               {1, 0x01, 0, true}, {2, 0x01, 0, false}, {3, 0x10, 0, false}};
  std::vector<uint32_t> objects;
  for (const Case& k : cases) {
    const uint32_t node = ObjectNode(k.kind, k.flags, k.byte10);
    Append(node);
    objects.push_back(ReadU32(node + 4));
  }
  kNotifyListedObjects(holder_);
  Calls expected;
  for (size_t i = 0; i < objects.size(); ++i) {
    if (!cases[i].reset) continue;
    expected.push_back("Reset0(" + Hex(objects[i]) + ",4)");
    expected.push_back("Reset1(" + Hex(objects[i]) + ",4)");
  }
  EXPECT_EQ(Take(), expected);

  // Mode 2 silences the whole walk, although the same list has just produced resets.
  PlantU16(kNotifyMode, 2);
  kNotifyListedObjects(holder_);
  EXPECT_EQ(Take(), Calls{});
}

TEST_F(ObjectListsTest, LevelListedObjectsGetTheBroadcastAndPersistentOnesTheSecondEvent) {
  const uint32_t a = MakeObject({0, 1});
  const uint32_t b = MakeObject({0, 1});
  List(a);
  List(b);
  kBroadcastToListed(3);
  EXPECT_EQ(Take(), (Calls{"Reset0(" + Hex(a) + ",3)", "Reset1(" + Hex(a) + ",3)",
                           "Reset0(" + Hex(b) + ",3)", "Reset1(" + Hex(b) + ",3)"}));
  PlantU32(kPersistent, 1);
  PlantU32(kPersistent + 4, b);
  // Object a is listed but not persistent, so only b gets event 1, through the Apply column rather
  // than Reset.
  kResetPersistentListed();
  EXPECT_EQ(Take(), (Calls{"Apply0(" + Hex(b) + ",1)", "Apply1(" + Hex(b) + ",1)"}));
  // A nonzero gate word stops the call although b still qualifies.
  PlantU32(kGate, 1);
  kResetPersistentListed();
  EXPECT_EQ(Take(), Calls{});
}

}  // namespace
}  // namespace tavo::engine::objects::test
