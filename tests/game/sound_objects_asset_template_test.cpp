// The asset template and its base: construction defaults, registration, the template's stored
// form (read, written back byte for byte, both byte orders, the level offset negated), the
// language map with the sound language switched, the base's versions 0 to 3, the flag setters,
// resolution, the instances the asset makes, destruction, and hostile language counts.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/exit.h>

#include "game/sound_objects_asset_bytes.h"
#include "game/sound_streams_codec_fixture.h"
#include "sound/framework/classes/class_registry_api.h"
#include "sound/framework/ids/id_registry_api.h"
#include "sound/framework/objects/identified_objects_api.h"
#include "sound/framework/ids/sound_ids_api.h"
#include "sound/objects/objects_api.h"

namespace tavo::sound::objects::test {
namespace {

using streams::test::kCell;
using streams::test::kEmptyBuffer;
using streams::test::kStream;
using streams::test::StreamCodecTest;
namespace fw = framework;

// The table addresses are compared with an object's first word. The record addresses are class
// entries, checked after registration for the size at +0, name at +28, version at +32, factory at
// +36 and parent at +44.
constexpr uint32_t kTemplateTable = 0x8200C4F4;
constexpr uint32_t kBaseTable = 0x8200DF20;
constexpr uint32_t kTemplateRecord = 0x82887E5C;
constexpr uint32_t kBaseRecord = 0x8288B238;
constexpr uint32_t kNamedRecord = 0x8288B0AC;
constexpr uint32_t kTemplateName = 0x8200C608;
constexpr uint32_t kBaseName = 0x8200E068;
// The record a template's reference points at, from +64, while it names no asset. SetUp gives it
// count 0 and the invalid id, so comparing RecordOf with this address shows whether a read has
// touched the reference.
constexpr uint32_t kNullRecord = 0x8288AE68;
constexpr uint32_t kInvalidIdAddress = 0x828879A0;
constexpr uint64_t kInvalidId = 0x00000000FFFFFFFFull;
// The end node of the language map: the head of an empty map has this address as its root, at +4.
constexpr uint32_t kNil = 0x8283757C;
constexpr uint32_t kLanguage = 0x82887F74;
constexpr uint32_t kLanguageGuard = 0x82887F78;
// The word that holds the listener's address, not the listener itself. While it is 0 a new
// instance is reported to nobody.
constexpr uint32_t kListener = 0x8288B0A8;
constexpr uint32_t kRegisteredSetId = 0x8215FFC0;
// The doubles' code addresses.
constexpr uint32_t kAssetDeleteCode = 0x82170300;
constexpr uint32_t kAssetCreateCode = 0x82170304;
constexpr uint32_t kListenerCreatedCode = 0x82170308;
// Test objects: an asset (a registered object with a table of doubles) and a listener.
constexpr uint32_t kAssetTable = 0x82C20000;
// A planted object, not a heap block, so nothing may free it. The delete double just records the
// call, and a test that files the object takes it out of the registry again.
constexpr uint32_t kAsset = 0x82C20040;
constexpr uint32_t kListenerObject = 0x82C20080;
constexpr uint32_t kListenerTable = 0x82C200A0;
constexpr uint32_t kOut = 0x82C20100;  // object +0, found +4, id +8, pending +16
constexpr uint32_t kInstance = 0x82C20200;

// As numbers the codes run kGerman, kEnglish, kFrench. That order decides how the map is written
// and which entry stands in for a language it lacks.
constexpr uint32_t kEnglish = 0x656E2020;
constexpr uint32_t kGerman = 0x64652020;  // below kEnglish and kFrench
constexpr uint32_t kFrench = 0x66722020;

class AssetTemplateTest : public StreamCodecTest {
 protected:
  void SetUp() override {
    StreamCodecTest::SetUp();
    // The length of the exit list before the test, so that TearDown can tell whether the test
    // added routines to it.
    exit_routines_ = vdk::crt::ExitListSize();
    SetSettings(0, 0);
    // The constants behind a new template's floats: 0.0 appears at +24, 1.0 at +28 and 0.5 at +56.
    PlantFloat(0x82005390, 0.0f);
    PlantFloat(0x82005388, 1.0f);
    PlantFloat(0x820056A8, 0.5f);
    PlantU64(kInvalidIdAddress, kInvalidId);
    PlantU32(kNullRecord, 0);
    PlantU64(kNullRecord + 4, kInvalidId);
    PlantU32(kNullRecord + 12, 0);
    PlantU32(kNil + 12, 1);  // black
    PlantU32(kLanguageGuard, 1);
    PlantU32(kLanguage, kEnglish);
    PlantU32(kListener, 0);
    PlantAssetTemplateClassTables();
    // The position in the list is the slot: delete is slot 0 at +0, the registered object's id
    // setter is slot 4 at +16, and create is slot 6 at +24. The listener's table has its created
    // call in slot 2, at +8.
    PlantWords(kAssetTable, {kAssetDeleteCode, 0, 0, 0, kRegisteredSetId, 0, kAssetCreateCode});
    PlantWords(kListenerTable, {0, 0, kListenerCreatedCode});
    PlantU32(kListenerObject, kListenerTable);
    BindRegisteredSlots();
    // Ids come out as 0x100000001, 0x100000002 and so on. The high word of 1 keeps them apart from
    // the ids the tests store, whose high words are 0, 0xA or 0xB.
    RegisterDouble(fw::kGenerateSoundId, [this](vdk::GuestPtr<fw::SoundId> id) {
      PlantU64(id.address(), 0x0000000100000000ull + ++generated_);
    });
    // Records the call and frees nothing, so the asset stays filed in the id registry after its
    // deletion.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kAssetDeleteCode,
                                                 [this](uint32_t asset, uint32_t flags) {
                                                   asset_deletes_.push_back({asset, flags});
                                                   return asset;
                                                 });
    // Hands back a fixed address with no object behind it; the tests compare the address and never
    // read through it.
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kAssetCreateCode,
                                                 [this](uint32_t asset, uint32_t owner) {
                                                   creations_.push_back({asset, owner});
                                                   return kInstance;
                                                 });
    RegisterDouble<void(uint32_t, uint32_t, uint32_t)>(
        kListenerCreatedCode, [this](uint32_t listener, uint32_t owner, uint32_t object) {
          reports_.push_back({listener, owner, object});
        });
  }
  void TearDown() override {
    // Templates go before the registry, because their ids and references are still filed in it.
    // Flag 1 also frees the memory.
    for (const uint32_t t : templates_)
      fw::kDataObjectDelete(t, 1);
    // Skipped when the test never used the registry, as the getter called here would itself be a
    // use of it.
    if (registry_used_) fw::SoundIdRegistryDestruct(fw::kGetSoundIdRegistry());
    // Run only when the list has grown since SetUp, so a test that registered nothing leaves it
    // alone.
    if (vdk::crt::ExitListSize() > exit_routines_) vdk::crt::RunExitList();
    StreamCodecTest::TearDown();
  }

  // Word k lands at address + 4 * k. Zeros are written too, so empty table slots are really 0 and
  // not what the memory held before.
  void PlantWords(uint32_t address, const std::vector<uint32_t>& words) {
    for (size_t k = 0; k < words.size(); ++k)
      PlantU32(address + 4 * static_cast<uint32_t>(k), words[k]);
  }
  // A new template, deleted at the end of the test.
  uint32_t NewTemplate() {
    // Set here for the tests that come through this helper. Tests that work only with NewBase, or
    // create by class name, have to set it themselves.
    registry_used_ = true;
    const uint32_t t = kSoundAssetTemplateCreate();
    EXPECT_NE(t, 0u);
    templates_.push_back(t);
    return t;
  }
  // Call this before a test destroys a template by hand; otherwise TearDown would delete the same
  // block a second time.
  void Forget(uint32_t t) { std::erase(templates_, t); }
  // The asset object filed in the id registry under the id.
  void LoadAsset(uint64_t id) {
    // The table goes in first because the registry is handed a complete object: table at +0, id at
    // +4. Pair each call with a detach of kAsset before the test ends.
    PlantU32(kAsset, kAssetTable);
    PlantU64(kAsset + 4, id);
    fw::kSoundIdRegistryAttach(fw::kGetSoundIdRegistry(), kAsset);
  }
  void Read(uint32_t t, const AssetBytes& bytes) {
    // Gives the stream a new set of bytes for each call, so one template can be read several times
    // within a test.
    SetStreamBytes(bytes);
    kSoundAssetTemplateRead(t, kStream);
  }
  // Two steps: the word at +20 is the address of the text, not the text.
  std::string Name(uint32_t t) { return ReadString(ReadU32(t + 20)); }
  // The record is shared through the id registry: its count is at +0 and the id it stands for at
  // +4.
  uint32_t RecordOf(uint32_t t) { return ReadU32(t + 64); }

  // The defaulted comparison lets EXPECT_EQ compare whole call logs, so a missing, extra or
  // reordered call fails as well as a wrong argument.
  struct Pair {
    uint32_t a, b;
    bool operator==(const Pair&) const = default;
  };
  struct Triple {
    uint32_t a, b, c;
    bool operator==(const Triple&) const = default;
  };
  uint32_t exit_routines_ = 0;
  bool registry_used_ = false;
  uint32_t generated_ = 0;
  std::vector<uint32_t> templates_;
  std::vector<Pair> asset_deletes_, creations_;
  std::vector<Triple> reports_;
};

// The common sample. Its floats differ from the constructor's 0.0, 1.0 and 0.5, so a field the
// read skips shows up. The flags equal the default 0x1C, which has 0x02 clear, so the record ends
// in one asset id and not in a language list.
const AssetTemplateFields kDoor{
    0x0000000A00000077ull, "door_creak", -6.0f, 0.75f, 0.25f, 0x1C, 0x0000000B00000001ull, {}};

// The flags start as 0x10 + 0x08 + 0x04 = 0x1C; with 0x02 clear the template is not localized. The
// empty map is a head node whose +0 and +8 words point back at itself.
TEST_F(AssetTemplateTest, ANewTemplateHasTheDefaultsAndAnEmptyLanguageMap) {
  const uint32_t t = NewTemplate();
  EXPECT_EQ(ReadU32(t), kTemplateTable);
  EXPECT_EQ(ReadU32(t + 16), 0u);
  EXPECT_EQ(ReadU32(t + 20), kEmptyBuffer);
  EXPECT_EQ(ReadFloat(t + 24), 0.0f);
  EXPECT_EQ(ReadFloat(t + 28), 1.0f);
  EXPECT_EQ(ReadFloat(t + 56), 0.5f);
  EXPECT_EQ(ReadU8(t + 60), 0x1Cu);
  EXPECT_EQ(RecordOf(t), kNullRecord);
  const uint32_t head = ReadU32(t + 40);
  ASSERT_NE(head, 0u);
  EXPECT_EQ(ReadU32(t + 48), 0u);
  EXPECT_EQ(ReadU32(head), head);
  EXPECT_EQ(ReadU32(head + 8), head);
  EXPECT_EQ(ReadU32(head + 4), kNil);
  EXPECT_EQ(kSoundAssetTemplateIsLocalized(t), 0u);
  EXPECT_EQ(kSoundAssetTemplateGetClassEntry(t), kTemplateRecord);

  // The base alone carries the base's table.
  const uint32_t block = fw::kSoundAlloc(68);
  kSoundAssetTemplateBaseConstruct(block);
  EXPECT_EQ(ReadU32(block), kBaseTable);
  EXPECT_EQ(ReadU8(block + 60), 0x1Cu);
  fw::kDataObjectDelete(block, 1);
}

TEST_F(AssetTemplateTest, CreateReturnsZeroWithoutMemory) {
  // Calls create directly and not through NewTemplate, which would report the expected 0 as a
  // failure and list it for deletion.
  refuse_allocations_ = true;
  EXPECT_EQ(kSoundAssetTemplateCreate(), 0u);
}

TEST_F(AssetTemplateTest, BothClassesRegisterAndTheTemplateIsCreatedByName) {
  PlantString(kBaseName, "TestAssetBase");
  PlantString(kTemplateName, "TestAsset");
  // Both version words are cleared first, so the 3 and the 1 checked below must come from the
  // registration.
  PlantU32(kBaseRecord + 32, 0);
  PlantU32(kTemplateRecord + 32, 0);
  RegisterSoundAssetTemplateClasses();
  struct Expected {
    uint32_t record, name, version, factory, parent;
  };
  // The parents form a chain from the template to the base to the named object. The base has
  // factory 0, which is why creating it by name at the end gives 0.
  for (const Expected e : {Expected{kBaseRecord, kBaseName, 3, 0, kNamedRecord},
                           Expected{kTemplateRecord, kTemplateName, 1, 0x82162E48, kBaseRecord}}) {
    EXPECT_EQ(ReadU32(e.record), 68u);
    EXPECT_EQ(ReadU32(e.record + 28), e.name);
    EXPECT_EQ(ReadU32(e.record + 32), e.version);
    EXPECT_EQ(ReadU32(e.record + 36), e.factory);
    EXPECT_EQ(ReadU32(e.record + 44), e.parent);
  }
  registry_used_ = true;
  const uint32_t t = fw::kSoundCreateObjectByClassName(fw::kGetSoundClassRegistry(), kTemplateName);
  ASSERT_NE(t, 0u);
  // Created without NewTemplate, so it has to be listed by hand for TearDown to delete it.
  templates_.push_back(t);
  EXPECT_EQ(ReadU32(t), kTemplateTable);
  EXPECT_EQ(fw::kSoundCreateObjectByClassName(fw::kGetSoundClassRegistry(), kBaseName), 0u);
}

TEST_F(AssetTemplateTest, TheStoredFormReadsInBothByteOrdersAndWritesBackByteForByte) {
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped);
    // The second setting is the byte order for reading. It has to match the order the sample bytes
    // are built in.
    SetSettings(0, swapped ? 1 : 0);
    const uint32_t t = NewTemplate();
    Read(t, AssetTemplateBytes(kDoor, swapped));
    EXPECT_FALSE(streams::StreamFailed(kStream));
    // The read must use up the record exactly. One byte more or less would put whatever follows in
    // the stream out of step.
    EXPECT_EQ(position_, data_.size());
    EXPECT_EQ(ReadU64(t + 4), kDoor.id);
    // The stored version, here the template class's 1, is kept in the object at +16; it was 0
    // after construction.
    EXPECT_EQ(ReadU32(t + 16), 1u);
    EXPECT_EQ(Name(t), "door_creak");
    EXPECT_EQ(ReadFloat(t + 24), -6.0f);
    EXPECT_EQ(ReadFloat(t + 28), 0.75f);
    EXPECT_EQ(ReadFloat(t + 56), 0.25f);
    EXPECT_EQ(ReadU8(t + 60), 0x1Cu);
    EXPECT_EQ(ReadU64(t + 32), kDoor.asset_id);
    EXPECT_EQ(ReadU64(RecordOf(t) + 4), kDoor.asset_id);
    EXPECT_EQ(ReadU32(t + 48), 0u);  // the language map is not touched
  }
  // Back to the native order before writing. The front template is the one read in the first,
  // unswapped pass.
  SetSettings(0, 0);
  kSoundAssetTemplateWrite(templates_.front(), kStream);
  EXPECT_EQ(TakeWritten(), AssetTemplateBytes(kDoor));
}

TEST_F(AssetTemplateTest, TheLevelOffsetIsStoredNegated) {
  const AssetBytes bytes = AssetTemplateBytes(kDoor);
  // id 8, version 4, name 4 + 10, then the level offset: 6.0.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 26, bytes.begin() + 30)),
            (std::vector<uint8_t>{0x40, 0xC0, 0x00, 0x00}));
  // The stored 0x40C00000 is +6.0, while -6.0 would begin with 0xC0. The read flips the sign back,
  // so the object holds the -6.0 of the sample.
  const uint32_t t = NewTemplate();
  Read(t, bytes);
  EXPECT_EQ(ReadFloat(t + 24), -6.0f);
}

// 0x1E is the usual 0x1C plus 0x02, the localized flag. With it set the record ends in a count and
// 12-byte entries, each a 4-byte code and an 8-byte id, in place of the single asset id.
AssetTemplateFields Localized(std::vector<std::pair<uint32_t, uint64_t>> languages) {
  AssetTemplateFields f = kDoor;
  f.flags = 0x1E;
  f.languages = std::move(languages);
  return f;
}

TEST_F(AssetTemplateTest, ALocalizedTemplateNamesTheCurrentLanguagesAssetElseTheSmallestCodes) {
  // French is stored first although its code is larger, so neither the fallback nor the written
  // order can come from the order in the stream.
  const AssetTemplateFields f = Localized({{kFrench, 0xF00D}, {kGerman, 0xD00D}});
  struct Case {
    uint32_t language;
    uint64_t asset;
  };
  // English is not in the map, so that case falls back to the smallest code, German, and takes
  // 0xD00D. The language is planted before the read because the read itself picks the asset.
  for (const Case c : {Case{kFrench, 0xF00D}, Case{kGerman, 0xD00D}, Case{kEnglish, 0xD00D}}) {
    SCOPED_TRACE(c.language);
    PlantU32(kLanguage, c.language);
    const uint32_t t = NewTemplate();
    Read(t, AssetTemplateBytes(f));
    EXPECT_EQ(position_, data_.size());
    EXPECT_EQ(kSoundAssetTemplateIsLocalized(t), 1u);
    EXPECT_EQ(ReadU32(t + 48), 2u);
    EXPECT_EQ(ReadU64(t + 32), c.asset);
    EXPECT_EQ(ReadU64(RecordOf(t) + 4), c.asset);
  }
  // Written back in ascending code order.
  kSoundAssetTemplateWrite(templates_.front(), kStream);
  EXPECT_EQ(TakeWritten(), AssetTemplateBytes(Localized({{kGerman, 0xD00D}, {kFrench, 0xF00D}})));
}

TEST_F(AssetTemplateTest, ARepeatedLanguageKeepsItsFirstIdAndTheCountGovernsWhatIsRead) {
  PlantU32(kLanguage, kGerman);
  const uint32_t t = NewTemplate();
  // Three entries are stored under a count of 3. The second German one is consumed to stay in step
  // but not inserted, so the map ends with two and German keeps id 1.
  Read(t, AssetTemplateBytes(Localized({{kGerman, 1}, {kGerman, 2}, {kFrench, 3}})));
  EXPECT_EQ(position_, data_.size());
  EXPECT_EQ(ReadU32(t + 48), 2u);
  EXPECT_EQ(ReadU64(t + 32), 1u);
}

TEST_F(AssetTemplateTest, ALocalizedTemplateWithNoEntriesKeepsItsAssetId) {
  const uint32_t t = NewTemplate();
  Read(t, AssetTemplateBytes(kDoor));
  // With a count of 0 there is no entry to pick, not even a smallest code, so the id from the
  // first read stays in force.
  Read(t, AssetTemplateBytes(Localized({})));
  EXPECT_EQ(position_, data_.size());
  EXPECT_EQ(ReadU64(t + 32), kDoor.asset_id);
  EXPECT_EQ(ReadU64(RecordOf(t) + 4), kDoor.asset_id);
}

TEST_F(AssetTemplateTest, ReadingTheSameAssetIdAgainKeepsTheReferencesRecord) {
  const uint32_t t = NewTemplate();
  Read(t, AssetTemplateBytes(kDoor));
  // The count is compared as well as the address: taking a second hold on the same record would
  // keep the address but raise the count.
  const uint32_t record = RecordOf(t);
  const uint32_t count = ReadU32(record);
  Read(t, AssetTemplateBytes(kDoor));
  EXPECT_EQ(RecordOf(t), record);
  EXPECT_EQ(ReadU32(record), count);
}

TEST_F(AssetTemplateTest, InstancesComeFromTheLoadedAssetAndAreReported) {
  const uint32_t t = NewTemplate();
  Read(t, AssetTemplateBytes(kDoor));
  // The listener is in place before the first attempt, so the empty report list shows that a
  // failed creation is not reported.
  PlantU32(kListener, kListenerObject);
  EXPECT_EQ(kSoundAssetTemplateCreateInstance(t), 0u);  // the asset is not loaded
  EXPECT_TRUE(creations_.empty());
  EXPECT_TRUE(reports_.empty());

  LoadAsset(kDoor.asset_id);
  EXPECT_EQ(kSoundAssetTemplateCreateInstance(t), kInstance);
  // The asset's create slot gets the asset and the template as owner; the listener then gets
  // itself, the template and the new instance.
  EXPECT_EQ(creations_, (std::vector<Pair>{{kAsset, t}}));
  EXPECT_EQ(reports_, (std::vector<Triple>{{kListenerObject, t, kInstance}}));
  // Without a listener the instance is still made, and the report list stays at the one entry from
  // before.
  PlantU32(kListener, 0);
  EXPECT_EQ(kSoundAssetTemplateCreateInstance(t), kInstance);
  EXPECT_EQ(reports_.size(), 1u);

  // Destroying the template deletes the loaded asset it names.
  Forget(t);
  fw::kDataObjectDelete(t, 1);
  EXPECT_EQ(asset_deletes_, (std::vector<Pair>{{kAsset, 1}}));
  // The delete double left the asset filed, so it is taken out by hand before TearDown destroys
  // the registry.
  fw::kSoundIdRegistryDetach(fw::kGetSoundIdRegistry(), kAsset);
}

TEST_F(AssetTemplateTest, ATemplateNamingItsOwnIdAsItsAssetIsDestroyedOnce) {
  AssetTemplateFields self = kDoor;
  // Reading the record files the template under its id, so a reference to that same id resolves to
  // the template.
  self.asset_id = self.id;
  const uint32_t t = NewTemplate();
  Read(t, AssetTemplateBytes(self));
  ASSERT_EQ(fw::kSoundRefGetObject(t + static_cast<uint32_t>(offsetof(SoundAssetTemplate, asset))),
            t)
      << "the reference finds the template itself";
  Forget(t);
  // The empty delete log adds little here, as the template does not use the table of doubles; the
  // point is that this call returns.
  fw::kDataObjectDelete(t, 1);  // deleting itself again from its destructor would never end
  EXPECT_TRUE(asset_deletes_.empty());
}

TEST_F(AssetTemplateTest, DestroyingATemplateWithNoAssetDeletesNothingAndFreesItsParts) {
  const uint32_t t = NewTemplate();
  // English is current but missing, so the reference names German's id 1. No object is filed under
  // it, hence there is nothing to delete.
  Read(t, AssetTemplateBytes(Localized({{kGerman, 1}, {kFrench, 2}})));
  Forget(t);
  // Calls the destructor and not the deleting slot, so the object's first word can still be read;
  // the block is then freed by hand.
  kSoundAssetTemplateDestruct(t);  // the memory is kept
  EXPECT_TRUE(asset_deletes_.empty());
  EXPECT_EQ(ReadU32(t), 0x8200D930u);  // the data-object root's table: every step ran
  fw::kSoundFree(t);
}

TEST_F(AssetTemplateTest, SetNameAndTheFlagSettersChangeOnlyTheirFields) {
  const uint32_t t = NewTemplate();
  PlantString(kCell, "renamed");
  kSoundAssetTemplateSetName(t, kCell);
  EXPECT_EQ(Name(t), "renamed");
  // Starting from 0x1C, clearing 0x18 leaves 0x04. Setting 0x21 gives 0x25, and the 7 shows that
  // any nonzero value counts as set. Adding 0x02 gives 0x27, which makes the template localized.
  SoundAssetTemplateSetFlags(t, 0x18, 0);
  EXPECT_EQ(ReadU8(t + 60), 0x04u);
  SoundAssetTemplateSetFlags(t, 0x21, 7);
  EXPECT_EQ(ReadU8(t + 60), 0x25u);
  SoundAssetTemplateSetFlags(t, 0x02, 1);
  EXPECT_EQ(kSoundAssetTemplateIsLocalized(t), 1u);
}

// One row of the resolution table. The two flag bytes work in both directions: going in they say
// whether the object or the id is wanted, coming out they say whether the asset was found or is
// still pending.
struct ResolveCase {
  const char* what;
  bool named;  // the reference names a real id
  bool loaded;
  uint8_t found_in, pending_in;
  bool object_written, id_written;
  uint8_t found_out, pending_out;
};

TEST_F(AssetTemplateTest, ResolutionWritesTheObjectOrTheIdOnlyWhenAsked) {
  // The outgoing flags do not depend on the incoming ones. For a loaded asset that is not wanted,
  // found goes in as 0 and comes out as 1 while the object cell stays untouched.
  const ResolveCase cases[] = {
      {"no id", false, false, 1, 1, false, false, 0, 0},
      {"loaded, wanted", true, true, 1, 0, true, false, 1, 0},
      {"loaded, not wanted", true, true, 0, 1, false, false, 1, 0},
      {"not loaded, wanted", true, false, 0, 1, false, true, 0, 1},
      {"not loaded, not wanted", true, false, 1, 0, false, false, 0, 1},
  };
  for (const ResolveCase& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t t = NewTemplate();
    if (c.named) Read(t, AssetTemplateBytes(kDoor));
    if (c.loaded) LoadAsset(kDoor.asset_id);
    // Filler patterns that no result equals, so an unwanted write to either cell is noticed.
    PlantU32(kOut, 0xAAAAAAAA);
    PlantU64(kOut + 8, 0xBBBBBBBBBBBBBBBBull);
    PlantU8(kOut + 4, c.found_in);
    PlantU8(kOut + 16, c.pending_in);
    SoundAssetTemplateResolve(t, kOut, kOut + 4, kOut + 8, kOut + 16);
    EXPECT_EQ(ReadU32(kOut), c.object_written ? kAsset : 0xAAAAAAAAu);
    EXPECT_EQ(ReadU64(kOut + 8), c.id_written ? kDoor.asset_id : 0xBBBBBBBBBBBBBBBBull);
    EXPECT_EQ(ReadU8(kOut + 4), c.found_out);
    EXPECT_EQ(ReadU8(kOut + 16), c.pending_out);
    // Detached in each round, because the last two rows use the same id and need it to find
    // nothing.
    if (c.loaded) fw::kSoundIdRegistryDetach(fw::kGetSoundIdRegistry(), kAsset);
  }
}

// The base's own stored form on an object carrying the base's table (its class version 3).
uint32_t NewBase() {
  // Unlike NewTemplate this does not list the block, so each caller deletes it itself.
  const uint32_t block = fw::kSoundAlloc(68);
  kSoundAssetTemplateBaseConstruct(block);
  return block;
}

struct VersionCase {
  uint32_t version;
  uint8_t stored_flags;
  uint8_t flags_after;
};

TEST_F(AssetTemplateTest, TheBaseReadsVersionsZeroToThreeAndWritesTheCurrentLayout) {
  registry_used_ = true;
  // The object starts at 0x1C. For version 2 with 0x04 stored, the booleans clear 0x10 and 0x08
  // and leave 0x04, then 0x10 is set again: 0x14. For version 1 with 0x01 stored, only that bit is
  // added: 0x1D.
  const VersionCase cases[] = {
      {3, 0x21, 0x21},  // the byte as stored
      {4, 0x21, 0x21},  // read as version 3
      {2, 0x04, 0x14},  // 0x10 and 0x08 cleared by the stored boolean, then 0x10 set
      {2, 0x19, 0x19},  // 0x04 cleared by its boolean
      {1, 0x01, 0x1D},  // five booleans ignored, 0x10 set, 0x20 cleared
      {0, 0x00, 0x1C},
  };
  for (const VersionCase& c : cases) {
    SCOPED_TRACE(c.version);
    AssetTemplateFields f = kDoor;
    // Neither the constructor's 0.0 nor the sample's -6.0, so the value can only come from this
    // record.
    f.level_offset = 3.5f;
    f.flags = c.stored_flags;
    const uint32_t base = NewBase();
    SetStreamBytes(AssetRefBytes(f, c.version));
    SoundAssetTemplateBaseRead(base, kStream);
    EXPECT_EQ(position_, data_.size());
    // The version is kept as stored, so a record marked 4 leaves 4 here although it was read as
    // version 3.
    EXPECT_EQ(ReadU32(base + 16), c.version);
    // Versions 0 and 1 carry no name, so it stays empty.
    EXPECT_EQ(Name(base), c.version >= 2 ? "door_creak" : "");
    EXPECT_EQ(ReadFloat(base + 24), 3.5f);
    EXPECT_EQ(ReadU8(base + 60), c.flags_after);
    EXPECT_EQ(ReadU64(base + 32), kDoor.asset_id);
    if (c.version == 3) {
      SoundAssetTemplateBaseWrite(base, kStream);
      EXPECT_EQ(TakeWritten(), AssetRefBytes(f, 3));
    }
    fw::kDataObjectDelete(base, 1);
  }
}

// The older forms end with 0x20 clear and 0x10 set, whatever the object held before the read.
TEST_F(AssetTemplateTest, TheOlderFormsClear0x20AndSet0x10WhateverTheObjectHeld) {
  registry_used_ = true;
  for (const uint32_t version : {0u, 1u, 2u}) {
    SCOPED_TRACE(version);
    AssetTemplateFields f = kDoor;
    f.flags = 0x00;
    const uint32_t base = NewBase();
    // Turns the default 0x1C into 0x3C and then 0x2C, the opposite of what the read must leave in
    // both bits. The mask 0x30 below ignores the other flags.
    SoundAssetTemplateSetFlags(base, 0x20, 1);
    SoundAssetTemplateSetFlags(base, 0x10, 0);
    SetStreamBytes(AssetRefBytes(f, version));
    SoundAssetTemplateBaseRead(base, kStream);
    EXPECT_EQ(position_, data_.size());
    EXPECT_EQ(ReadU8(base + 60) & 0x30, 0x10);
    fw::kDataObjectDelete(base, 1);
  }
}

TEST_F(AssetTemplateTest, TheBasesLocalizedFormEndsInTheLanguageMap) {
  registry_used_ = true;
  // French is not the smallest code, so getting its id 6 proves the lookup by language and not the
  // fallback.
  PlantU32(kLanguage, kFrench);
  for (const uint32_t version : {1u, 2u, 3u}) {
    SCOPED_TRACE(version);
    const uint32_t base = NewBase();
    SetStreamBytes(AssetRefBytes(Localized({{kGerman, 5}, {kFrench, 6}}), version));
    SoundAssetTemplateBaseRead(base, kStream);
    EXPECT_EQ(position_, data_.size());
    EXPECT_EQ(ReadU8(base + 60) & 0x02, 0x02);
    EXPECT_EQ(ReadU32(base + 48), 2u);
    EXPECT_EQ(ReadU64(base + 32), 6u);
    fw::kDataObjectDelete(base, 1);
  }
}

TEST_F(AssetTemplateTest, ALanguageCountPastTheStreamIsRefusedBeforeAnyEntryIsRead) {
  const uint32_t t = NewTemplate();
  Read(t, AssetTemplateBytes(kDoor));
  const uint32_t record = RecordOf(t);
  AssetBytes bytes = AssetTemplateBytes(Localized({{kGerman, 1}}));
  // The count word (after the flags byte) claims a million languages.
  const size_t count_at = bytes.size() - 16;
  // 0x000F4240 is 1000000, which would need 12000000 bytes of entries where 12 are left.
  bytes[count_at] = 0x00;
  bytes[count_at + 1] = 0x0F;
  bytes[count_at + 2] = 0x42;
  bytes[count_at + 3] = 0x40;
  Read(t, bytes);
  EXPECT_TRUE(streams::StreamFailed(kStream));
  EXPECT_EQ(ReadU32(t + 48), 0u);  // not even the one entry the stream holds
  EXPECT_EQ(RecordOf(t), record);  // the reference stays as it was
}

TEST_F(AssetTemplateTest, AStreamEndingInsideTheLanguagesKeepsTheEntriesRead) {
  const uint32_t t = NewTemplate();
  const AssetBytes bytes = AssetTemplateBytes(Localized({{kGerman, 1}, {kFrench, 2}}));
  // Reading stops 4 bytes early, in the middle of French's 8-byte id. The German entry is complete
  // and stays, while the reference is not set from a partial list.
  SetStreamBytes(bytes, static_cast<uint32_t>(bytes.size() - 4));
  kSoundAssetTemplateRead(t, kStream);
  EXPECT_TRUE(streams::StreamFailed(kStream));
  EXPECT_EQ(ReadU32(t + 48), 1u);
  EXPECT_EQ(RecordOf(t), kNullRecord);
}

// Every stored form cut short at each byte: the read ends with the stream failed, the map holds
// no more than the entries the bytes carried, the reference is left alone and nothing leaks.
TEST_F(AssetTemplateTest, EveryRecordCutShortEndsTheReadWithTheStreamFailed) {
  registry_used_ = true;
  const AssetTemplateFields f = Localized({{kGerman, 1}, {kFrench, 2}, {kEnglish, 3}});
  struct Form {
    const char* what;
    AssetBytes bytes;
    bool base;
  };
  const Form forms[] = {{"template", AssetTemplateBytes(f), false},
                        {"template, one id", AssetTemplateBytes(kDoor), false},
                        {"base version 3", AssetRefBytes(f, 3), true},
                        {"base version 2", AssetRefBytes(f, 2), true},
                        {"base version 1", AssetRefBytes(f, 1), true}};
  for (const Form& form : forms) {
    // Runs up to one byte short of the whole record, so the last byte is shown to be needed too.
    for (size_t size = 0; size < form.bytes.size(); ++size) {
      SCOPED_TRACE(std::string(form.what) + " cut at " + std::to_string(size));
      const uint32_t t = form.base ? NewBase() : NewTemplate();
      SetStreamBytes(AssetBytes(form.bytes.begin(), form.bytes.begin() + size));
      if (form.base) {
        SoundAssetTemplateBaseRead(t, kStream);
      } else {
        kSoundAssetTemplateRead(t, kStream);
      }
      EXPECT_TRUE(streams::StreamFailed(kStream));
      EXPECT_LE(position_, size);
      EXPECT_LE(ReadU32(t + 48), 3u);
      EXPECT_EQ(RecordOf(t), kNullRecord);
      // The failure mark is cleared so that each cut starts from a clean stream.
      streams::ClearStreamFailure(kStream);
      // Templates are left for TearDown, which has them listed; base objects are not listed and go
      // here.
      if (form.base) fw::kDataObjectDelete(t, 1);
    }
  }
}

// Counts and lengths near 2^32 in each field a count comes from: refused with the stream failed,
// no language entry kept, the reference left alone (and nothing leaked, as every test checks).
TEST_F(AssetTemplateTest, CountsAndLengthsNear4GAreRefused) {
  const AssetBytes localized = AssetTemplateBytes(Localized({{kGerman, 1}}));
  const AssetBytes plain = AssetTemplateBytes(kDoor);
  struct Case {
    const char* what;
    const AssetBytes* bytes;
    size_t at;  // where the word lies
    uint32_t word;
  };
  // 0x15555556 entries of 12 bytes come to 0x100000008, which is 8 in 32 bits and would seem to
  // fit in the 12 bytes left. The name length lies at 12, after the 8-byte id and the version;
  // 0xFFFFFFFC plus its own 4 bytes wraps to 0.
  const Case cases[] = {
      {"a language count of 0xFFFFFFFF", &localized, localized.size() - 16, 0xFFFFFFFF},
      {"a language count whose entries wrap 32 bits", &localized, localized.size() - 16,
       0x15555556},
      {"a name length of 0xFFFFFFFF", &plain, 12, 0xFFFFFFFF},
      {"a name length of 0xFFFFFFFC", &plain, 12, 0xFFFFFFFC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t t = NewTemplate();
    AssetBytes bytes = *c.bytes;
    for (int k = 0; k < 4; ++k)
      bytes[c.at + k] = static_cast<uint8_t>(c.word >> (24 - 8 * k));
    Read(t, bytes);
    EXPECT_TRUE(streams::StreamFailed(kStream));
    EXPECT_EQ(ReadU32(t + 48), 0u);
    EXPECT_EQ(RecordOf(t), kNullRecord);
    streams::ClearStreamFailure(kStream);
  }
}

// A base record of a version no class writes reads as the newest layout, to the last byte.
TEST_F(AssetTemplateTest, ABaseRecordOfAnUnknownVersionReadsAsTheNewestLayout) {
  registry_used_ = true;
  // The last two are negative as signed numbers. Compared that way they would pass for versions
  // older than 2 and lose the name.
  for (const uint32_t version : {4u, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(version);
    AssetBytes bytes = AssetRefBytes(kDoor, 3);
    for (int k = 0; k < 4; ++k)
      bytes[8 + k] = static_cast<uint8_t>(version >> (24 - 8 * k));
    const uint32_t base = NewBase();
    SetStreamBytes(bytes);
    SoundAssetTemplateBaseRead(base, kStream);
    EXPECT_FALSE(streams::StreamFailed(kStream));
    EXPECT_EQ(position_, bytes.size());
    EXPECT_EQ(Name(base), "door_creak");
    EXPECT_EQ(ReadU8(base + 60), 0x1Cu);
    EXPECT_EQ(ReadU64(base + 32), kDoor.asset_id);
    fw::kDataObjectDelete(base, 1);
  }
}

TEST_F(AssetTemplateTest, ASecondLocalizedReadReplacesTheLanguages) {
  const uint32_t t = NewTemplate();
  Read(t, AssetTemplateBytes(Localized({{kGerman, 1}, {kFrench, 2}})));
  const AssetBytes second = AssetTemplateBytes(Localized({{kEnglish, 3}}));
  // Merging would leave three languages. The count of 1 and the identical bytes written back show
  // that the earlier two are gone.
  Read(t, second);
  EXPECT_EQ(ReadU32(t + 48), 1u);
  EXPECT_EQ(ReadU64(t + 32), 3u);
  kSoundAssetTemplateWrite(t, kStream);
  EXPECT_EQ(TakeWritten(), second);
}

// A map node SoundAlloc refuses ends the read as out of memory: the stream failed, the entries
// before it kept, the reference left alone.
TEST_F(AssetTemplateTest, ALanguageTheMapHasNoMemoryForEndsTheRead) {
  const uint32_t t = NewTemplate();
  const AssetBytes bytes =
      AssetTemplateBytes(Localized({{kGerman, 1}, {kFrench, 2}, {kEnglish, 3}}));
  // Nodes are refused once the stream is past the first language (12 bytes each, at the end).
  const uint32_t first_read = static_cast<uint32_t>(bytes.size() - 24);
  RegisterDouble(fw::kSoundAlloc, [this, first_read](uint32_t size) -> uint32_t {
    // The first node is asked for when the position equals first_read, so it is granted; the
    // second comes 12 bytes later and is refused. Testing for 28, the size of a node, lets other
    // allocations through.
    if (size == 28 && position_ > first_read) return 0;
    const uint32_t block = vdk::crt::Malloc(size);
    // This double replaces the fixture's allocator, so it has to keep the count of live blocks
    // itself for the leak check to balance.
    if (block != 0) ++live_blocks_;
    return block;
  });
  Read(t, bytes);
  EXPECT_TRUE(streams::StreamFailed(kStream));
  EXPECT_EQ(position_, first_read + 12);  // nothing read after the refused node
  EXPECT_EQ(ReadU32(t + 48), 1u);
  EXPECT_EQ(RecordOf(t), kNullRecord);
}

}  // namespace
}  // namespace tavo::sound::objects::test
