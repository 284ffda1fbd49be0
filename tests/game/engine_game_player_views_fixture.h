// A fixture for the view slots and the split-screen layout: recording doubles of the renderer's
// view and camera operations over a small model of the renderer's views (id -> 112-byte record,
// with the camera cell at +0x68), and of the transform and error routines they call.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "support/recorded_calls.h"

namespace tavo::test::player_views {

// Engine state block fields (0x82C06220 + offset).
inline constexpr uint32_t kCount = 0x82C062F4;        // +0xD4
// Count, columns and stretch are single adjacent bytes, so they are planted with PlantU8; a word
// written here would run over the stretch byte and into the first player word.
inline constexpr uint32_t kColumns = 0x82C062F5;      // +0xD5
inline constexpr uint32_t kStretch = 0x82C062F6;      // +0xD6
// Four words, one per player view. They end exactly at kGroup (0x82C062F8 + 16 = 0x82C06308), so a
// write at index 4 would overwrite the group number and the first primary id.
inline constexpr uint32_t kPlayerWords = 0x82C062F8;  // +0xD8
inline constexpr uint32_t kGroup = 0x82C06308;        // +0xE8
// Five 16-bit ids, filling the 10 bytes up to kPrimaryRecords.
inline constexpr uint32_t kPrimaryIds = 0x82C0630A;   // +0xEA
// Five records of kRecordBytes each: 5 x 112 = 0x230 bytes, which ends at kPrimaryCameras. The
// secondary table has the same shape and ends at kSecondaryCells.
inline constexpr uint32_t kPrimaryRecords = 0x82C06314;    // +0xF4
inline constexpr uint32_t kPrimaryCameras = 0x82C06544;    // +0x324
inline constexpr uint32_t kSecondaryIds = 0x82C06558;      // +0x338
inline constexpr uint32_t kSecondaryRecords = 0x82C06564;  // +0x344
inline constexpr uint32_t kSecondaryCells = 0x82C06794;    // +0x574
inline constexpr uint32_t kSlotCameras = 0x82C067BC;       // +0x59C
// Pairs of 8 bytes per slot, a camera word and then a float; slot 2's pair starts at +16.
inline constexpr uint32_t kPrimaryCells = 0x82C067D0;      // +0x5B0
inline constexpr uint32_t kPlayerChain = 0x82C06820;       // +0x600
inline constexpr uint32_t kInset = 0x82C06830;             // +0x610
inline constexpr uint32_t kRecordBytes = 112;

inline constexpr uint16_t kGroupNumber = 7;
// Memory of the tests' own records (cameras, cells, objects).
inline constexpr uint32_t kScratch = 0x90000000;

// Callees.
inline constexpr uint32_t kCreateRenderView = 0x821BE6A8;
inline constexpr uint32_t kBindRenderViewData = 0x821BE2B0;
inline constexpr uint32_t kCopyRenderView = 0x821BD708;
inline constexpr uint32_t kStoreRenderView = 0x821BDF20;
inline constexpr uint32_t kReleaseRenderView = 0x821BDFE0;
inline constexpr uint32_t kGetRenderViewCamera = 0x821C1790;
inline constexpr uint32_t kSetRenderViewCamera = 0x821C1A08;
inline constexpr uint32_t kApplyCameraToView = 0x821C1808;
inline constexpr uint32_t kCreateCamera = 0x821C0BE0;
inline constexpr uint32_t kSetCameraLens = 0x821C1748;
inline constexpr uint32_t kSetCameraLensFactor = 0x821C1778;
inline constexpr uint32_t kSetCameraPlaneValues = 0x821C16E8;
inline constexpr uint32_t kSetCameraFlagByte = 0x821C17F8;
inline constexpr uint32_t kSetCameraTransform = 0x821C1738;
inline constexpr uint32_t kCopyRenderViewGroup = 0x821BD688;
inline constexpr uint32_t kSetTransformIdentity = 0x8221BF90;
inline constexpr uint32_t kMultiplyTransforms = 0x8221CBA0;
inline constexpr uint32_t kRotateTransformFirst = 0x8221F800;
inline constexpr uint32_t kRotateTransformSecond = 0x8221F9A0;
inline constexpr uint32_t kNormalizeTransformKind = 0x8221EB88;
inline constexpr uint32_t kUpdateViewSlotCamera = 0x8211DAA8;
inline constexpr uint32_t kGetViewSlotObject = 0x8211D7F8;
inline constexpr uint32_t kClearError = 0x82296400;
inline constexpr uint32_t kRaiseError = 0x82296510;

// The group's dimensions the CopyRenderViewGroup double answers: height 720, width 1280.
inline constexpr uint32_t kGroupHeight = 720;
inline constexpr uint32_t kGroupWidth = 1280;

// Tests derive from this, plant state block fields and run the game's entries against the doubles.
// The model in views_ is separate from the game's own record copies in guest memory, so a test can
// compare both sides after a store.
class EnginePlayerViewsFixture : public RecordedCallsTest {
 protected:
  using ViewRecord = std::array<uint8_t, kRecordBytes>;

  void SetUp() override {
    RecordedCallsTest::SetUp();
    InstallRegisteredFunctions();
    // Commits 64 KB, so offsets from kScratch have to stay below 0x10000.
    Commit(kScratch, 0x10000);
    PlantU16(kGroup, kGroupNumber);
    PlantFloat(0x82005DC0, 100.0f);  // the full screen in percent
    RegisterRenderer();
    // These callees are recorded without touching views_. SetRenderViewCamera, for one, leaves the
    // model's camera cell as it was.
    RecordCalls({kSetRenderViewCamera, kApplyCameraToView, kSetCameraLens, kSetCameraLensFactor,
                 kSetCameraPlaneValues, kSetCameraFlagByte, kSetCameraTransform,
                 kSetTransformIdentity, kMultiplyTransforms, kRotateTransformFirst,
                 kRotateTransformSecond, kNormalizeTransformKind, kUpdateViewSlotCamera,
                 kClearError, kRaiseError, kReleaseRenderView});
    RegisterRawDouble(kGetViewSlotObject, [this](vdk::PPCContext& c, uint8_t*) {
      // Recorded before r3 is overwritten, because r3 carries the slot in and the object out; a
      // slot with no entry answers 0.
      Record(kGetViewSlotObject, c);
      const auto found = slot_objects_.find(c.r3.u32);
      c.r3.u64 = found == slot_objects_.end() ? 0 : found->second;
    });
  }

  // Records hold guest words in big-endian order, so they are assembled byte by byte: 00 00 01 68
  // reads as 360.
  static uint32_t Word(const ViewRecord& r, uint32_t offset) {
    return uint32_t{r[offset]} << 24 | uint32_t{r[offset + 1]} << 16 |
           uint32_t{r[offset + 2]} << 8 | r[offset + 3];
  }
  static void SetWord(ViewRecord& r, uint32_t offset, uint32_t value) {
    // The shifts run 24, 16, 8, 0, so the highest byte comes first: 640 is stored as 00 00 02 80.
    for (int i = 0; i < 4; ++i) r[offset + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  }
  ViewRecord ReadRecord(uint32_t address) const {
    ViewRecord r{};
    const auto bytes = ReadBytes(address, kRecordBytes);
    std::memcpy(r.data(), bytes.data(), kRecordBytes);
    return r;
  }
  void WriteRecord(uint32_t address, const ViewRecord& r) { PlantBytes(address, r); }

  // A view of the model with its camera cell (a word of scratch memory holding camera).
  uint32_t AddView(uint16_t id, uint32_t camera) {
    // The record holds the address of this cell, not the camera itself, so a test can take a
    // view's camera away by planting 0 in the cell. Each call takes a fresh cell, even for an id
    // added before.
    const uint32_t cell = kScratch + 0x100 + 4u * static_cast<uint32_t>(next_cell_++);
    PlantU32(cell, camera);
    ViewRecord r{};
    // These differ from the group's 720 and 1280, so scaling by the wrong pair shows: 999
    // thousandths of 360 is 359.
    SetWord(r, 0x08, 360);  // the view's height and width words
    SetWord(r, 0x0C, 640);
    SetWord(r, 0x68, cell);
    views_[id] = r;
    return cell;
  }
  // Slot i of the player views: primary id 0x10 + i, secondary 0x20 + i, both with a camera.
  void AddPlayerSlots(uint32_t slots) {
    // The id tables have room for five slots; a sixth primary id would land in the first primary
    // record.
    for (uint32_t i = 0; i < slots; ++i) {
      PlantU16(kPrimaryIds + 2 * i, static_cast<uint16_t>(0x10 + i));
      PlantU16(kSecondaryIds + 2 * i, static_cast<uint16_t>(0x20 + i));
      AddView(static_cast<uint16_t>(0x10 + i), 0x91000000 + 0x100 * i);
      AddView(static_cast<uint16_t>(0x20 + i), 0x92000000 + 0x100 * i);
    }
  }
  // An id that is not in the model throws here instead of reading as 0.
  uint32_t ModelWord(uint16_t id, uint32_t offset) const { return Word(views_.at(id), offset); }
  // Positions can be negative: 0xFFFFFFFB reads as -5.
  int32_t Signed(uint32_t address) const { return static_cast<int32_t>(ReadU32(address)); }

  std::map<uint16_t, ViewRecord> views_;
  std::map<uint32_t, uint32_t> slot_objects_;
  // CreateRenderView's answer, and the ids it hands out from.
  uint32_t create_result_ = 1;
  // Starts above the ids 0x10 and 0x20 onwards that the tests plant, so a created view does not
  // replace one of those.
  uint16_t next_id_ = 0x40;
  // Set to 0, it makes the next CreateCamera answer a null camera.
  uint32_t next_camera_ = 0x93000000;
  // The records CreateRenderView received, in order.
  std::vector<ViewRecord> created_forms_;

 private:
  void RegisterRenderer() {
    RegisterRawDouble(kCreateRenderView, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kCreateRenderView, c);
      // Kept before the failure branch, so a refused creation still leaves its form here.
      created_forms_.push_back(ReadRecord(c.r4.u32));
      if (create_result_ == 0) {
        c.r3.u64 = 0;
        return;
      }
      const uint16_t id = next_id_++;
      ViewRecord form = ReadRecord(c.r4.u32);
      // The model sets its own size words whatever the form held, matching AddView.
      SetWord(form, 0x08, 360);
      SetWord(form, 0x0C, 640);
      views_[id] = form;
      // The id goes out as 16 bits through r5, and only on success; a refused creation leaves that
      // memory alone.
      PlantU16(c.r5.u32, id);
      c.r3.u64 = 1;
    });
    RegisterRawDouble(kBindRenderViewData, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kBindRenderViewData, c);
      const auto found = views_.find(static_cast<uint16_t>(c.r4.u32));
      if (found == views_.end()) {
        c.r3.u64 = 0;
        return;
      }
      // r5 is the cell's address, which GetRenderViewCamera later follows to the camera.
      SetWord(found->second, 0x68, c.r5.u32);
      c.r3.u64 = 1;
    });
    RegisterRawDouble(kCopyRenderView, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kCopyRenderView, c);
      const auto found = views_.find(static_cast<uint16_t>(c.r4.u32));
      c.r3.u64 = found == views_.end() ? 0 : 1;
      if (found != views_.end()) WriteRecord(c.r5.u32, found->second);
    });
    RegisterRawDouble(kStoreRenderView, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kStoreRenderView, c);
      const auto found = views_.find(static_cast<uint16_t>(c.r4.u32));
      c.r3.u64 = found == views_.end() ? 0 : 1;
      // Replaces the whole record, including the cell at +0x68, so a caller must start from a copy
      // of the view or it loses the camera link.
      if (found != views_.end()) found->second = ReadRecord(c.r5.u32);
    });
    RegisterRawDouble(kGetRenderViewCamera, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kGetRenderViewCamera, c);
      const auto found = views_.find(static_cast<uint16_t>(c.r4.u32));
      // An unknown id leaves both the output word and r3 as they were.
      if (found == views_.end()) return;
      const uint32_t cell = Word(found->second, 0x68);
      // A view with no cell answers camera 0 without reading guest address 0.
      PlantU32(c.r5.u32, cell == 0 ? 0 : ReadU32(cell));
    });
    RegisterRawDouble(kCreateCamera, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kCreateCamera, c);
      // The camera is returned through the word r3 points at, not in r3.
      PlantU32(c.r3.u32, next_camera_);
      next_camera_ += 0x100;
    });
    RegisterRawDouble(kCopyRenderViewGroup, [this](vdk::PPCContext& c, uint8_t*) {
      Record(kCopyRenderViewGroup, c);
      // Height comes first, then width, and the group number in r3 is only recorded, not checked.
      PlantU32(c.r4.u32, kGroupHeight);
      PlantU32(c.r4.u32 + 4, kGroupWidth);
      c.r3.u64 = 1;
    });
  }
  int next_cell_ = 0;
};

}  // namespace tavo::test::player_views
