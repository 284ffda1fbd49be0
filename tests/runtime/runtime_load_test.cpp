// Loading the console image through the runtime: the guest path maps through the file layer, the
// image lands in the description's range, the entry point and title id are recorded, and
// refusals come back as the loader's or the path mapping's status.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <support/log_capture.h>

#include <vdk/ppc/memory.h>
#include <vdkruntime/image/image_status.h>
#include <vdkruntime/runtime.h>

#include "runtime_test_support.h"

namespace {

namespace image = vdk::image;
namespace xex = vdk::image::xex;
using tavo::test::kReturnsEntry;
using tavo::test::LogCapture;
using tavo::test::RuntimeTest;
using tavo::test::TestImage;
using tavo::test::TestImageInfo;
using tavo::test::XexImageBuilder;

TEST_F(RuntimeTest, LoadsTheImageAndRecordsEntryPointAndTitleId) {
  XexImageBuilder image = TestImage(kReturnsEntry);
  image.title_id = 0x4D5307E6;
  // The bytes lie in guest order, high byte first, so the 32-bit guest load at the end reads them
  // as 0xCAFEF00D.
  image.contents.push_back({0x82010000, {0xCA, 0xFE, 0xF0, 0x0D}});
  // Set-up comes before the load because it creates the guest memory the image is copied into and
  // the kernel state that records the title id.
  ASSERT_EQ(runtime().Setup(TestImageInfo(), {}), 0u);
  WriteGameFile("default.xex", image.Build().bytes);

  EXPECT_EQ(runtime().LoadXexImage("game:\\default.xex"), image::kStatusSuccess);
  EXPECT_EQ(runtime().entry_point(), kReturnsEntry);
  EXPECT_EQ(runtime().kernel_state()->title_id(), 0x4D5307E6u);
  EXPECT_EQ(vdk::mem::Load<uint32_t>(runtime().memory()->base(), 0x82010000), 0xCAFEF00Du);
}

TEST_F(RuntimeTest, TitleIdIsZeroWithoutExecutionInfo) {
  // TestImage leaves the builder's title id alone, so this image differs from the one above in
  // carrying none.
  SetUpAndLoad(TestImage(kReturnsEntry));
  EXPECT_EQ(runtime().kernel_state()->title_id(), 0u);
}

TEST_F(RuntimeTest, LoadBeforeSetupFails) {
  // Only a lower bound is checked, here and in the set-up tests: the call must report a failure,
  // but which status it picks is left open.
  EXPECT_GE(runtime().LoadXexImage("game:\\default.xex"), 0x40000000u);
}

// One refused load. An empty change leaves the test image as it is, for cases where the guest path
// alone is at fault.
struct RefusalCase {
  const char* name;
  std::function<void(XexImageBuilder&)> change;  // of the image written as default.xex
  const char* guest_path;
  uint32_t status;
};

class RuntimeLoadRefusalTest : public RuntimeTest,
                               public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RuntimeLoadRefusalTest, ReturnsTheStatusAndRecordsNothing) {
  const RefusalCase& c = GetParam();
  XexImageBuilder image = TestImage(kReturnsEntry);
  // A non-zero id in the file makes the later check for 0 meaningful: an id recorded before the
  // refusal would show up as 0x12345678.
  image.title_id = 0x12345678;
  if (c.change) c.change(image);
  ASSERT_EQ(runtime().Setup(TestImageInfo(), {}), 0u);
  // Written for every case, even those that ask for another path, so a path refusal can't be
  // mistaken for an empty game folder.
  WriteGameFile("default.xex", image.Build().bytes);

  EXPECT_EQ(runtime().LoadXexImage(c.guest_path), c.status);
  EXPECT_EQ(runtime().entry_point(), 0u);
  EXPECT_EQ(runtime().kernel_state()->title_id(), 0u);
  // With no entry point recorded there is nothing to launch, so a refused load also leaves the
  // runtime unable to prepare a main thread.
  EXPECT_EQ(runtime().PrepareModuleLaunch(), nullptr);
}

// The path cases are refused before any image is read; the others reach the loader with a file
// that exists and fail on its contents.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeLoadRefusalTest,
    ::testing::Values(
        RefusalCase{"MissingFile", nullptr, "game:\\missing.xex", image::kStatusNoSuchFile},
        // Encrypted under a console key neither key setting holds.
        RefusalCase{"EncryptedUnderAnotherKey",
                    [](XexImageBuilder& b) {
                      b.encryption = xex::kEncryptionNormal;
                      b.console_key.fill(0x5A);
                    },
                    "game:\\default.xex", image::kStatusInvalidImageFormat},
        // A patch against another image, which the loader does not have.
        RefusalCase{"DeltaCompressed",
                    [](XexImageBuilder& b) { b.compression = xex::kCompressionDelta; },
                    "game:\\default.xex", image::kStatusNotSupported},
        RefusalCase{"OutsideTheDescriptionsRange",
                    [](XexImageBuilder& b) {
                      // The entry point moves with the base and stays 0x1000 above it, so the
                      // range is what gets this image refused, not an entry outside its own image.
                      b.image_base = 0x88000000;
                      b.entry_point = 0x88001000;
                    },
                    "game:\\default.xex", image::kStatusConflictingAddresses},
        RefusalCase{"HostPath", nullptr, "/etc/passwd", vdk::files::kStatusObjectPathNotFound},
        RefusalCase{"ParentComponent", nullptr, "game:\\..\\default.xex",
                    vdk::files::kStatusObjectNameInvalid}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
