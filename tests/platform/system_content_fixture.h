// SystemContentTest: guest memory and a temporary user data folder configured as the file
// layer's roots, with a content record, the mount and close calls, staged writes and the listing
// as helpers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/files/exports_files.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/kernel/exports_objects.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/content.h>
#include <vdkruntime/system/enumerator.h>

#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace tavo::test {

class SystemContentTest : public GuestTest {
 protected:
  // Scratch guest memory of the tests.
  static constexpr uint32_t kRoot = 0x82A00000;    // "save"
  static constexpr uint32_t kRecord = 0x82A00100;  // a 308-byte content record
  static constexpr uint32_t kCells = 0x82A00300;   // handle, size and disposition cells
  static constexpr uint32_t kPath = 0x82A00400;
  static constexpr uint32_t kData = 0x82A00600;
  static constexpr uint32_t kList = 0x82A10000;    // room for 200 records
  static constexpr uint32_t kDevice = 0x82A00800;  // an 80-byte device record

  void SetUp() override {
    GuestTest::SetUp();
    vdk::system::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    PlantString(kRoot, "save");
  }
  void TearDown() override {
    vdk::system::ResetContentForTesting();
    vdk::files::FileSystem::Get().Configure({});
    GuestTest::TearDown();
  }

  void PlantRecord(const std::string& file_name, const std::u16string& display = u"Display",
                   uint32_t device = vdk::system::kSaveDeviceId) {
    for (uint32_t i = 0; i < 308; ++i)
      PlantU8(kRecord + i, 0);
    PlantU32(kRecord, device);
    PlantU32(kRecord + 4, vdk::system::kContentTypeSavedGame);
    for (size_t i = 0; i < display.size() && i < 128; ++i) {
      PlantU16(kRecord + 8 + 2 * static_cast<uint32_t>(i), display[i]);
    }
    for (size_t i = 0; i < file_name.size() && i < 42; ++i) {
      PlantU8(kRecord + 264 + static_cast<uint32_t>(i), static_cast<uint8_t>(file_name[i]));
    }
  }
  uint32_t Create(uint32_t flags) {
    return vdk::system::XamContentCreateEx(
        0, kRoot, vdk::GuestPtr<vdk::system::XContentData>{kRecord}, flags,
        vdk::GuestPtr<vdk::be_u32>{kCells + 8}, vdk::GuestPtr<vdk::be_u32>{0}, 0, 0,
        vdk::GuestPtr<vdk::files::XOverlapped>{0});
  }
  uint32_t Close() {
    return vdk::system::XamContentClose(kRoot, vdk::GuestPtr<vdk::files::XOverlapped>{0});
  }
  // Writes (create always) a file under the mounted root with one write and one flush: true
  // when both succeeded.
  bool WriteFile(const std::string& name, const std::string& bytes, bool flush = true) {
    PlantString(kPath, "save:\\" + name);
    PlantBytes(kData, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    const uint32_t handle = vdk::files::CreateFileA(kPath, 0x40000000, 0, 0, 2, 0x80, 0);
    if (handle == vdk::kernel::kInvalidHandleValue) return false;
    bool ok = vdk::files::WriteFile(handle, kData, static_cast<uint32_t>(bytes.size()),
                                    vdk::GuestPtr<vdk::be_u32>{kCells + 12},
                                    vdk::GuestPtr<vdk::files::Overlapped>{0}) != 0;
    if (flush) ok = vdk::files::FlushFileBuffers(handle) != 0 && ok;
    vdk::kernel::CloseHandle(handle);
    return ok;
  }
  // One committed save "slot" holding file "data" with the bytes.
  void CommitSave(const std::string& bytes) {
    PlantRecord("slot");
    ASSERT_EQ(Create(vdk::system::kContentCreateAlways), 0u);
    ASSERT_TRUE(WriteFile("data", bytes));
    ASSERT_EQ(Close(), 0u);
  }
  std::string Saved(const std::string& content, const std::string& file) const {
    return tree_.Read("user/content/saves/" + content + "/" + file);
  }
  // The listing as (file name, display name) pairs, through the enumerator's batches.
  std::vector<std::pair<std::string, std::u16string>> List(uint32_t batch = 200) {
    std::vector<std::pair<std::string, std::u16string>> out;
    EXPECT_EQ(vdk::system::XamContentCreateEnumerator(0, vdk::system::kSaveDeviceId, 1, 0, batch,
                                                      vdk::GuestPtr<vdk::be_u32>{kCells + 4},
                                                      vdk::GuestPtr<vdk::be_u32>{kCells}),
              0u);
    EXPECT_EQ(ReadU32(kCells + 4), batch * 308);
    const uint32_t handle = ReadU32(kCells);
    auto enumerator = vdk::kernel::HandleTable::Get().Lookup<vdk::system::Enumerator>(handle);
    EXPECT_NE(enumerator, nullptr);
    if (!enumerator) return out;
    EXPECT_EQ(enumerator->item_size(), 308u);
    for (int guard = 0; guard < 1000; ++guard) {
      const uint32_t count = enumerator->Next(kList, 200 * 308);
      if (count == 0) break;
      for (uint32_t i = 0; i < count; ++i) {
        const uint32_t at = kList + i * 308;
        EXPECT_EQ(ReadU32(at), vdk::system::kSaveDeviceId);
        EXPECT_EQ(ReadU32(at + 4), 1u);
        std::u16string display;
        for (uint32_t u = 0; u < 128 && ReadU16(at + 8 + 2 * u) != 0; ++u) {
          display.push_back(static_cast<char16_t>(ReadU16(at + 8 + 2 * u)));
        }
        out.emplace_back(ReadString(at + 264, 42), display);
      }
    }
    vdk::kernel::CloseHandle(handle);
    return out;
  }

  tavo::test::TempTree tree_;
};

}  // namespace tavo::test
