// The prototype registry and tagged data objects: registration and its refusals, creation by
// name (a registered class, the opaque fallback for any other name, nothing without a fallback),
// tagged objects read with a known and an unknown type name (golden bytes written back), content
// blocks that do not arrive, and the registry as the default holder factory's class.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_streams_fixture.h"
#include "online/client_proxies/value_records/byte_content_records.h"
#include "online/client_proxies/prototypes/prototype_registry.h"
#include "online/client_proxies/prototypes/prototype_registry_methods.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/record_roots/data_record.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/serialisation/streams/message_stream.h"
#include "online/shared_objects/buffers/pooled_buffer.h"
#include "online/strings/text/framework_string.h"

namespace prototype_registry_test {

namespace cp = tavo::online::client_proxies;
namespace cr = tavo::online::core_runtime;
namespace pt = tavo::online::protocol_types;
namespace ser = tavo::online::serialisation;
namespace so = tavo::online::shared_objects;
namespace str = tavo::online::strings;

using Bytes = std::vector<uint8_t>;

// The test's own places.
constexpr uint32_t kRegistry = 0x82700000;  // 12 bytes: class, list {head, count}
constexpr uint32_t kName = 0x82700100, kNameText = 0x82700200;
constexpr uint32_t kOut = 0x82700300, kTypeName = 0x82700310;
// Offsets written out: the list's count at +8; an id-name record's id at +8 and name at +16; the
// opaque record's content (a pooled buffer) at +4 and its type name at +24.
constexpr uint32_t kListCount = 8, kIdOffset = 8, kIdNameOffset = 16;
constexpr uint32_t kOpaqueContent = 4, kOpaqueTypeName = 24;
// A double class whose clone reports another type name than the prototype.
constexpr uint32_t kOddTable = 0x82700400, kOddRecord = 0x82700500;
constexpr uint32_t kOddDelete = cp::kPrototypeRegistryMethods.Address(cp::kFirstPrototypeRegistryTestEntry);
constexpr uint32_t kOddClone = kOddDelete + 4, kOddTypeName = kOddDelete + 8;
// A double class named "flaky" whose clone succeeds only while the test allows it, and whose
// deletions are recorded.
constexpr uint32_t kFlakyTable = 0x82700600, kFlakyRecord = 0x82700700, kFlakyClone = 0x82700710;
constexpr uint32_t kFlakyDelete = kOddDelete + 12, kFlakyCloneEntry = kOddDelete + 16;
constexpr uint32_t kFlakyTypeName = kOddDelete + 20;
constexpr uint32_t kSecondRegistry = 0x82700800;

// The wire form of a string field (u16 count with the NUL, the bytes, the NUL).
Bytes Field(const std::string& text) {
  Bytes field{static_cast<uint8_t>(text.size() + 1), 0};
  field.insert(field.end(), text.begin(), text.end());
  field.push_back(0);
  return field;
}
// A tagged object: the type name, the u32 content length, then the content: a whole message
// (u32 length of the rest, then `fields`).
Bytes Tagged(const std::string& name, const Bytes& fields) {
  Bytes bytes = Field(name);
  const uint32_t inner = static_cast<uint32_t>(fields.size());
  const uint32_t n = inner + 4;
  for (uint32_t v : {n, inner})
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  bytes.insert(bytes.end(), fields.begin(), fields.end());
  return bytes;
}
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class OnlinePrototypeRegistryTest : public OnlineStreamsTest {
 protected:
  void SetUp() override {
    OnlineStreamsTest::SetUp();
    cp::ConstructPrototypeRegistry(kRegistry);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kOddDelete, [](uint32_t object, uint32_t) {
      return object;
    });
    RegisterDouble<uint32_t(uint32_t)>(kOddClone, [](uint32_t) { return NewIdValue(); });
    PlantDoubleClass(kOddTable, kOddDelete, kOddClone, kOddTypeName, kNameText + 0x80, "odd");
    PlantU32(kOddRecord, kOddTable);
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kFlakyDelete, [this](uint32_t object, uint32_t) {
      deleted_.push_back(object);
      return object;
    });
    RegisterDouble<uint32_t(uint32_t)>(kFlakyCloneEntry,
                                       [this](uint32_t) { return clone_ok_ ? kFlakyClone : 0u; });
    PlantDoubleClass(kFlakyTable, kFlakyDelete, kFlakyCloneEntry, kFlakyTypeName, kNameText + 0xC0,
                     "flaky");
    PlantU32(kFlakyRecord, kFlakyTable);
    PlantU32(kFlakyClone, kFlakyTable);
  }
  // A double class's table (slots 0 delete, 1 clone, 2 type name; the rest 0) and its type-name
  // double, which reports `text` (planted at `place`).
  void PlantDoubleClass(uint32_t table, uint32_t del, uint32_t clone, uint32_t type_name,
                        uint32_t place, const char* text) {
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(type_name, [this, place, text](uint32_t out,
                                                                                uint32_t) {
      PlantString(place, text);
      return str::StringFromCString(out, place);
    });
    for (uint32_t slot = 0; slot < 11; ++slot) PlantU32(table + 4 * slot, 0);
    PlantU32(table, del);
    PlantU32(table + 4, clone);
    PlantU32(table + 8, type_name);
  }
  void TearDown() override {
    for (uint32_t object : created_) pt::DeleteRecord(object, 1);
    // The prototypes still registered belong to the registry: deleted, then its nodes freed.
    while (ReadU32(kRegistry + kListCount) != 0) {
      const uint32_t head = ReadU32(kRegistry + 4);
      const uint32_t first = ReadU32(head);
      const uint32_t prototype = ReadU32(first + 8);
      PlantU32(kTypeName, 0);
      pt::RecordTypeName(kTypeName, prototype);
      ASSERT_TRUE(cp::UnregisterPrototypeByName(kRegistry, kTypeName));
      str::StringDestroy(kTypeName);
      PlantU32(kTypeName, 0);
    }
    cp::DestroyPrototypeRegistry(kRegistry);
    for (uint32_t buffer : owned_buffers_) so::PooledBufferDeletingDestroy(buffer, 1);
    OnlineStreamsTest::TearDown();
  }
  static uint32_t NewIdValue() {
    const uint32_t record = cr::FrameworkNew(16, cr::kNoSourceFile, 0);
    return pt::ConstructIdValue(record);
  }
  static uint32_t NewIdNameValue() {
    const uint32_t record = cr::FrameworkNew(24, cr::kNoSourceFile, 0);
    return pt::ConstructIdNameValue(record);
  }
  static uint32_t NewOpaque() {
    const uint32_t record = cr::FrameworkNew(28, cr::kNoSourceFile, 0);
    return cp::ConstructOpaqueRecord(record);
  }
  // The FrameworkString at kName holding `text`.
  uint32_t Name(const std::string& text) {
    PlantString(kNameText, text);
    PlantU32(kName, kNameText);
    return kName;
  }
  std::string TypeNameOf(uint32_t record) {
    PlantU32(kTypeName, 0);
    pt::RecordTypeName(kTypeName, record);
    const std::string text = ReadString(ReadU32(kTypeName));
    str::StringDestroy(kTypeName);
    return text;
  }
  uint32_t Count() const { return ReadU32(kRegistry + kListCount); }
  // Reads one tagged object from `bytes`; the object made is deleted at the end of the case.
  uint32_t ReadTagged(const Bytes& bytes) {
    PlantWire(std::span<const uint8_t>(bytes.data(), bytes.size()));
    PlantU32(kOut, 0xCCCCCCCC);
    cp::ReadDataObject(kRegistry, kStream, kOut);
    const uint32_t object = ReadU32(kOut);
    if (object != 0) created_.push_back(object);
    return object;
  }
  Bytes Written() {
    return Wire(ReadU32(kStream + kBufferField));
  }
  void NewStream() {
    ser::MessageStreamInit(kStream);
    owned_buffers_.push_back(ReadU32(kStream + kBufferField));
  }
  Bytes ContentOf(uint32_t opaque) const { return Wire(opaque + kOpaqueContent); }

  std::vector<uint32_t> created_;
  std::vector<uint32_t> owned_buffers_;
  std::vector<uint32_t> deleted_;
  bool clone_ok_ = true;
};

TEST_F(OnlinePrototypeRegistryTest, RegistrationKeepsTheFirstOfANameAndRefusesAnOddClone) {
  const uint32_t first = NewIdValue();
  const uint32_t second = NewIdValue();
  EXPECT_TRUE(cp::RegisterPrototype(kRegistry, first));
  EXPECT_FALSE(cp::RegisterPrototype(kRegistry, second));  // the same type name: the caller keeps it
  EXPECT_EQ(Count(), 1u);
  EXPECT_EQ(cp::FindPrototypeByName(kRegistry, Name("framework id record")), first);
  pt::DeleteRecord(second, 1);

  // A class whose clone reports "framework id record" for a prototype named "odd".
  EXPECT_FALSE(cp::RegisterPrototype(kRegistry, kOddRecord));
  EXPECT_FALSE(cp::RegisterPrototype(kRegistry, 0));
  EXPECT_EQ(Count(), 1u);

  EXPECT_FALSE(cp::UnregisterPrototypeByName(kRegistry, Name("absent")));
  EXPECT_EQ(Count(), 1u);
  EXPECT_TRUE(cp::UnregisterPrototypeByName(kRegistry, Name("framework id record")));
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(cp::FindPrototypeByName(kRegistry, Name("framework id record")), 0u);
}

TEST_F(OnlinePrototypeRegistryTest, CreationByNameClonesAndFallsBackToTheOpaqueRecord) {
  const uint32_t id_name = NewIdNameValue();
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, id_name));
  // Without a fallback an unknown name makes nothing.
  EXPECT_EQ(cp::CreateFromPrototype(kRegistry, Name("mystery")), 0u);

  const uint32_t opaque = NewOpaque();
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, opaque));
  EXPECT_EQ(TypeNameOf(opaque), cp::kByteContentTypeName);

  const uint32_t a = cp::CreateFromPrototype(kRegistry, Name("framework id name record"));
  const uint32_t b = cp::CreateFromPrototype(kRegistry, Name("framework id name record"));
  created_ = {a, b};
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, id_name);  // the prototype is never handed out
  EXPECT_NE(a, b);        // a new object each time
  EXPECT_EQ(ReadU32(a), pt::IdNameValueTable());

  const uint32_t unknown = cp::CreateFromPrototype(kRegistry, Name("mystery"));
  created_.push_back(unknown);
  ASSERT_NE(unknown, 0u);
  EXPECT_NE(unknown, opaque);
  EXPECT_EQ(ReadU32(unknown), cp::OpaqueTable());
  EXPECT_EQ(TypeNameOf(unknown), "mystery");
  EXPECT_EQ(TypeNameOf(opaque), cp::kByteContentTypeName);  // the prototype keeps its name
}

TEST_F(OnlinePrototypeRegistryTest, TaggedObjectOfAKnownTypeReadsExactlyItsContentBytes) {
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, NewIdNameValue()));
  // The content holds the id only; the bytes after the block look like a name field.
  const Bytes id{0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
  const Bytes tagged = Tagged("framework id name record", id);
  const uint32_t object = ReadTagged(Concat(tagged, Field("after")));
  ASSERT_NE(object, 0u);
  EXPECT_EQ(ReadU32(object), pt::IdNameValueTable());
  EXPECT_EQ(ReadU64(object + kIdOffset), 0x0102030405060708ull);
  EXPECT_EQ(ReadString(ReadU32(object + kIdNameOffset)), "");  // nothing read past the block
  EXPECT_EQ(Position(), tagged.size());
  EXPECT_EQ(Error(), 0);

  // A whole record: id and name.
  const uint32_t whole = ReadTagged(Tagged("framework id name record", Concat(id, Field("ab"))));
  ASSERT_NE(whole, 0u);
  EXPECT_EQ(ReadString(ReadU32(whole + kIdNameOffset)), "ab");
}

TEST_F(OnlinePrototypeRegistryTest, TaggedObjectOfAnUnknownTypeIsKeptWholeAndWrittenBackUnchanged) {
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, NewOpaque()));
  const Bytes tagged = Tagged("mystery", {0xDE, 0xAD, 0xBE, 0xEF, 0x01});
  // Golden: 08 00 "mystery" 00, length 9, inner length 5, the five bytes.
  EXPECT_EQ(tagged, (Bytes{0x08, 0x00, 'm', 'y', 's', 't', 'e', 'r', 'y', 0x00, 0x09, 0x00, 0x00,
                           0x00, 0x05, 0x00, 0x00, 0x00, 0xDE, 0xAD, 0xBE, 0xEF, 0x01}));
  const uint32_t object = ReadTagged(tagged);
  ASSERT_NE(object, 0u);
  EXPECT_EQ(ReadU32(object), cp::OpaqueTable());
  EXPECT_EQ(TypeNameOf(object), "mystery");
  EXPECT_EQ(ContentOf(object), (Bytes{0xDE, 0xAD, 0xBE, 0xEF, 0x01}));
  EXPECT_EQ(Position(), tagged.size());

  NewStream();
  cp::WriteDataObject(kRegistry, kStream, object);
  EXPECT_EQ(Written(), tagged);
  // The registry's slot 1 is the same writer.
  EXPECT_EQ(ReadU32(ReadU32(kRegistry) + 4), cp::kWriteDataObjectEntry.kAddress);
  EXPECT_EQ(ReadU32(ReadU32(kRegistry) + 8), cp::kReadDataObjectEntry.kAddress);
}

TEST_F(OnlinePrototypeRegistryTest, ContentThatDoesNotArriveOrHasNoObjectIsNeitherTakenNorRead) {
  const uint32_t prototype = NewIdValue();
  PlantU64(prototype + kIdOffset, 0x55);  // what its clones start with
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, prototype));
  // No fallback: an unknown type gives no object and its block is stepped over.
  const Bytes unknown = Tagged("mystery", {1, 2, 3});
  EXPECT_EQ(ReadTagged(Concat(unknown, {0xAA})), 0u);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(Position(), unknown.size());
  EXPECT_EQ(Error(), 0);

  // A content length past the message: the error flag, nothing copied, the object reads an
  // empty message (its id stays as cloned).
  Bytes cut = Tagged("framework id record", {8, 7, 6, 5, 4, 3, 2, 1});
  cut.resize(cut.size() - 3);
  const uint32_t object = ReadTagged(cut);
  ASSERT_NE(object, 0u);
  EXPECT_EQ(ReadU64(object + kIdOffset), 0x55u);
  EXPECT_EQ(Error(), 1);
  EXPECT_LT(Position(), cut.size());

  // No type name at all: the error flag, an unknown (empty) name, no object.
  EXPECT_EQ(ReadTagged({0x05}), 0u);
  EXPECT_EQ(Error(), 1);
}

TEST_F(OnlinePrototypeRegistryTest, HostileTaggedObjectsMakeNoObjectFromMisreadBytes) {
  // The fallback is there: every unknown name would get an opaque record.
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, NewOpaque()));
  struct Case {
    const char* what;
    Bytes bytes;
  };
  const Case cases[] = {
      // A name count of 0x40 with two bytes behind it: what follows is no content block.
      {"name past the end", {0x40, 0x00, 'a', 'b', 0x05, 0x00, 0x00, 0x00, 0x01, 0x02}},
      {"name count cut", {0x40}},
      {"nothing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ReadTagged(c.bytes), 0u);
    EXPECT_EQ(ReadU32(kOut), 0u);
    EXPECT_EQ(Error(), 1);
    EXPECT_LE(Position(), 2u);  // nothing read past the name's count
  }

  // An unknown name whose content length passes the message: the opaque record keeps the name and
  // no bytes, the position stays after the name, the error flag is set.
  const Bytes name = Field("mystery");
  const uint32_t object = ReadTagged(Concat(name, {0x10, 0x00, 0x00, 0x00, 0x01, 0x02}));
  ASSERT_NE(object, 0u);
  EXPECT_EQ(TypeNameOf(object), "mystery");
  EXPECT_EQ(ContentOf(object), Bytes{});
  EXPECT_EQ(Error(), 1);
  EXPECT_EQ(Position(), name.size() + 4);
}

TEST_F(OnlinePrototypeRegistryTest, ARegisteredTypeWhoseCloneFailsGetsNoObjectAndNoFallback) {
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, NewOpaque()));
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, kFlakyRecord));
  EXPECT_EQ(deleted_, std::vector<uint32_t>{kFlakyClone});  // the registration's clone went
  clone_ok_ = false;
  const Bytes tagged = Tagged("flaky", {1, 2, 3, 4});
  EXPECT_EQ(ReadTagged(Concat(tagged, {0xAA})), 0u);
  EXPECT_EQ(ReadU32(kOut), 0u);
  EXPECT_EQ(Position(), tagged.size());  // the block stepped over
  EXPECT_EQ(Error(), 0);
  EXPECT_EQ(cp::CreateFromPrototype(kRegistry, Name("flaky")), 0u);
}

TEST_F(OnlinePrototypeRegistryTest, DestroyingTheRegistryFreesItsNodesButNoPrototype) {
  cp::ConstructPrototypeRegistry(kSecondRegistry);
  ASSERT_TRUE(cp::RegisterPrototype(kSecondRegistry, kFlakyRecord));
  deleted_.clear();
  EXPECT_EQ(ReadU32(kSecondRegistry + kListCount), 1u);
  cp::DestroyPrototypeRegistry(kSecondRegistry);
  EXPECT_TRUE(deleted_.empty());
  EXPECT_EQ(ReadU32(kSecondRegistry), cp::RegistryInterfaceTable());
  EXPECT_EQ(ReadU32(kFlakyRecord), kFlakyTable);
}

TEST_F(OnlinePrototypeRegistryTest, AByteContentRecordUnderTheFallbackNameIsNoFallback) {
  // The byte-content record reports the fallback's text too but has no type-name field.
  const uint32_t content = cr::FrameworkNew(24, cr::kNoSourceFile, 0);
  cp::ConstructByteContentRecord(content);
  ASSERT_TRUE(cp::RegisterPrototype(kRegistry, content));
  EXPECT_EQ(cp::CreateFromPrototype(kRegistry, Name("mystery")), 0u);
}

TEST_F(OnlinePrototypeRegistryTest, TheFrameworkRegistryIsMadeOnceAndEmpty) {
  const uint32_t registry = cp::GetDefaultPrototypeRegistry();
  ASSERT_NE(registry, 0u);
  EXPECT_EQ(cp::GetDefaultPrototypeRegistry(), registry);
  EXPECT_EQ(ReadU32(registry), cp::PrototypeRegistryTable());
  EXPECT_EQ(ReadU32(registry + kListCount), 0u);
  cp::DestroyPrototypeRegistry(registry);
  EXPECT_EQ(ReadU32(registry), cp::RegistryInterfaceTable());
  cr::FrameworkDelete(registry);
}

}  // namespace prototype_registry_test
