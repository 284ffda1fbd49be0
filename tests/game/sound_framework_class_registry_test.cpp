// The class registry and the class records: registration into the name-ordered set, look-up and
// creation by name, the legacy names, the kind checks and the collection of a kind.
#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sound/framework/tree/sound_tree_api.h"
#include "sound_framework_objects_fixture.h"

namespace tavo::sound::framework::test {
namespace {

// The registry carries its own head node 12 bytes in (0x82887D64), and its guard word lies 40
// bytes in (0x82887D80).
constexpr uint32_t kRegistry = 0x82887D58;
constexpr uint32_t kGuard = 0x82887D80;
constexpr uint32_t kHead = 0x82887D64;

// The fifteen registrations of the image: record, name text, size, version, parent, factory.
struct Registration {
  uint32_t record;
  // Where the image keeps the text. The name below holds the bytes that are planted there before
  // registration.
  uint32_t name_address;
  const char* name;
  uint32_t size;
  uint32_t version;
  uint32_t parent;
  // Zero marks an abstract class, which cannot be created by name.
  uint32_t factory;
};
constexpr uint32_t kRoot = 0x8288B148;
constexpr uint32_t kIdObject = 0x8288B118;
constexpr uint32_t kRegistered = 0x82887DCC;
constexpr uint32_t kNamed = 0x8288B0AC;
constexpr uint32_t kResource = 0x8288B0E8;
constexpr uint32_t kWave = 0x82887D88;
constexpr uint32_t kLoadedWave = 0x82887DFC;
constexpr uint32_t kLoadedWaveAlt = 0x82887E2C;
constexpr uint32_t kAssetBase = 0x8288B238;
constexpr uint32_t kAsset = 0x82887E5C;
constexpr uint32_t kKeyed = 0x82887CC0;
constexpr uint32_t kRandom = 0x82887EB0;
constexpr uint32_t kTarget = 0x82887EE0;
constexpr uint32_t kEmitter = 0x82887F10;
constexpr uint32_t kData = 0x82887F40;

// Every parent stands before the classes derived from it. The longest chain runs from
// LoadedWaveAlt over LoadedWave, Wave, Resource, RegisteredObject and IdObject to DataObject. The
// emitter's name starts with byte 0xC3, which a signed comparison would put first and the unsigned
// one puts last.
const Registration kImageClasses[] = {
    {kRoot, 0x8200D938, "DataObject", 0, 0, 0, 0},
    {kIdObject, 0x8200D928, "IdObject", 12, 1, kRoot, 0},
    {kRegistered, 0x8200C190, "RegisteredObject", 16, 1, kIdObject, 0},
    {kNamed, 0x8200D80C, "NamedObject", 24, 2, kRegistered, 0},
    {kResource, 0x8200D8C8, "Resource", 40, 3, kRegistered, 0x82173060},
    {kWave, 0x8200C0E8, "Wave", 100, 1, kResource, 0},
    {kLoadedWave, 0x8200BFB8, "LoadedWave", 104, 1, kWave, 0x82160120},
    {kLoadedWaveAlt, 0x8200BF80, "LoadedWaveAlt", 104, 1, kLoadedWave, 0x821613A8},
    {kAssetBase, 0x8200E068, "AssetTemplateBase", 68, 3, kNamed, 0},
    {kAsset, 0x8200C608, "AssetTemplate", 68, 1, kAssetBase, 0x82162E48},
    {kKeyed, 0x8200BEA0, "KeyedSelector", 44, 1, kNamed, 0x8215C970},
    {kRandom, 0x8200B748, "RandomSelector", 48, 1, kNamed, 0x82164AA0},
    {kTarget, 0x8200C878, "TargetLink", 52, 2, kNamed, 0x821655C8},
    {kEmitter, 0x8200A3E8, "\xC3\xA9mitterTemplate", 76, 2, kNamed, 0x82167EE0},
    {kData, 0x8200B6C0, "DataTemplate", 300, 9, kNamed, 0x821693A0},
};
// The same records in the order of their names as unsigned bytes.
const std::vector<uint32_t> kNameOrder = {
    kAsset, kAssetBase, kRoot,       kData,     kIdObject, kKeyed, kLoadedWave, kLoadedWaveAlt,
    kNamed, kRandom,    kRegistered, kResource, kTarget,   kWave,  kEmitter};

constexpr uint32_t kLegacyLoadedWaveText = 0x8200BFD4;
constexpr uint32_t kLegacyLoadedWaveAltText = 0x8200BF9C;
constexpr uint32_t kProbeText = 0x82600000;  // texts a test looks up

class ClassRegistryTest : public SoundObjectsTest {
 protected:
  void SetUp() override {
    SoundObjectsTest::SetUp();
    // One page holds all looked-up texts. The heaviest user looks up at most 300 names of up to 4
    // letters, each once plain and once with a letter added: 300 * (5 + 6) = 3300 bytes with the
    // terminators, which fits in 4096.
    Commit(kProbeText, 0x1000);
    PlantString(kLegacyLoadedWaveText, "OldLoadedWave");
    PlantString(kLegacyLoadedWaveAltText, "OldLoadedWaveAlt");
  }

  // The name text is planted before the call because registration files the record by the text
  // found at that address. The last argument is zero throughout, so a test that needs an auxiliary
  // function plants it in the record itself.
  void RegisterImageClasses() {
    for (const Registration& r : kImageClasses) {
      PlantString(r.name_address, r.name);
      EXPECT_EQ(
          kRegisterSoundClass(r.record, r.name_address, r.size, r.version, r.parent, r.factory, 0),
          r.record);
    }
  }

  // Every call uses a new address, even for a text planted before, so a look-up that succeeds has
  // compared characters and not addresses. The terminator is counted in: after "Same" at offset 0
  // the next text starts at 5.
  uint32_t Text(const std::string& text) {
    const uint32_t address = kProbeText + next_text_;
    PlantString(address, text);
    next_text_ += static_cast<uint32_t>(text.size()) + 1;
    return address;
  }

  // The records of the registry in set order (bounded).
  std::vector<uint32_t> Walk(uint32_t most = 64) {
    std::vector<uint32_t> records;
    // The registry's first word names the head node, whose own first word is the leftmost node.
    // The walk is over when the successor is the head again; the bound turns a damaged, circular
    // tree into a wrong list instead of a hang.
    const uint32_t head = ReadU32(kRegistry);
    uint32_t node = ReadU32(head);  // leftmost
    for (uint32_t i = 0; node != head && i < most; ++i) {
      // A node starts 4 bytes into its record, so node + 20 is record + 24, the word in which the
      // record keeps its own address.
      records.push_back(ReadU32(node + 20));  // the value word
      node = SoundTreeNext(node);
    }
    return records;
  }

  // Checks the red-black rules under the node; the black height, or -1 after a failure.
  int BlackHeight(uint32_t node, uint32_t parent, int depth) {
    // Nil counts as one black level and red nodes add nothing: a black root with two red leaves
    // gets 1 from each side and returns 2.
    if (node == kNil) return 1;
    // A tree of 300 nodes in balance is no deeper than 17 levels, so passing 64 means that the
    // links run in a circle.
    if (depth > 64) return -1;
    EXPECT_EQ(ReadU32(node + 4), parent) << std::hex << node;
    const uint32_t colour = ReadU32(node + 12);
    EXPECT_TRUE(colour == 0 || colour == kBlack);
    // Colour 0 is red. A missing child is the nil node, whose colour word is read here like any
    // other, so nil has to be black for a red leaf to pass.
    if (colour == 0) {
      EXPECT_EQ(ReadU32(ReadU32(node) + 12), kBlack) << "red node with a red left child";
      EXPECT_EQ(ReadU32(ReadU32(node + 8) + 12), kBlack) << "red node with a red right child";
    }
    const int left = BlackHeight(ReadU32(node), node, depth + 1);
    const int right = BlackHeight(ReadU32(node + 8), node, depth + 1);
    EXPECT_EQ(left, right) << std::hex << node;
    // Two failed sides are both -1 and compare equal, so the sign is tested as well to carry the
    // failure up to the root.
    if (left < 0 || left != right) return -1;
    return left + (colour == kBlack ? 1 : 0);
  }

  void ExpectBalanced() {
    const uint32_t head = ReadU32(kRegistry);
    const uint32_t root = ReadU32(head + 4);
    // An empty set has nil as its root, and there is nothing to check.
    if (root == kNil) return;
    EXPECT_EQ(ReadU32(root + 12), kBlack);
    // The root's parent link names the head node, which is why the head is passed as the expected
    // parent.
    EXPECT_GT(BlackHeight(root, head, 0), 0);
    EXPECT_EQ(ReadU32(kNil + 12), kBlack) << "the nil node stays black";
  }

  uint32_t next_text_ = 0;
};

TEST_F(ClassRegistryTest, TheFirstCallBuildsTheEmptyRegistryOnce) {
  EXPECT_EQ(kGetSoundClassRegistry(), kRegistry);
  EXPECT_EQ(ReadU32(kGuard) & 1u, 1u);
  EXPECT_EQ(ReadU32(kRegistry), kHead);
  EXPECT_EQ(ReadU8(kRegistry + 4), 0u);
  EXPECT_EQ(ReadU32(kRegistry + 8), 0u);
  // In an empty set the leftmost node is the head itself, so a walk stops before its first step.
  EXPECT_EQ(ReadU32(kHead), kHead);      // left
  EXPECT_EQ(ReadU32(kHead + 4), kNil);   // parent
  EXPECT_EQ(ReadU32(kHead + 8), kHead);  // right
  EXPECT_EQ(ReadU32(kHead + 12), 0u);    // colour
  EXPECT_EQ(ReadU32(kHead + 16), 0u);    // key
  EXPECT_EQ(ReadU32(kHead + 20), 0u);    // value
  // A second call keeps what the first built.
  PlantU32(kRegistry + 8, 7);
  // A second build would put the planted count of 7 back to zero.
  EXPECT_EQ(kGetSoundClassRegistry(), kRegistry);
  EXPECT_EQ(ReadU32(kRegistry + 8), 7u);
}

TEST_F(ClassRegistryTest, RegistrationFillsTheRecordAndLinksItByName) {
  RegisterImageClasses();
  EXPECT_EQ(ReadU32(kRegistry + 8), 15u);
  EXPECT_EQ(Walk(), kNameOrder);
  // The links hold node addresses, and the node starts behind the record's size word, hence the 4
  // added to the record.
  EXPECT_EQ(ReadU32(kHead), kAsset + 4) << "leftmost";
  EXPECT_EQ(ReadU32(kHead + 8), kEmitter + 4) << "rightmost: a byte above 0x7F sorts last";
  ExpectBalanced();
  // The record's own fields.
  EXPECT_EQ(ReadU32(kData), 300u);
  // The name's address is kept twice: here as the node's key and again at 28 among the class's own
  // fields.
  EXPECT_EQ(ReadU32(kData + 20), 0x8200B6C0u);
  EXPECT_EQ(ReadU32(kData + 24), kData);
  EXPECT_EQ(ReadU32(kData + 28), 0x8200B6C0u);
  EXPECT_EQ(ReadU32(kData + 32), 9u);
  EXPECT_EQ(ReadU32(kData + 36), 0x821693A0u);
  EXPECT_EQ(ReadU32(kData + 40), 0u);
  // The parent is the last word, which makes a record 48 bytes long.
  EXPECT_EQ(ReadU32(kData + 44), kNamed);
}

TEST_F(ClassRegistryTest, ThreeNamesInAnyOrderWalkInByteOrder) {
  constexpr uint32_t kB = 0x82887000, kA = 0x82887100, kC = 0x82887200;
  // B goes in first, so A and C have to be placed on either side of it, and the order of
  // registration differs from the order of the walk.
  kRegisterSoundClass(kB, Text("B"), 4, 1, 0, 0, 0);
  kRegisterSoundClass(kA, Text("A"), 4, 1, 0, 0, 0);
  kRegisterSoundClass(kC, Text("C"), 4, 1, 0, 0, 0);
  EXPECT_EQ(Walk(), (std::vector<uint32_t>{kA, kB, kC}));
  EXPECT_EQ(ReadU32(kHead), kA + 4);
  EXPECT_EQ(ReadU32(kHead + 8), kC + 4);
  ExpectBalanced();
}

TEST_F(ClassRegistryTest, ADuplicateNameLeavesTheFirstRecordAndTheSecondUnlinked) {
  constexpr uint32_t kFirst = 0x82887000, kSecond = 0x82887100, kOther = 0x82887200;
  kRegisterSoundClass(kFirst, Text("Same"), 4, 1, 0, 0, 0);
  // Bytes 4 to 19 are the node's left, parent and right links and its colour. The marker survives
  // only if the record is never linked into the set.
  for (uint32_t offset = 4; offset < 20; offset += 4)
    PlantU32(kSecond + offset, 0xDEADBEEF);
  // The caller gets its own record back even for a refused name; the return value does not tell
  // whether the record was linked.
  EXPECT_EQ(kRegisterSoundClass(kSecond, Text("Same"), 8, 2, 0, 0, 0), kSecond);
  EXPECT_EQ(ReadU32(kRegistry + 8), 1u);
  for (uint32_t offset = 4; offset < 20; offset += 4)
    EXPECT_EQ(ReadU32(kSecond + offset), 0xDEADBEEFu) << "link word +" << offset;
  EXPECT_EQ(ReadU32(kSecond), 8u) << "the second record is still filled";
  // Names that differ only in case are two classes.
  kRegisterSoundClass(kOther, Text("same"), 4, 1, 0, 0, 0);
  EXPECT_EQ(ReadU32(kRegistry + 8), 2u);
  EXPECT_EQ(kSoundClassRegistryFind(kRegistry, Text("Same")), kFirst);
  EXPECT_EQ(kSoundClassRegistryFind(kRegistry, Text("same")), kOther);
}

TEST_F(ClassRegistryTest, LookUpFindsWholeNamesAndTheLegacyNames) {
  RegisterImageClasses();
  struct Case {
    std::string name;
    uint32_t expected;
  };
  const Case cases[] = {
      {"DataTemplate", kData},
      {"DataObject", kRoot},
      {"\xC3\xA9mitterTemplate", kEmitter},
      {"LoadedWave", kLoadedWave},
      {"LoadedWaveAlt", kLoadedWaveAlt},
      {"OldLoadedWave", kLoadedWave},
      {"OldLoadedWaveAlt", kLoadedWaveAlt},
      {"Data", 0},           // a prefix of two names
      {"DataTemplates", 0},  // extends a name
      {"datatemplate", 0},   // case counts
      {"", 0},
      {"Zebra", 0},
  };
  for (const Case& c : cases) {
    // The text is a fresh copy each time, so the legacy names are recognised by their characters
    // too.
    EXPECT_EQ(kSoundClassRegistryFind(kRegistry, Text(c.name)), c.expected) << c.name;
  }
  EXPECT_EQ(kSoundClassRegistryFind(kRegistry, 0), 0u) << "no text names no class";
  // The alias is the address of the current name: 0x8200BFB8 is where "LoadedWave" stands.
  EXPECT_EQ(kSoundClassNameAlias(kLegacyLoadedWaveText), 0x8200BFB8u);
  EXPECT_EQ(kSoundClassNameAlias(Text("OldLoadedWaveAlt")), 0x8200BF80u);
  const uint32_t other = Text("Wave");
  // A text that is no legacy name comes back as the same address, so the result can be used for
  // the look-up in either case.
  EXPECT_EQ(kSoundClassNameAlias(other), other);
}

TEST_F(ClassRegistryTest, CreationByNameCallsTheFoundFactoryOnly) {
  RegisterImageClasses();
  constexpr uint32_t kMadeWave = 0x82601000;
  std::vector<uint32_t> calls;
  // The factory is handed the record of the class it is to make, which lets the test see which
  // class was resolved.
  RegisterDouble<uint32_t(uint32_t)>(0x82160120, [&](uint32_t record) {
    calls.push_back(record);
    return kMadeWave;
  });
  RegisterDouble<uint32_t(uint32_t)>(0x821613A8, [&](uint32_t record) {
    calls.push_back(record);
    return 0u;  // no memory
  });
  // The made object's slot 1 answers its class record.
  constexpr uint32_t kWaveTable = 0x82602000;
  // The object's first word names its method table, and slot 1 lies 4 bytes into that.
  PlantU32(kMadeWave, kWaveTable);
  PlantU32(kWaveTable + 4, 0x82160108);  // returns the loaded wave's record
  EXPECT_EQ(kSoundCreateObjectByClassName(kRegistry, Text("OldLoadedWave")), kMadeWave);
  EXPECT_EQ(calls, (std::vector<uint32_t>{kLoadedWave}));
  EXPECT_EQ(vdk::guest::CallMethod<uint32_t(uint32_t)>(1, kMadeWave), kLoadedWave);
  EXPECT_EQ(kSoundCreateObjectByClassName(kRegistry, Text("LoadedWaveAlt")), 0u);
  // The second factory did run and returned null, and creation passed that null on to its caller.
  EXPECT_EQ(calls.size(), 2u);
  // Unknown names and abstract classes make nothing and call nothing.
  EXPECT_EQ(kSoundCreateObjectByClassName(kRegistry, Text("NoSuchClass")), 0u);
  EXPECT_EQ(kSoundCreateObjectByClassName(kRegistry, Text("Wave")), 0u);
  EXPECT_EQ(kSoundClassCreateInstance(kRoot), 0u);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(ClassRegistryTest, TheAuxiliaryCallNeedsAFunctionAndAKnownName) {
  RegisterImageClasses();
  // The class is known, but its word at 40 is zero, so the answer is 0 without a call.
  EXPECT_EQ(kSoundClassCallAuxiliary(kRegistry, Text("DataTemplate"), 5), 0u);
  constexpr uint32_t kAux = 0x82160000;
  PlantU32(kData + 40, kAux);
  uint32_t seen = 0;
  RegisterDouble<uint32_t(uint32_t)>(kAux, [&](uint32_t argument) {
    seen = argument;
    return 77u;
  });
  EXPECT_EQ(kSoundClassCallAuxiliary(kRegistry, Text("DataTemplate"), 5), 77u);
  EXPECT_EQ(seen, 5u);
  EXPECT_EQ(kSoundClassCallAuxiliary(kRegistry, Text("NoSuchClass"), 6), 0u);
  // A call made for the unknown name would have left 6 here.
  EXPECT_EQ(seen, 5u);
}

TEST_F(ClassRegistryTest, KindChecksFollowTheParentChain) {
  RegisterImageClasses();
  for (const Registration& r : kImageClasses) {
    EXPECT_EQ(SoundClassIsKindOf(r.record, r.record), 1u) << r.name;
    // A null record is a kind of nothing, so the first argument may be null.
    EXPECT_EQ(SoundClassIsKindOf(0, r.record), 0u) << r.name;
    EXPECT_EQ(kSoundClassIsKindOfName(r.record, 0x8200D938), 1u) << "kind of the root";
    EXPECT_EQ(SoundClassIsAbstract(r.record), r.factory == 0 ? 1u : 0u) << r.name;
  }
  // The whole chain of AssetTemplateBase, its own record included. Resource, checked next, also
  // derives from RegisteredObject but lies on another branch.
  for (uint32_t base : {kAssetBase, kNamed, kRegistered, kIdObject, kRoot})
    EXPECT_EQ(SoundClassIsKindOf(kAssetBase, base), 1u) << std::hex << base;
  EXPECT_EQ(SoundClassIsKindOf(kAssetBase, kResource), 0u);
  EXPECT_EQ(kSoundClassIsKindOfName(kLoadedWaveAlt, Text("Wave")), 1u);
  // The relation holds in one direction only: a loaded wave is a wave, but a wave is not a loaded
  // wave.
  EXPECT_EQ(kSoundClassIsKindOfName(kWave, Text("LoadedWave")), 0u);
  EXPECT_EQ(kSoundClassNameEquals(kLoadedWave, Text("LoadedWave")), 1u);
  // The whole name has to match; neither a shorter nor a longer text that shares its beginning is
  // enough.
  EXPECT_EQ(kSoundClassNameEquals(kLoadedWave, Text("Loaded")), 0u);
  EXPECT_EQ(kSoundClassNameEquals(kLoadedWave, Text("LoadedWaveAlt")), 0u);
  EXPECT_EQ(SoundClassRecordEquals(kWave, kWave), 1u);
  EXPECT_EQ(SoundClassRecordDiffers(kWave, kLoadedWave), 1u);
  // A parent chain that loops (corrupted records) ends unmatched.
  constexpr uint32_t kLoopA = 0x82887000, kLoopB = 0x82887100;
  // The word at 44 is the parent, so the chain runs from A to B to A and never reaches a null
  // parent. Without a bound on the steps the checks below would not return.
  PlantU32(kLoopA + 44, kLoopB);
  PlantU32(kLoopB + 44, kLoopA);
  // The check by name reads the name of each record on the way, so both records need a readable
  // text.
  PlantU32(kLoopA + 28, Text("LoopA"));
  PlantU32(kLoopB + 28, Text("LoopB"));
  EXPECT_EQ(SoundClassIsKindOf(kLoopA, kRoot), 0u);
  EXPECT_EQ(kSoundClassIsKindOfName(kLoopA, Text("Elsewhere")), 0u);
}

TEST_F(ClassRegistryTest, ManyNamesInAnyOrderStayUniqueOrderedAndBalanced) {
  // Short names over a few letters (a byte above 0x7F among them) give prefixes, extensions and
  // repeats; a host map of the first record under each name is the model.
  constexpr uint32_t kRecords = 0x82700000, kNames = 0x82710000, kCount = 300;
  Commit(kRecords, 0x20000);
  // The fixed seed gives the same names on every run, so a failure can be repeated.
  std::mt19937 random(59);
  const char letters[] = {'a', 'b', 'c', '\xE0'};
  // std::string compares its characters as unsigned bytes, which is also the registry's order. The
  // map's own order can therefore serve as the expected walk, with 0xE0 after the letters.
  std::map<std::string, uint32_t> model;
  uint32_t name_address = kNames;
  for (uint32_t i = 0; i < kCount; ++i) {
    std::string name;
    // The length, 1 to 4, is drawn once before the loop starts, and the letters are drawn until it
    // is reached.
    for (uint32_t length = 1 + random() % 4; name.size() < length;)
      name += letters[random() % 4];
    PlantString(name_address, name);
    // Records are packed at their size of 48 bytes. 300 of them take 14400 bytes and end well
    // before the names, which start 65536 bytes on.
    const uint32_t record = kRecords + i * 48;
    for (uint32_t offset = 4; offset < 20; offset += 4)
      PlantU32(record + offset, 0xDEADBEEF);
    kRegisterSoundClass(record, name_address, 4, 1, 0, 0, 0);
    name_address += static_cast<uint32_t>(name.size()) + 1;
    // emplace keeps the entry already present, just as the registry keeps the first record of a
    // name.
    const bool first = model.emplace(name, record).second;
    if (!first) {
      for (uint32_t offset = 4; offset < 20; offset += 4)
        ASSERT_EQ(ReadU32(record + offset), 0xDEADBEEFu) << name << ": a repeat stays unlinked";
    }
    ASSERT_EQ(ReadU32(kRegistry + 8), model.size()) << name;
  }
  std::vector<uint32_t> order;
  for (const auto& [name, record] : model) {
    order.push_back(record);
    EXPECT_EQ(kSoundClassRegistryFind(kRegistry, Text(name)), record) << name;
    // The letter d is not among those the names are made of, so a name extended by it cannot have
    // been registered.
    EXPECT_EQ(kSoundClassRegistryFind(kRegistry, Text(name + "d")), 0u) << name << "d";
  }
  // The default bound of 64 could cut the walk short; no more than 300 records can be linked.
  EXPECT_EQ(Walk(kCount), order);
  EXPECT_EQ(ReadU32(kHead), order.front() + 4) << "leftmost";
  EXPECT_EQ(ReadU32(kHead + 8), order.back() + 4) << "rightmost";
  ExpectBalanced();
}

TEST_F(ClassRegistryTest, LinksThatLoopEndTheDescentWithoutLinking) {
  constexpr uint32_t kB = 0x82887000, kA = 0x82887100, kC = 0x82887200, kZ = 0x82887300;
  kRegisterSoundClass(kB, Text("B"), 4, 1, 0, 0, 0);
  kRegisterSoundClass(kA, Text("A"), 4, 1, 0, 0, 0);
  kRegisterSoundClass(kC, Text("C"), 4, 1, 0, 0, 0);
  // The node's left link is its first word, at record + 4, and the node's address is the same
  // record + 4.
  PlantU32(kA + 4, kA + 4);                           // A's left link names A itself
  // "0" is byte 0x30 and "A" is 0x41, so the descent goes from B to A and then from A to A again.
  // It has to give up, and the count below stays at 3.
  kRegisterSoundClass(kZ, Text("0"), 4, 1, 0, 0, 0);  // sorts before "A": walks left of A
  EXPECT_EQ(ReadU32(kRegistry + 8), 3u);
  // C hangs on the right of B, away from the loop, and is still found.
  EXPECT_EQ(kSoundClassRegistryFind(kRegistry, Text("C")), kC);
}

class ClassSetTest : public ClassRegistryTest {
 protected:
  static constexpr uint32_t kSet = 0x82603000;
  // The keys are record addresses compared as unsigned numbers, so members come out by address and
  // not by name. A node is 20 bytes, with the key in its last word at 16.
  static constexpr SoundTreeDescriptor kSetOrder{.key_kind = SoundTreeKeyKind::kUnsigned32,
                                                 .node_size = 20};

  void SetUp() override {
    ClassRegistryTest::SetUp();
    RegisterImageClasses();
    ASSERT_TRUE(SoundTreeConstruct(vdk::GuestPtr<SoundTree>(kSet), kSetOrder, false));
  }
  void TearDown() override {
    // The set is destroyed before the check because its head node is an allocation too and would
    // still be listed as live.
    SoundTreeDestroy(vdk::GuestPtr<SoundTree>(kSet), kSetOrder);
    EXPECT_TRUE(live_.empty()) << "every node freed";
    ClassRegistryTest::TearDown();
  }

  std::vector<uint32_t> Members() {
    std::vector<uint32_t> members;
    const vdk::GuestPtr<SoundTree> set(kSet);
    uint32_t node = SoundTreeBegin(set);
    for (int i = 0; node != SoundTreeEnd(set) && i < 64; ++i) {
      // The key is the member itself, the address of a class record.
      members.push_back(ReadU32(node + 16));
      node = SoundTreeNext(node);
    }
    return members;
  }
};

TEST_F(ClassSetTest, CollectsTheClassAndEveryDerivedClassOnce) {
  // Wave matches itself, LoadedWave matches through its parent and LoadedWaveAlt through its
  // parent's parent.
  kSoundClassCollectKindOf(kRegistry, kSet, Text("Wave"));
  EXPECT_EQ(Members(), (std::vector<uint32_t>{kWave, kLoadedWave, kLoadedWaveAlt}));
  kSoundClassCollectKindOf(kRegistry, kSet, 0x8200D938);  // the root's name: everything
  std::vector<uint32_t> all;
  for (const Registration& r : kImageClasses)
    all.push_back(r.record);
  // The table lists parents first, while the set is ordered by address, so the expected list is
  // sorted to match.
  std::sort(all.begin(), all.end());
  EXPECT_EQ(Members(), all);
  // The second collection meets all 15 classes, finds three present and adds the other 12.
  EXPECT_EQ(ReadU32(kSet + 8), 15u) << "the three already there are not added again";
}

TEST_F(ClassSetTest, ANodeTheAllocatorRefusesIsNotInserted) {
  kSoundClassCollectKindOf(kRegistry, kSet, Text("LoadedWaveAlt"));
  EXPECT_EQ(Members(), (std::vector<uint32_t>{kLoadedWaveAlt}));
  // Wave and LoadedWave would each need a new node now. Neither gets one, and the set must keep
  // its one member and a count that agrees with it.
  refuse_alloc_ = true;
  kSoundClassCollectKindOf(kRegistry, kSet, Text("Wave"));
  EXPECT_EQ(Members(), (std::vector<uint32_t>{kLoadedWaveAlt}));
  EXPECT_EQ(ReadU32(kSet + 8), 1u);
  refuse_alloc_ = false;
  // Allocation works again here, so it is the unknown name alone that leaves the set unchanged.
  kSoundClassCollectKindOf(kRegistry, kSet, Text("NoSuchClass"));
  EXPECT_EQ(ReadU32(kSet + 8), 1u);
}

TEST_F(ClassSetTest, ASetWithoutItsHeadNodeTakesNothing) {
  constexpr uint32_t kEmptySet = kSet + 0x100;
  refuse_alloc_ = true;
  // Construction needs one allocation for the head node and reports its failure by returning
  // false.
  EXPECT_FALSE(SoundTreeConstruct(vdk::GuestPtr<SoundTree>(kEmptySet), kSetOrder, false));
  // Allocation is allowed again before collecting, so only the missing head node can keep the set
  // empty.
  refuse_alloc_ = false;
  kSoundClassCollectKindOf(kRegistry, kEmptySet, Text("Wave"));
  EXPECT_EQ(ReadU32(kEmptySet), 0u) << "no head node";
  EXPECT_EQ(ReadU32(kEmptySet + 8), 0u);
}

}  // namespace
}  // namespace tavo::sound::framework::test
