// The text-property object: construction defaults, the text freed on destruction unless shared,
// the deleting destructor's flag, and the stored prefix (id, class version) both ways.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/streams/stream_base_api.h"
#include "sound/streams/stream_scalars_api.h"
#include "sound_framework_message_fixture.h"

namespace tavo::sound::framework::test {
namespace {

using vdk::GuestPtr;

class SoundFrameworkStringPropertyObject : public SoundMessageFixture {
 protected:
  // An object takes 24 bytes: table word at +0, 64-bit id at +4, a byte at +12, class version at
  // +16 and text word at +20.
  static constexpr uint32_t kObject = kScratch + 0x100;
  static constexpr uint32_t kStream = kScratch + 0x400;
  static constexpr uint32_t kDerivedTable = kScratch + 0x500;
  static constexpr uint32_t kRecord = kScratch + 0x600;
  static constexpr uint32_t kClassSlot = 0x82600080;
  static constexpr uint32_t kSetIdSlot = 0x82600084;

  void SetUp() override {
    SoundMessageFixture::SetUp();
    // Stands in for the base constructor. It plants a table word that differs from the one the
    // tests expect afterwards, so a construct that forgot to set its own table would show. The id
    // reads back as the words 0x0000000A at +4 and 0x00010002 at +8.
    RegisterDouble(kRegisteredSoundObjectConstruct, [this](uint32_t object) {
      constructed_.push_back(object);
      PlantU32(object, 0x8200C0FC);
      PlantU64(object + 4, 0x0000000A00010002ull);
      PlantU8(object + 12, 0);
      return object;
    });
    RegisterDouble(kRegisteredSoundObjectDestruct,
                   [this](uint32_t object) { destructed_.push_back(object); });
    // The argument order is not uniform: the 64-bit calls take the data address first and the
    // stream second, while the 32-bit calls take the stream first. A double with the two swapped
    // would read or plant at the wrong address.
    RegisterDouble(streams::kStreamWriteU64, [this](uint32_t source, uint32_t stream) {
      EXPECT_EQ(stream, kStream);
      written_.push_back(ReadU32(source));
      written_.push_back(ReadU32(source + 4));
    });
    RegisterDouble(streams::kStreamWriteU32, [this](uint32_t stream, uint32_t value) {
      EXPECT_EQ(stream, kStream);
      written_.push_back(value);
    });
    RegisterDouble(streams::kStreamReadU64, [this](uint32_t destination, uint32_t) {
      PlantU64(destination, 0x123456789ABCDEF0ull);
    });
    RegisterDouble(streams::kStreamReadU32,
                   [this](uint32_t, uint32_t destination) { PlantU32(destination, 3); });
  }

  std::vector<uint32_t> constructed_, destructed_, written_;
};

TEST_F(SoundFrameworkStringPropertyObject, ConstructsWithVersionZeroAndTheSharedEmptyText) {
  // Fills the whole object with 0xEE first, so a field that construction fails to set reads as
  // garbage and not as a lucky zero.
  PlantBytes(kObject, std::vector<uint8_t>(24, 0xEE));
  EXPECT_EQ(kStringPropertyObjectConstruct(GuestPtr<StringPropertyObject>(kObject)).address(),
            kObject);
  EXPECT_EQ(constructed_, std::vector<uint32_t>{kObject});
  EXPECT_EQ(ReadU32(kObject), 0x8200D7E8u);
  EXPECT_EQ(ReadU32(kObject + 16), 0u);
  EXPECT_EQ(ReadU32(kObject + 20), kEmptyBuffer);
  EXPECT_EQ(ReadU8(kObject + 12), 0u);

  const size_t live = live_blocks();
  kStringPropertyObjectDestruct(GuestPtr<StringPropertyObject>(kObject));  // frees nothing
  EXPECT_EQ(live_blocks(), live);
  EXPECT_EQ(destructed_, std::vector<uint32_t>{kObject});
  EXPECT_EQ(ReadU32(kObject), 0x8200D7E8u);
}

TEST_F(SoundFrameworkStringPropertyObject, DestructionFreesAnOwnedTextAndDeleteFreesTheObject) {
  // The object comes from the sound allocator here, not from scratch, because the second delete
  // has to give its memory back.
  const uint32_t object = kSoundAlloc(24);
  kStringPropertyObjectConstruct(GuestPtr<StringPropertyObject>(object));
  const uint32_t text = kSoundAlloc(8);
  PlantString(text, "named");
  PlantU32(object + 20, text);
  const size_t live = live_blocks();
  StringPropertyObjectDelete(GuestPtr<StringPropertyObject>(object), 0);  // memory kept
  EXPECT_EQ(live_blocks(), live - 1);
  // The first delete already freed the text and the object's memory is still in use, so the word
  // is set to the shared buffer; otherwise the second delete would free the same text again.
  PlantU32(object + 20, kEmptyBuffer);
  StringPropertyObjectDelete(GuestPtr<StringPropertyObject>(object), 1);
  // Counted from before both deletes: one block for the text and one for the object.
  EXPECT_EQ(live_blocks(), live - 2);
}

TEST_F(SoundFrameworkStringPropertyObject, WritesTheIdAndTheVersionOfTheRecordSlot1Answers) {
  kStringPropertyObjectConstruct(GuestPtr<StringPropertyObject>(kObject));
  // The table is swapped after construction, which writes the word at +0 itself. Slot 1 is the
  // word at +4 of the table.
  PlantU32(kObject, kDerivedTable);
  PlantU32(kDerivedTable + 4, kClassSlot);
  PlantU32(kRecord + 32, 3);  // the derived record's class version
  RegisterDouble<uint32_t(uint32_t)>(kClassSlot, [](uint32_t) { return kRecord; });
  kWriteObjectAndWordField(GuestPtr<StringPropertyObject>(kObject), kStream);
  // The object's own version field at +16 is still 0 from construction, so the 3 can only have
  // come from the record at kRecord.
  EXPECT_EQ(written_, (std::vector<uint32_t>{0x0000000A, 0x00010002, 3}));
}

TEST_F(SoundFrameworkStringPropertyObject, ReadsTheIdThroughSlot4AndTheVersionIntoItsField) {
  kStringPropertyObjectConstruct(GuestPtr<StringPropertyObject>(kObject));
  PlantU32(kObject, kDerivedTable);
  // Slot 4 lies at 4 * 4 = 16 bytes into the table.
  PlantU32(kDerivedTable + 16, kSetIdSlot);
  std::vector<uint64_t> ids;
  // The second argument is the address of the id, not the id, so the double reads the eight bytes
  // while the call is running.
  RegisterDouble<void(uint32_t, uint32_t)>(kSetIdSlot, [&](uint32_t object, uint32_t id) {
    EXPECT_EQ(object, kObject);
    ids.push_back(ReadU64(id));
  });
  kReadObjectAndWordField(GuestPtr<StringPropertyObject>(kObject), kStream);
  EXPECT_EQ(ids, std::vector<uint64_t>{0x123456789ABCDEF0ull});
  EXPECT_EQ(ReadU32(kObject + 16), 3u);
}

TEST_F(SoundFrameworkStringPropertyObject, AShortReadOfTheIdKeepsTheIdAndTheVersion) {
  kStringPropertyObjectConstruct(GuestPtr<StringPropertyObject>(kObject));
  PlantU32(kObject, kDerivedTable);
  PlantU32(kDerivedTable + 16, kSetIdSlot);
  // Version 2 differs from the 0 of construction and from the 3 that the 32-bit read double would
  // deliver, so either kind of overwrite is noticed.
  PlantU32(kObject + 16, 2);
  int set_id_calls = 0;
  RegisterDouble<void(uint32_t, uint32_t)>(kSetIdSlot, [&](uint32_t, uint32_t) { ++set_id_calls; });
  // Replaces the read double from SetUp for this test: it delivers a zero id and marks the stream
  // failed, as a read that ran short would.
  RegisterDouble(streams::kStreamReadU64, [this](uint32_t destination, uint32_t stream) {
    PlantU64(destination, 0);
    streams::MarkStreamFailed(stream);
  });
  // The stream's virtual-base offset table (word +4) puts its base part at +8; the failure mark
  // is kept on the host under that base part.
  PlantU32(kStream + 4, 0x82607000);
  // The table entry is 4, counted from the stream's word at +4, which gives 4 + 4 = 8.
  PlantU32(0x82607004, 4);
  kReadObjectAndWordField(GuestPtr<StringPropertyObject>(kObject), kStream);
  // The mark is host state and not part of the planted guest memory, so it is cleared by hand
  // before the checks.
  streams::ClearStreamFailure(kStream);
  EXPECT_EQ(set_id_calls, 0) << "the id of a failed read is not used";
  EXPECT_EQ(ReadU64(kObject + 4), 0x0000000A00010002ull);
  EXPECT_EQ(ReadU32(kObject + 16), 2u);
}

TEST_F(SoundFrameworkStringPropertyObject, TheClassRecordIsRecordEleven) {
  EXPECT_EQ(StringPropertyObjectClassRecord(), 0x8288B0ACu);
  // No object was constructed at kObject in this test; the per-object form still answers with the
  // same record address.
  EXPECT_EQ(StringPropertyObjectGetClassRecord(kObject), 0x8288B0ACu);
}

}  // namespace
}  // namespace tavo::sound::framework::test
