// Spawning into the object pool from templates, despawning, the pool-wide passes and the
// template queries, against a planted pool, template list and component-kind table whose
// functions (like the neighbours the spawn calls) are doubles that log their calls.
//   Pool 0x82875AAC: +0 N, +4 first template, +8 last, +12 count, +16 nodes (128 bytes each),
//   +20 component rows (44 bytes each), +24 owner words. Slot hint 0x82837324.
//   Template entry: +0 next, +4 previous, +8 list, +12 key, +16 object.
//   Kind table 0x82836CF8, 24 bytes per kind: +0 link, +8 create, +12 destroy, +16 reset.
//   Descriptor: +0 set-up, +4 key, +8 instance id, +12 node, +40 first-child byte, +41 flags.
//   Animation component: +0x04 record, +0x14 animation set, +0x18 local transform, +0x78 block,
//   +0xA0 channel buffer, +0xBC, +0xC4 links, +0xC8, +0xD0.
//   Scene node: +0 kind, +4 owner, +8 first child, +20 next, +28 parent, +32 local, +36 global,
//   +40 stamp, +44, +48 flags, +52, +56.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/objects/live_records.h"
#include "engine/objects/objects_kinds_api.h"
#include "engine/objects/objects_pool_api.h"
#include "engine/objects/objects_services_api.h"
#include "engine_objects_pool_fixture.h"

namespace tavo::engine::objects::pool_test {
namespace {

// Read as a signed slot index: -1 asks for no particular slot, and the tests expect to find -1
// here again after a spawn that was given a hint.
constexpr uint32_t kHint = 0x82837324;
constexpr uint32_t kKindTable = 0x82836CF8;
constexpr uint32_t kStamp = 0x82CA6588;
constexpr uint32_t kClock = 0x82C0628C;
constexpr uint32_t kLevelVolumes = 0x82C060A4;
constexpr uint32_t kSoundCode = 0x828373E8;
// The tests use these addresses as plain guest memory. Of the parent only the word at +36, the
// pointer to its global transform, is planted, because the calls that link a child to it are
// doubles.
constexpr uint32_t kParent = 0x82700000;
constexpr uint32_t kParentGlobal = 0x82700100;
constexpr uint32_t kPlacement = 0x82700200;
constexpr uint32_t kOwnerNode = 0x82700400;
constexpr uint32_t kVolumeA = 0x82700800;
constexpr uint32_t kVolumeB = 0x82700900;

// Gives each word of the kind table an address of its own. Kind 8, column 16 is 0x82810000 + 0x800
// + 0x40 = 0x82810840; the last column, 20, adds only 0x50, so a kind never runs into the 0x100
// range of the next one.
constexpr uint32_t KindFunction(uint32_t kind, uint32_t column) {
  return 0x82810000 + kind * 0x100 + column * 4;
}
// Upper-case digits without prefix or padding. Expected log lines that spell a value out, such as
// "5D" or "8270C000", must be written in the same form or they will not match.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// Runs spawns against doubles that append one line per call to calls_, so a test can check both
// which functions ran and in what order. The doubles also write the few words that the spawn or
// the expectations read back afterwards. Their answers come from owner_volume_, inside_ and
// found_volume_.
class SpawnTest : public ObjectPoolTest {
 protected:
  void SetUp() override {
    ObjectPoolTest::SetUp();
    // Eleven kinds match the eleven component words of a 44-byte object or row. All six words of a
    // table row are filled, but only columns 0, 8 and 16 get doubles here; the test that needs
    // column 12 registers its own.
    for (uint32_t k = 0; k < 11; ++k)
      for (uint32_t column = 0; column < 24; column += 4)
        PlantU32(kKindTable + 24 * k + column, KindFunction(k, column));
    PlantS32(kHint, -1);
    PlantU32(kStamp, 77);
    PlantU32(kClock, 0x1234);
    PlantU32(kSoundCode, 0x5D);
    PlantU32(kLevelVolumes, kVolumeB);
    PlantU32(kParent + 36, kParentGlobal);
    PlantU32(kPlacement, 0xC0FFEE);  // first word of the 84-byte placement
    PlantU32(kPlacement + 80, 0xF00D);
    for (uint32_t k = 0; k < 11; ++k) {
      // A create function receives the slot's component row in r3, not the live object, and stores
      // the new block in the word of its kind: kind 8 writes at row + 32. This is what makes the
      // row a cache that outlasts one use of the slot.
      RegisterRawDouble(KindFunction(k, 8), [this, k](vdk::PPCContext& c, uint8_t*) {
        const uint32_t block = Allocate(k == 0 ? 0x1B4 : 0x70);
        PlantU32(c.r3.u32 + 4 * k, block);
        Log("create" + std::to_string(k) + "(" + Hex(c.r3.u32) + ")");
      });
      // A link function receives the live object in r3 and the template's object in r4. Kind 0 is
      // the first word of both, so the line below copies the animation set from one animation
      // component to the other; a component fresh from the create double has no set planted.
      RegisterRawDouble(KindFunction(k, 0), [this, k](vdk::PPCContext& c, uint8_t*) {
        // Kind 0's link takes the template's animation set, as the real one does.
        if (k == 0) PlantU32(ReadU32(c.r3.u32) + 0x14, ReadU32(ReadU32(c.r4.u32) + 0x14));
        Log("link" + std::to_string(k) + "(" + Hex(c.r3.u32) + "," + Hex(c.r4.u32) + ")");
      });
      // Only the second argument is logged; the tests expect the template key there, as in
      // "reset0(5)".
      RegisterRawDouble(KindFunction(k, 16), [this, k](vdk::PPCContext& c, uint8_t*) {
        Log("reset" + std::to_string(k) + "(" + std::to_string(c.r4.u32) + ")");
      });
    }
    // The returned lambda keeps its own copy of the name, because it is stored as a double and
    // runs long after this call has ended.
    auto log2 = [this](const std::string& name) {
      return
          [this, name](uint32_t a, uint32_t b) { Log(name + "(" + Hex(a) + "," + Hex(b) + ")"); };
    };
    RegisterDouble<void(uint32_t, uint32_t)>(0x821198B0, log2("ReleaseChannels"));
    RegisterDouble<void(uint32_t)>(0x82130DA8,
                                   [this](uint32_t a) { Log("ReleaseLinks(" + Hex(a) + ")"); });
    RegisterDouble<void(uint32_t)>(0x82118490,
                                   [this](uint32_t a) { Log("Notify(" + Hex(a) + ")"); });
    // The argument is the address of a reference word. Its old value is logged before the word is
    // cleared, so the log line still shows what was given up.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82189958, [this](uint32_t ref, uint32_t channel) {
      Log("Free(" + Hex(ReadU32(ref)) + "," + std::to_string(channel) + ")");
      PlantU32(ref, 0);
    });
    // Does the write as well as the log, since the tests read the node back from descriptor + 12.
    RegisterDouble<void(uint32_t, uint32_t)>(0x82125100, [this](uint32_t d, uint32_t node) {
      PlantU32(d + 12, node);
      Log("SetNode(" + Hex(node) + ")");
    });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        0x8221CBA0, [this](uint32_t out, uint32_t outer, uint32_t inner) {
          Log("Multiply(" + Hex(out) + "," + Hex(outer) + "," + Hex(inner) + ")");
        });
    // The volume doubles read their members at the time of the call, so a test can change the
    // answers between two spawns without registering them again.
    RegisterDouble<uint32_t(uint32_t)>(0x8211F778, [this](uint32_t node) {
      Log("OwnerVolume(" + Hex(node) + ")");
      return owner_volume_;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        0x82284D68, [this](uint32_t point, uint32_t bounds) {
          Log("InVolume(" + Hex(point) + "," + Hex(bounds) + ")");
          return inside_;
        });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(
        0x82284E18, [this](uint32_t first, uint32_t point) {
          Log("FindVolume(" + Hex(first) + "," + Hex(point) + ")");
          return found_volume_;
        });
    // Stores the volume too, so that tests can check the first word of the volume component and
    // not only the log.
    RegisterDouble<void(uint32_t, uint32_t)>(0x8211F3D0, [this](uint32_t word, uint32_t value) {
      PlantU32(word, value);
      Log("SetVolume(" + Hex(value) + ")");
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x82126F08, [this](uint32_t p, uint32_t n) {
      Log("LinkFirst(" + Hex(p) + "," + Hex(n) + ")");
      return 1u;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(0x8212A400, [this](uint32_t p, uint32_t n) {
      Log("LinkLast(" + Hex(p) + "," + Hex(n) + ")");
      return 1u;
    });
    RegisterDouble<void(uint32_t, uint16_t)>(0x821257F0, [this](uint32_t a, uint16_t count) {
      Log("Reserve(" + Hex(a) + "," + std::to_string(count) + ")");
    });
    RegisterDouble<void(uint32_t)>(0x8212A1D8,
                                   [this](uint32_t n) { Log("ClearEffect(" + Hex(n) + ")"); });
    RegisterDouble<void(uint32_t, uint32_t)>(0x821448C8, log2("Signal"));
    RegisterDouble<void(uint32_t)>(0x8211F720,
                                   [this](uint32_t n) { Log("ReleaseNodeLinks(" + Hex(n) + ")"); });
    RegisterDouble<void(uint32_t)>(0x82124478,
                                   [this](uint32_t m) { Log("ReleaseMotion(" + Hex(m) + ")"); });
    RegisterDouble<void(uint32_t)>(0x8210EDE0, [this](uint32_t n) {
      Log("ToRoot(" + Hex(n) + ")");
      PlantU32(n + 20, 0x8270F000);  // the root's next child: a walk must not follow it
    });
    RegisterDouble<void(uint32_t)>(0x822F7170,
                                   [this](uint32_t n) { Log("Unlink(" + Hex(n) + ")"); });
    RegisterDouble<void(uint32_t)>(0x822F6EB8,
                                   [this](uint32_t n) { Log("Unmark(" + Hex(n) + ")"); });
  }

  void PlantS32(uint32_t address, int32_t v) { PlantU32(address, static_cast<uint32_t>(v)); }
  void Log(const std::string& line) { calls_.push_back(line); }
  // Hands over the lines so far and leaves the log empty, which lets a test look at each spawn or
  // despawn on its own.
  std::vector<std::string> Take() { return std::exchange(calls_, {}); }

  // A pool of n slots: each node owned by a live object (all component words 0), with a local
  // and a global transform; empty component rows and free owner words.
  void BuildPool(uint32_t n) {
    // Every node starts with 0xFF00 in its flags word, so that a spawn which clears the word can
    // be told from one that leaves it alone.
    ObjectPoolTest::BuildPool(n, [this](uint32_t, uint32_t node) { PlantU32(node + 48, 0xFF00); });
  }
  // Nodes and rows are found by stride, the live object through the node's owner pointer at +4.
  // For slot 2 that is nodes_ + 256 and rows_ + 88. Owner(i) is the slot's word in the owner
  // array, where 0 means free.
  uint32_t Node(uint32_t i) const { return nodes_ + 128 * i; }
  uint32_t Live(uint32_t i) const { return ReadU32(Node(i) + 4); }
  uint32_t Row(uint32_t i) const { return rows_ + 44 * i; }
  uint32_t Owner(uint32_t i) const { return ReadU32(owners_ + 4 * i); }

  // Registers templates (entries linked in order); each template object has the kinds given,
  // kind 0 with the animation set.
  uint32_t AddTemplate(uint32_t key, std::vector<uint32_t> kinds, uint32_t set = 0x8270A000,
                       uint32_t id = 0x100) {
    // The set is used only when kind 0 is among the kinds, and the id only with kind 1, whose
    // block is the descriptor. The result is the template's object, not its list entry; tests that
    // need the entry follow the list from the pool's +4 word.
    const uint32_t object = Allocate(44);
    for (uint32_t k : kinds) {
      const uint32_t block = Allocate(0x1B4);
      PlantU32(object + 4 * k, block);
      if (k == 0) PlantU32(block + 0x14, set);
      if (k == 1) PlantU32(block + 8, id);
    }
    ListObject(key, object);
    return object;
  }
  // Gives slot i cached components of the kinds (kind 0 of the animation set) that its live
  // object also holds.
  void CacheComponents(uint32_t i, std::vector<uint32_t> kinds, uint32_t set) {
    // Row and live object get the same block, as after a spawn. Tests can therefore tell a reused
    // component from a new one by comparing addresses.
    for (uint32_t k : kinds) {
      const uint32_t block = Allocate(0x1B4);
      if (k == 0) PlantU32(block + 0x14, set);
      PlantU32(Row(i) + 4 * k, block);
      PlantU32(Live(i) + 4 * k, block);
    }
  }
  uint32_t Spawn(uint32_t key, uint32_t owner = kOwnerNode) {
    return kSpawnPooledObject(key, kParent, owner, 0xDEAD, kPlacement);
  }

  // With these defaults the owner's volume contains the object, so a plain spawn ends in kVolumeA
  // and the level's volumes are not searched. Setting inside_ to 0 sends it to the search, and
  // found_volume_ 0 makes that fail too.
  std::vector<std::string> calls_;
  uint32_t owner_volume_ = kVolumeA;
  uint32_t inside_ = 1;
  uint32_t found_volume_ = kVolumeB;
};

// The key is looked up before anything else happens: error 54 is raised and cleared, but no double
// is called and slot 0 stays free.
TEST_F(SpawnTest, AnUnknownKeyIsReportedAndSpawnsNothing) {
  BuildPool(2);
  AddTemplate(5, {0, 1});
  EXPECT_EQ(Spawn(6), 0u);
  EXPECT_EQ(TakeErrors(), (std::vector<ErrorEvent>{Raised(54), Cleared()}));
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Owner(0), 0u);
}

// Follows one whole spawn into a fresh slot, with kind 8 included so that there is a volume
// component to fill.
TEST_F(SpawnTest, ASpawnBuildsLinksPlacesResetsAndLinksTheSlot) {
  BuildPool(2);
  const uint32_t model = AddTemplate(5, {0, 1, 8});
  // The word at +0x38 of the animation set must arrive in both +52 and +56 of the node.
  PlantU32(0x8270A000 + 0x38, 0x3838);
  const uint32_t node = Spawn(5);
  ASSERT_EQ(node, Node(0));
  const uint32_t object = Live(0);
  const uint32_t anim = ReadU32(object + 0);
  const uint32_t descriptor = ReadU32(object + 4);
  const uint32_t volume_component = ReadU32(object + 32);
  const uint32_t global = ReadU32(node + 36);
  // The log is compared whole because the order counts. Each kind is created and linked before the
  // next one; the global transform is multiplied before the point at +0x34 in it is tested against
  // the volume; the resets run once the volume is set, and the node is linked to its parent last.
  // The addresses are read after the spawn, since the components do not exist before it.
  EXPECT_EQ(Take(),
            (std::vector<std::string>{
                "create0(" + Hex(Row(0)) + ")", "link0(" + Hex(object) + "," + Hex(model) + ")",
                "create1(" + Hex(Row(0)) + ")", "link1(" + Hex(object) + "," + Hex(model) + ")",
                "create8(" + Hex(Row(0)) + ")", "link8(" + Hex(object) + "," + Hex(model) + ")",
                "SetNode(" + Hex(node) + ")",
                "Multiply(" + Hex(global) + "," + Hex(kParentGlobal) + "," +
                    Hex(ReadU32(node + 32)) + ")",
                "OwnerVolume(" + Hex(kOwnerNode) + ")",
                "InVolume(" + Hex(global + 0x34) + "," + Hex(ReadU32(kVolumeA + 4)) + ")",
                "SetVolume(" + Hex(kVolumeA) + ")", "reset0(5)", "reset1(5)", "reset8(5)",
                "LinkLast(" + Hex(kParent) + "," + Hex(node) + ")"}));
  // The cache keeps what was created; the live object holds the same components.
  for (uint32_t k : {0u, 1u, 8u})
    EXPECT_EQ(ReadU32(Row(0) + 4 * k), ReadU32(object + 4 * k));
  // Kind 8 sits at object + 4 * 8 = +32, and its first word names the volume the object is in.
  EXPECT_EQ(ReadU32(volume_component), kVolumeA);
  EXPECT_EQ(Owner(0), kOwnerNode);
  // An instance id is 0x10000 plus the slot index, so slot 0 gives 0x10000 and slot 3 gives
  // 0x10003. Despawning turns the id back into the slot in the same way.
  EXPECT_EQ(ReadU32(descriptor + 8), 0x10000u);
  EXPECT_EQ(ReadU32(descriptor + 12), node);
  EXPECT_EQ(ReadU8(descriptor + 41), 0x06);
  // BuildPool planted 0xFF00 here, so 0 shows that the spawn wrote the word.
  EXPECT_EQ(ReadU32(node + 48), 0u);
  EXPECT_EQ(ReadU32(node + 44), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(node + 40), 77u);
  EXPECT_EQ(ReadU32(node + 52), 0x3838u);
  EXPECT_EQ(ReadU32(node + 56), 0x3838u);
  // The first and the last word of the 84-byte placement, at +0 and +80, show that the copy into
  // the local transform reaches its full length.
  EXPECT_EQ(ReadU32(anim + 0x18), 0xC0FFEEu);
  EXPECT_EQ(ReadU32(anim + 0x18 + 80), 0xF00Du);
  // Both words take the value of kClock at the time of the spawn, and the node's stamp above takes
  // that of kStamp.
  EXPECT_EQ(ReadU32(anim + 0xC8), 0x1234u);
  EXPECT_EQ(ReadU32(anim + 0xD0), 0x1234u);
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kHint)), -1);
}

// Registers its own create doubles for kinds 0 and 1 in place of those from SetUp. They write no
// log lines, so the test searches the log instead of comparing it whole.
TEST_F(SpawnTest, FirstChildByteLinksFirstAndChannelBuffersAreSized) {
  BuildPool(1);
  AddTemplate(5, {0, 1});
  // Created components: the descriptor asks to be a first child; kind 0 has a record whose
  // word +0x54 names a record with 9 channels.
  RegisterRawDouble(KindFunction(1, 8), [this](vdk::PPCContext& c, uint8_t*) {
    const uint32_t block = Allocate(0x70);
    PlantU8(block + 40, 1);
    PlantU32(c.r3.u32 + 4, block);
  });
  RegisterRawDouble(KindFunction(0, 8), [this](vdk::PPCContext& c, uint8_t*) {
    // The channel count is reached in three steps: component + 4 gives the record, record + 0x54
    // the next record, and the byte at +0x53 of that one is 9, which must turn up in the Reserve
    // call.
    const uint32_t block = Allocate(0x1B4);
    const uint32_t record = Allocate(0x60);
    const uint32_t channels = Allocate(0x60);
    PlantU32(block + 4, record);
    PlantU32(record + 0x54, channels);
    PlantU8(channels + 0x53, 9);
    // A non-zero word, so that the expectation of 0 at the end proves it was cleared.
    PlantU32(block + 0xBC, 0xBCBC);
    PlantU32(c.r3.u32, block);
  });
  const uint32_t node = Spawn(5);
  ASSERT_EQ(node, Node(0));
  const uint32_t anim = ReadU32(Live(0));
  const std::vector<std::string> calls = Take();
  EXPECT_NE(
      std::find(calls.begin(), calls.end(), "LinkFirst(" + Hex(kParent) + "," + Hex(node) + ")"),
      calls.end());
  // The buffer is sized after the node has been linked, which makes this the last call of the
  // spawn.
  EXPECT_EQ(calls.back(), "Reserve(" + Hex(anim) + ",9)");
  EXPECT_EQ(ReadU32(anim + 0xBC), 0u);
}

// Slot 0 is free and comes first, yet the hint sends the spawn to slot 3, whose old components
// must be given up before the new ones are built.
TEST_F(SpawnTest, AHintedSlotIsTakenEvenWhenAnEarlierOneIsFreeAndTheHintIsConsumed) {
  BuildPool(5);
  AddTemplate(5, {1});
  // Slot 3's live object holds an animation component of another use: it is released.
  const uint32_t old_anim = Allocate(0x1B4);
  PlantU32(Live(3), old_anim);
  PlantU32(Live(3) + 8, 0x7777);
  PlantS32(kHint, 3);
  EXPECT_EQ(Spawn(5), Node(3));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kHint)), -1);
  EXPECT_EQ(Owner(3), kOwnerNode);
  EXPECT_EQ(Owner(0), 0u);
  const std::vector<std::string> calls = Take();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "ReleaseChannels(" + Hex(Node(3)) + "," + Hex(Live(3)) + ")");
  // The function gets the address of the links inside the component, old_anim + 0xC4, not the word
  // stored there.
  EXPECT_EQ(calls[1], "ReleaseLinks(" + Hex(old_anim + 0xC4) + ")");
  EXPECT_EQ(calls[2], "Notify(" + Hex(Live(3)) + ")");
  EXPECT_EQ(ReadU32(Live(3) + 0), 0u);  // cleared, and the template has no kind 0
  EXPECT_EQ(ReadU32(Live(3) + 8), 0u);
  // 0x10000 + 3: the id comes from the hinted slot.
  EXPECT_EQ(ReadU32(ReadU32(Live(3) + 4) + 8), 0x10003u);
}

// With the layer's own descriptor node setter (no double): a template without an animation
// component spawns, and its descriptor names the slot's node.
TEST_F(SpawnTest, ATemplateWithoutAnAnimationComponentSpawnsWithTheRealNodeSetter) {
  // Walks the registered functions up to the entry without a host function and puts the one for
  // 0x82125100 in place of the SetNode double. This must come before the spawn, which would
  // otherwise call the double.
  for (const vdk::PPCFuncMapping& m : vdk::guest::Registry::Global().BuildMappings()) {
    if (m.host == nullptr) break;
    if (m.guest == 0x82125100) RegisterRaw(0x82125100, m.host);
  }
  BuildPool(2);
  AddTemplate(5, {1});
  EXPECT_EQ(Spawn(5), Node(0));
  EXPECT_EQ(ReadU32(Live(0)), 0u);
  EXPECT_EQ(ReadU32(ReadU32(Live(0) + 4) + 12), Node(0));
}

// A hint that cannot be met does not fall back to a search: slot 0 is free in each round, and the
// spawn still returns 0.
TEST_F(SpawnTest, AHintedSlotInUseIsAnAssertionAndTheObjectThereIsLeftAlone) {
  BuildPool(4);
  AddTemplate(5, {0, 1});
  PlantU32(owners_ + 4 * 2, 0xABCD);
  PlantU32(Live(2) + 4, 0x4444);
  // The pool has slots 0 to 3, so 4 is the first index past its end and 0x7FFF lies far beyond it.
  // Each of the three values gives one trap line.
  for (int32_t hint : {2, 4, 0x7FFF}) {  // in use; past the pool
    PlantS32(kHint, hint);
    EXPECT_EQ(Spawn(5), 0u) << hint;
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kHint)), -1);
  }
  EXPECT_EQ(TrapLines(), 3);
  EXPECT_EQ(Owner(2), 0xABCDu);
  EXPECT_EQ(ReadU32(Live(2) + 4), 0x4444u);
  EXPECT_TRUE(Take().empty());
}

// The hint is consumed by the slot choice, before the template object or the parent is read: a
// spawn refused for a template without object or for no parent still leaves it at -1, and the
// hinted slot unused.
TEST_F(SpawnTest, ASpawnWithoutTemplateObjectOrParentStillConsumesTheHint) {
  BuildPool(4);
  const uint32_t model = AddTemplate(5, {1});
  const uint32_t entry = ReadU32(kPoolAddress + 4);
  struct Case {
    uint32_t template_object, parent;
  };
  // Covers each of the two missing on its own and then both together. Unlike an unknown key, these
  // refusals are silent: there is no trap, no error and no call to a double.
  for (const Case& c : {Case{0, kParent}, Case{model, 0}, Case{0, 0}}) {
    PlantU32(entry + 16, c.template_object);
    PlantS32(kHint, 2);
    EXPECT_EQ(kSpawnPooledObject(5, c.parent, kOwnerNode, 0, kPlacement), 0u);
    EXPECT_EQ(static_cast<int32_t>(ReadU32(kHint)), -1) << c.template_object << " " << c.parent;
    EXPECT_EQ(Owner(2), 0u);
  }
  EXPECT_EQ(TrapLines(), 0);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(TakeErrors().empty());
}

// 0xABCD0002 keeps only 0x0002 and takes slot 2. 0x0000FFFF is -1 as a signed 16-bit value, so the
// second call has no hint and searches, finding slot 0 free.
TEST_F(SpawnTest, SpawnInSlotSetsTheHintFromTheLowSixteenBits) {
  BuildPool(3);
  AddTemplate(5, {1});
  EXPECT_EQ(kSpawnPooledObjectInSlot(5, kParent, kOwnerNode, 0, kPlacement, 0xABCD0002), Node(2));
  EXPECT_EQ(static_cast<int32_t>(ReadU32(kHint)), -1);
  EXPECT_EQ(kSpawnPooledObjectInSlot(5, kParent, kOwnerNode, 0, kPlacement, 0x0000FFFF), Node(0));
}

// Slot 1 is free and comes first but holds another animation set; slot 2 matches the template and
// wins. Its components are kept, so there is no create line and the first call is already link0,
// with no release before it.
TEST_F(SpawnTest, ASearchPrefersAFreeSlotHoldingTheTemplatesAnimationSet) {
  BuildPool(3);
  const uint32_t model = AddTemplate(5, {0, 1}, 0x8270A000);
  PlantU32(owners_, 0x1111);               // slot 0 in use
  CacheComponents(1, {0, 1}, 0x8270B000);  // another set
  CacheComponents(2, {0, 1}, 0x8270A000);  // the template's set
  const uint32_t kept = ReadU32(Live(2));
  EXPECT_EQ(Spawn(5), Node(2));
  const std::vector<std::string> calls = Take();
  for (const std::string& call : calls)
    EXPECT_EQ(call.find("create"), std::string::npos) << call;
  EXPECT_EQ(calls[0], "link0(" + Hex(Live(2)) + "," + Hex(model) + ")");
  EXPECT_EQ(ReadU32(Live(2)), kept);
  EXPECT_EQ(ReadU32(ReadU32(Live(2) + 4) + 8), 0x10002u);
}

// No free slot has the template's set, so the first free one, slot 1, is taken although its cached
// set differs. Its old state is released in calls 0 to 2, then kind 0 is linked again from the
// cache and only kind 1 is created.
TEST_F(SpawnTest, WithoutAMatchingSetTheFirstFreeSlotIsRebuiltFromItsCache) {
  BuildPool(3);
  AddTemplate(5, {0, 1}, 0x8270A000);
  CacheComponents(1, {0}, 0x8270B000);
  // Read before the spawn, to show afterwards that the live object got the same block back from
  // the row and not a new one.
  const uint32_t cached = ReadU32(Row(1));
  PlantU32(owners_, 0x1111);
  EXPECT_EQ(Spawn(5), Node(1));
  const std::vector<std::string> calls = Take();
  EXPECT_EQ(calls[0], "ReleaseChannels(" + Hex(Node(1)) + "," + Hex(Live(1)) + ")");
  EXPECT_EQ(calls[3],
            "link0(" + Hex(Live(1)) + "," + Hex(ReadU32(ReadU32(kPoolAddress + 4) + 16)) + ")");
  EXPECT_EQ(calls[4], "create1(" + Hex(Row(1)) + ")");  // only the kind the cache lacks
  EXPECT_EQ(ReadU32(Live(1)), cached);
}

// With no animation set to compare, the search settles for the first free slot and goes through
// the same three releases, in the same order, as a hinted slot does.
TEST_F(SpawnTest, ASearchForATemplateWithoutAnimationRebuildsTheFirstFreeSlot) {
  BuildPool(3);
  AddTemplate(5, {1});
  PlantU32(owners_, 0x1111);  // slot 0 in use
  // Slot 1's live object still holds components of its last use: they are given up.
  const uint32_t old_anim = Allocate(0x1B4);
  PlantU32(Live(1), old_anim);
  PlantU32(Live(1) + 8, 0x7777);
  EXPECT_EQ(Spawn(5), Node(1));
  const std::vector<std::string> calls = Take();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "ReleaseChannels(" + Hex(Node(1)) + "," + Hex(Live(1)) + ")");
  EXPECT_EQ(calls[1], "ReleaseLinks(" + Hex(old_anim + 0xC4) + ")");
  EXPECT_EQ(calls[2], "Notify(" + Hex(Live(1)) + ")");
  EXPECT_EQ(ReadU32(Live(1) + 0), 0u);
  EXPECT_EQ(ReadU32(Live(1) + 8), 0u);
  EXPECT_EQ(ReadU32(ReadU32(Live(1) + 4) + 8), 0x10001u);
}

// A free owner word is not enough for a slot to be chosen: the node's next-sibling word at +20
// must be 0 as well. Both slots fail that at first, so the spawn returns 0 although neither is
// owned.
TEST_F(SpawnTest, AFreedSlotStillLinkedIsSkippedUntilItsLinkIsCleared) {
  BuildPool(2);
  AddTemplate(5, {1});
  PlantU32(Node(0) + 20, 0x8270E000);  // freed this frame, still a sibling
  PlantU32(Node(1) + 20, 0x8270E000);
  EXPECT_EQ(Spawn(5), 0u);
  // Slot 1 is marked as used before the clearing pass, to show that the pass resets only the links
  // of free slots.
  PlantU32(owners_ + 4, 0x2222);
  kClearFreePoolNodeLinks();
  EXPECT_EQ(ReadU32(Node(0) + 20), 0u);
  EXPECT_EQ(ReadU32(Node(1) + 20), 0x8270E000u);  // in use: kept
  EXPECT_EQ(Spawn(5), Node(0));
}

TEST_F(SpawnTest, NoPoolNoFreeSlotOrNoVolumeGivesZero) {
  AddTemplate(5, {0, 1});
  // A pool of zero slots refuses the spawn even though the template exists.
  PlantU32(kPoolAddress, 0);
  EXPECT_EQ(Spawn(5), 0u);
  BuildPool(1);
  PlantU32(owners_, 0x1111);
  EXPECT_EQ(Spawn(5), 0u);
  PlantU32(owners_, 0);
  Take();
  // The owner's volume now rejects the point and the level's volumes have no match. That is found
  // out only after a slot was chosen, so the spawn has to give the owner word back before it
  // returns 0.
  inside_ = 0;
  found_volume_ = 0;
  EXPECT_EQ(Spawn(5), 0u);
  const std::vector<std::string> calls = Take();
  EXPECT_EQ(calls.back(),
            "FindVolume(" + Hex(kVolumeB) + "," + Hex(ReadU32(Node(0) + 36) + 0x34) + ")");
  EXPECT_EQ(Owner(0), 0u);  // freed again, not linked
  found_volume_ = kVolumeB;
  EXPECT_EQ(Spawn(5, 0), Node(0));  // no owner: only the level's volumes are searched
  const std::vector<std::string> second = Take();
  EXPECT_EQ(std::count_if(second.begin(), second.end(),
                          [](const std::string& s) { return s.rfind("OwnerVolume", 0) == 0; }),
            0);
}

// Adds slots that look spawned without running a spawn, so the log holds nothing but the calls of
// the despawn under test.
class DespawnTest : public SpawnTest {
 protected:
  // Slot i spawned: a descriptor with set-up 1 and key 5, flags 0x06, a motion link.
  void Occupy(uint32_t i, uint8_t first_child) {
    // The id follows the slot, 0x10000 + i, as the spawn would set it. The word at +8 of the live
    // object, kind 2, is the one expected later in the ReleaseMotion line.
    const uint32_t descriptor = Allocate(0x70);
    PlantU32(descriptor + 0, 1);
    PlantU32(descriptor + 4, 5);
    PlantU32(descriptor + 8, 0x10000 + i);
    PlantU8(descriptor + 40, first_child);
    PlantU8(descriptor + 41, 0x06);
    PlantU32(Live(i) + 4, descriptor);
    PlantU32(Live(i) + 8, 0x8270C000);
    PlantU32(owners_ + 4 * i, kOwnerNode);
  }
};

TEST_F(DespawnTest, DespawnFreesTheSlotOfTheIdAndMovesGameObjectChildrenToTheRoot) {
  BuildPool(6);
  Occupy(5, 1);
  const uint32_t node = Node(5);
  // Three children in the order a, b, c with node kinds 2, 1, 2. Only a and c may go to the root.
  // The ToRoot double overwrites the child's next pointer, so the walk has to read that pointer
  // before the call or it would never reach b and c.
  const uint32_t a = Allocate(128), b = Allocate(128), c = Allocate(128);
  PlantU32(a + 0, 2);
  PlantU32(b + 0, 1);
  PlantU32(c + 0, 2);
  PlantU32(node + 8, a);
  PlantU32(a + 20, b);
  PlantU32(b + 20, c);
  PlantU32(node + 48, 0x21);
  kDestroyDynamicObject(0x10005);
  // The children are moved after the node itself is unlinked. The 5D in the Signal line is the
  // word planted at kSoundCode.
  EXPECT_EQ(Take(), (std::vector<std::string>{
                        "ClearEffect(" + Hex(node) + ")", "Signal(" + Hex(node) + ",5D)",
                        "ReleaseNodeLinks(" + Hex(node) + ")", "ReleaseMotion(8270C000)",
                        "Unlink(" + Hex(node) + ")", "ToRoot(" + Hex(a) + ")",
                        "ToRoot(" + Hex(c) + ")", "Unmark(" + Hex(node) + ")"}));
  const uint32_t descriptor = ReadU32(Live(5) + 4);
  // Set-up and key both become -1, and the flags byte goes from 0x06 to 0x02: only bit 0x04 is
  // dropped.
  EXPECT_EQ(ReadU32(descriptor + 0), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(descriptor + 4), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU8(descriptor + 41), 0x02);
  EXPECT_EQ(Owner(5), 0u);
  EXPECT_TRUE(TakeErrors().empty());

  // Again: the key is already -1 (reported, the despawn still runs); no first-child byte now.
  PlantU8(descriptor + 40, 0);
  kDestroyDynamicObject(0x10005);
  EXPECT_EQ(TakeErrors(), (std::vector<ErrorEvent>{Raised(72, true), Cleared()}));
  const std::vector<std::string> again = Take();
  EXPECT_EQ(std::count_if(again.begin(), again.end(),
                          [](const std::string& s) { return s.rfind("ToRoot", 0) == 0; }),
            0);
}

TEST_F(DespawnTest, AnIdOutsideThePoolDoesNothing) {
  BuildPool(2);
  Occupy(1, 0);
  // With two slots the valid ids are 0x10000 and 0x10001. The cases are the first id past the
  // pool, the last one below the range, zero, and an index of 0x10000.
  for (uint32_t id : {0x10002u, 0xFFFFu, 0u, 0x20000u})
    kDestroyDynamicObject(id);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Owner(1), kOwnerNode);
}

TEST_F(DespawnTest, ReleasingThePoolDespawnsUsedSlotsResetsEveryCachedObjectAndForgetsTheArrays) {
  BuildPool(3);
  Occupy(0, 0);
  Occupy(2, 0);
  // Byte 8 is the owner word of slot 2, which is now free by its owner while its node is still
  // linked as a sibling.
  PlantU32(owners_ + 8, 0);
  PlantU32(Node(2) + 20, 0x8270E000);  // freed but still linked: despawned too
  std::vector<uint32_t> released;
  RegisterDouble<void(uint32_t)>(0x82128F68, [&](uint32_t key) { released.push_back(key); });
  RegisterDouble<void(uint32_t, uint32_t)>(0x8211F8C8, [this](uint32_t volume, uint32_t node) {
    Log("EnterVolume(" + Hex(volume) + "," + Hex(node) + ")");
  });
  // Slot 0's node is marked: it goes into the volume of the main object (the distinguished
  // record's node), and gets that volume in its volume component.
  const uint32_t main_node = Allocate(128), main_object = Allocate(44), main_volume = Allocate(28);
  const uint32_t record = Allocate(20);
  PlantU32(0x82C06820, record);
  PlantU32(record + 4, main_node);
  PlantU32(main_node + 4, main_object);
  PlantU32(main_object + 32, main_volume);
  PlantU32(main_volume, kVolumeA);
  const uint32_t pool_volume = Allocate(28);
  PlantU32(Live(0) + 32, pool_volume);
  PlantU32(Node(0) + 48, 0x21);
  kReleaseObjectPool();
  EXPECT_EQ(ReadU32(pool_volume), kVolumeA);
  EXPECT_EQ(released, (std::vector<uint32_t>{0x10000, 0x10002}));  // slot 1 has no descriptor
  const std::vector<std::string> calls = Take();
  // The marked node is handled first: the mark is taken off, the volume is stored, and only then
  // does the node enter that volume.
  EXPECT_EQ(calls[0], "Unmark(" + Hex(Node(0)) + ")");
  EXPECT_EQ(calls[1], "SetVolume(" + Hex(kVolumeA) + ")");
  EXPECT_EQ(calls[2], "EnterVolume(" + Hex(kVolumeA) + "," + Hex(Node(0)) + ")");
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& s) { return s.rfind("Unlink", 0) == 0; }),
            2);
  // The slot count stays at 3; only the three array pointers are cleared.
  EXPECT_EQ(ReadU32(kPoolAddress + 0), 3u);
  EXPECT_EQ(ReadU32(kPoolAddress + 16), 0u);
  EXPECT_EQ(ReadU32(kPoolAddress + 20), 0u);
  EXPECT_EQ(ReadU32(kPoolAddress + 24), 0u);
}

// An id counts as spawned when it is at least 0x10000 as a signed number, so 0x7FFFFFFF passes and
// 0xFFFFFFFF, which is -1, does not. Smaller ids must equal the id of some template's descriptor:
// 0x100 and 0x200 do, 0x300 does not.
TEST_F(SpawnTest, IsSpawnableObjectByInstanceIdAndTemplates) {
  BuildPool(1);
  const uint32_t object = Allocate(44);
  const uint32_t descriptor = Allocate(0x70);
  PlantU32(object + 4, descriptor);
  struct Case {
    uint32_t id;
    uint32_t expected;
  };
  PlantU32(descriptor + 8, 0x100);
  // The id 0x100 is refused here and accepted below, once a template carries it.
  EXPECT_EQ(kIsSpawnableObject(vdk::GuestPtr<GameObject>(object)), 0u);  // no templates
  AddTemplate(1, {0, 1}, 0x8270A000, 0x200);
  AddTemplate(2, {0}, 0x8270A000);  // no descriptor: passed over
  AddTemplate(3, {1}, 0x8270A000, 0x100);
  for (const Case& c : {Case{0x10000, 1}, Case{0x10005, 1}, Case{0x7FFFFFFF, 1}, Case{0x100, 1},
                        Case{0x200, 1}, Case{0x300, 0}, Case{0xFFFFFFFF, 0}}) {
    PlantU32(descriptor + 8, c.id);
    EXPECT_EQ(kIsSpawnableObject(vdk::GuestPtr<GameObject>(object)), c.expected) << Hex(c.id);
  }
  EXPECT_EQ(kIsSpawnableObject(vdk::GuestPtr<GameObject>(0)), 0u);
}

// Removes the middle, then the last, then the only entry, so each way of repairing the list is
// used once. The entry is found by the key in the object's descriptor; the object itself belongs
// to no template.
TEST_F(SpawnTest, RemoveSpawnTemplateOfObjectUnlinksTheEntryOfItsKey) {
  AddTemplate(1, {1});
  AddTemplate(2, {1});
  AddTemplate(3, {1});
  const uint32_t e1 = ReadU32(kPoolAddress + 4);
  const uint32_t e2 = ReadU32(e1);
  const uint32_t e3 = ReadU32(e2);
  const uint32_t object = Allocate(44);
  const uint32_t descriptor = Allocate(0x70);
  PlantU32(object + 4, descriptor);
  const vdk::GuestPtr<GameObject> ref(object);
  PlantU32(descriptor + 4, 2);
  EXPECT_EQ(kRemoveSpawnTemplateOfObject(ref), e2);
  EXPECT_EQ(ReadU32(e1 + 0), e3);
  EXPECT_EQ(ReadU32(e3 + 4), e1);
  EXPECT_EQ(ReadU32(kPoolAddress + 12), 2u);
  // The first 12 bytes, next, previous and list, must be zero so that the removed entry no longer
  // points into the list.
  EXPECT_EQ(ReadBytes(e2, 12), std::vector<uint8_t>(12, 0));
  PlantU32(descriptor + 4, 3);
  EXPECT_EQ(kRemoveSpawnTemplateOfObject(ref), e3);
  EXPECT_EQ(ReadU32(kPoolAddress + 8), e1);
  EXPECT_EQ(ReadU32(e1 + 0), 0u);
  PlantU32(descriptor + 4, 1);
  EXPECT_EQ(kRemoveSpawnTemplateOfObject(ref), e1);
  EXPECT_EQ(ReadU32(kPoolAddress + 4), 0u);
  EXPECT_EQ(ReadU32(kPoolAddress + 8), 0u);
  EXPECT_EQ(ReadU32(kPoolAddress + 12), 0u);
  // Key 1 is gone by now, so the search finds nothing and returns 0.
  EXPECT_EQ(kRemoveSpawnTemplateOfObject(ref), 0u);
}

TEST_F(SpawnTest, CreateTemplateObjectMakesItsThreeComponentsThenFillsTheDescriptor) {
  std::vector<std::string> order;
  const uint32_t descriptor = 0x8270D000;
  // Plants the descriptor pointer as its function would, because the ids are afterwards written
  // through object + 4. The three arguments land at +0, +4 and +8 of the descriptor in the order
  // they are passed.
  RegisterDouble<void(uint32_t)>(0x82124C08, [&](uint32_t o) {
    order.push_back("descriptor");
    PlantU32(o + 4, descriptor);
  });
  RegisterDouble<void(uint32_t)>(0x82126580, [&](uint32_t) { order.push_back("animation"); });
  RegisterDouble<void(uint32_t)>(0x82124158, [&](uint32_t) { order.push_back("script slot"); });
  const uint32_t object = kCreateTemplateObject(0xFFFFFFFF, 0xFFFFFFFF, 0x10000).address();
  EXPECT_EQ(object, kHeap);
  EXPECT_EQ(allocations_, (std::vector<Allocation>{{44, 0}}));
  EXPECT_EQ(order, (std::vector<std::string>{"descriptor", "animation", "script slot"}));
  EXPECT_EQ(ReadU32(descriptor + 0), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(descriptor + 4), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(descriptor + 8), 0x10000u);
  EXPECT_EQ(kGetRecordWord38(descriptor - 0x38), 0xFFFFFFFFu);
}

// A made object is a live record, of the channel that was current, until its components are
// destroyed or the level gives its channel back; a spawn makes the slot's object live again.
TEST_F(SpawnTest, AnObjectLivesFromItsMakingUntilItsReleaseOrItsChannelsRelease) {
  constexpr uint32_t kFirstChannel = 0x82C07F00;
  constexpr uint8_t kLevelChannel = 2;
  // Cleared here and again at the end, so that records made by one test cannot answer for the same
  // addresses in another.
  ClearLiveRecords();
  RegisterDouble<void(uint32_t)>(0x82124C08,
                                 [this](uint32_t o) { PlantU32(o + 4, Allocate(100)); });
  RegisterDouble<void(uint32_t)>(0x82126580, [](uint32_t) {});
  RegisterDouble<void(uint32_t)>(0x82124158, [](uint32_t) {});
  RegisterRawDouble(KindFunction(1, 12), [](vdk::PPCContext&, uint8_t*) {});  // the descriptor's
  const auto make = [] { return kCreateTemplateObject(0, 0, 0x100).address(); };
  const auto live = [](uint32_t object) {
    return IsLiveRecord(LiveKind::kGameObject, object, sizeof(GameObject));
  };
  // The channel is read when an object is made: kept belongs to channel 0, while level and
  // destroyed belong to channel 2.
  PlantU32(kFirstChannel, 0);
  const uint32_t kept = make();
  PlantU32(kFirstChannel, kLevelChannel);
  const uint32_t level = make();
  const uint32_t destroyed = make();
  EXPECT_TRUE(live(kept) && live(level) && live(destroyed));

  const uint32_t node = Allocate(128);
  PlantU32(node + 0, 2);
  PlantU32(node + 4, destroyed);
  // Called for its effect on the object: once it has run, the object named at +4 of this kind 2
  // node is no longer live.
  kRequireObjectHandle(node);
  EXPECT_FALSE(live(destroyed));
  EXPECT_TRUE(live(kept) && live(level));

  // Channel 2 is still current during this spawn, so the slot's object is recorded under it and
  // goes with level when that channel is given back.
  BuildPool(1);
  AddTemplate(5, {0, 1});
  ASSERT_EQ(Spawn(5), Node(0));
  EXPECT_TRUE(live(Live(0)));

  kRemoveTaggedListItems(kLevelChannel);
  EXPECT_FALSE(live(level));
  EXPECT_FALSE(live(Live(0)));
  EXPECT_TRUE(live(kept));
  ClearLiveRecords();
}

}  // namespace
}  // namespace tavo::engine::objects::pool_test
