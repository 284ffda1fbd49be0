// The file packer: round trips of both methods through files, unknown methods, files that do not
// open, and the in-place operations through the temporary path (cache:\codec.tmp, the utility
// drive's folder).
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "script_codecs_fixture.h"

namespace tavo::script::codecs::test {
namespace {

constexpr std::string_view kTempName = "codec.tmp";

struct RoundTrip {
  uint32_t method;
  size_t size;
  friend std::ostream& operator<<(std::ostream& out, const RoundTrip& r) {
    return out << "method " << r.method << ", " << r.size << " bytes";
  }
};

class RoundTripTest : public CodecsTest, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(RoundTripTest, UnpackingThePackedFileGivesTheInputBack) {
  const Bytes input = SampleBytes(GetParam().size);
  const Bytes packed = Pack(input, GetParam().method);
  EXPECT_EQ(Unpack(packed, GetParam().method), input);
  EXPECT_EQ(FatalReports(), 0);
}

// Sizes around the 4096-byte window and beyond it, so matches reach across the ring's end and
// positions wrap through 0; 12,000 bytes pass the window almost three times.
std::vector<RoundTrip> RoundTrips() {
  std::vector<RoundTrip> trips;
  for (uint32_t method : {kMethodLz, kMethodBlock}) {
    for (size_t size : {0, 1, 3, 8, 20, 4095, 4096, 4097, 4113, 5000, 12000})
      trips.push_back({method, size});
  }
  return trips;
}

INSTANTIATE_TEST_SUITE_P(Sizes, RoundTripTest, ::testing::ValuesIn(RoundTrips()),
                         [](const ::testing::TestParamInfo<RoundTrip>& trip) {
                           return "method" + std::to_string(trip.param.method) + "_" +
                                  std::to_string(trip.param.size);
                         });

TEST_F(CodecsTest, ALongRunOfOneByteRoundTrips) {
  // Matches of 17 against the node they replace, for longer than the window.
  const Bytes input(10000, 0x20);
  const Bytes lz = Pack(input, kMethodLz);
  EXPECT_LT(lz.size(), 1500u);
  EXPECT_EQ(Unpack(lz, kMethodLz), input);
  const Bytes block = Pack(input, kMethodBlock);
  EXPECT_EQ(block.size(), 5 + 2 * 1250u) << "every block found whole in entry 0x20";
  EXPECT_EQ(Unpack(block, kMethodBlock), input);
}

TEST_F(CodecsTest, AnUnknownMethodOpensNothing) {
  WriteFile("in.bin", {1, 2, 3});
  EXPECT_EQ(UnpackFile(Path("in.bin"), Path("out.bin"), 3), 0u);
  EXPECT_EQ(UnpackFile(Path("in.bin"), Path("out.bin"), 0), 0u);
  PackFile(Path("in.bin"), Path("out.bin"), 3);
  EXPECT_FALSE(Exists("out.bin"));
  EXPECT_TRUE(allocs_.empty());
}

TEST_F(CodecsTest, AMissingSourceCreatesNoDestination) {
  for (uint32_t method : {kMethodLz, kMethodBlock}) {
    PackFile(Path("missing.bin"), Path("out.bin"), method);
    EXPECT_FALSE(Exists("out.bin"));
    EXPECT_EQ(UnpackFile(Path("missing.bin"), Path("out.bin"), method), 0u);
    EXPECT_FALSE(Exists("out.bin"));
  }
}

TEST_F(CodecsTest, ADestinationThatDoesNotOpenGivesZeroAndClosesTheSource) {
  tree_.Write("game/packed.bin", "");
  const uint32_t blocks = vdk::heap::ProcessHeap()->Stats().live_blocks;
  WriteFile("in.bin", {0x00, 0x00});
  EXPECT_EQ(UnpackFile(Path("in.bin"), Str("game:\\packed.bin"), kMethodLz), 0u);
  EXPECT_EQ(UnpackFile(Path("in.bin"), Str("game:\\packed.bin"), kMethodBlock), 0u);
  PackFile(Path("in.bin"), Str("game:\\packed.bin"), kMethodLz);
  PackFile(Path("in.bin"), Str("game:\\packed.bin"), kMethodBlock);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, blocks) << "every file was closed";
  EXPECT_EQ(tree_.Read("game/packed.bin"), "");
}

class InPlaceTest : public CodecsTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(InPlaceTest, AFileIsPackedAndUnpackedWhereItIs) {
  const Bytes input = SampleBytes(3000);
  WriteFile("data.bin", input);
  PackFileInPlace(Path("data.bin"), GetParam());
  EXPECT_EQ(ReadFile(kTempName), input) << "the input is left at the temporary path";
  const Bytes packed = ReadFile("data.bin").value_or(Bytes{});
  EXPECT_NE(packed, input);

  std::filesystem::remove(tree_ / HostName(kTempName));  // the caller clears it
  EXPECT_EQ(UnpackFileInPlace(Path("data.bin"), GetParam()), 1u);
  EXPECT_EQ(ReadFile("data.bin"), input);
  EXPECT_EQ(ReadFile(kTempName), packed);
  EXPECT_EQ(FatalReports(), 0);
}

TEST_P(InPlaceTest, AFailedMoveLeavesBothFilesAsTheyWere) {
  // An earlier operation's input still at the temporary path: the move is refused, and neither
  // that file is coded over the file at the path nor the file lost.
  const Bytes earlier = SampleBytes(700);
  const Bytes input = {1, 2, 3, 4, 5};
  WriteFile(kTempName, earlier);
  WriteFile("data.bin", input);
  PackFileInPlace(Path("data.bin"), GetParam());
  EXPECT_EQ(UnpackFileInPlace(Path("data.bin"), GetParam()), 0u);
  EXPECT_EQ(ReadFile("data.bin"), input);
  EXPECT_EQ(ReadFile(kTempName), earlier);
}

TEST_P(InPlaceTest, AMissingFileOrAnotherDriveIsNotMoved) {
  PackFileInPlace(Path("missing.bin"), GetParam());
  EXPECT_EQ(UnpackFileInPlace(Path("missing.bin"), GetParam()), 0u);
  EXPECT_FALSE(Exists(kTempName));
  EXPECT_FALSE(Exists("missing.bin"));

  tree_.Write("user/data.bin", "abc");  // not the temporary path's drive
  ASSERT_EQ(vdk::files::FileSystem::Get().mapper()->MountContent("save", tree_ / "user", false),
            vdk::files::kStatusSuccess);
  PackFileInPlace(Str("save:\\data.bin"), GetParam());
  EXPECT_EQ(tree_.Read("user/data.bin"), "abc");
  EXPECT_FALSE(Exists(kTempName));
}

INSTANTIATE_TEST_SUITE_P(Methods, InPlaceTest, ::testing::Values(kMethodLz, kMethodBlock));

TEST_F(CodecsTest, AnUnknownMethodLeavesTheFileInPlace) {
  WriteFile("data.bin", {9, 9});
  PackFileInPlace(Path("data.bin"), 7);
  EXPECT_EQ(UnpackFileInPlace(Path("data.bin"), 0), 0u);
  EXPECT_EQ(ReadFile("data.bin"), (Bytes{9, 9}));
  EXPECT_FALSE(Exists(kTempName));
}

}  // namespace
}  // namespace tavo::script::codecs::test
