// The scrambled record stream: the control bytes a buffer encodes to (empty, all zero, runs of
// 127 and 128 bytes), files read back (random buffers, longer than one buffer step), a file cut
// at every byte, hand-made files with control bytes 0, reads stopped at the decoded data, and the
// appends refused when size x count passes 32 bits or the heap cannot grow the buffer.
#include <bit>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/crt/random.h>
#include <vdkruntime/files/file_system.h>
#include <vdkruntime/files/stdio.h>

#include "frontend/menus/scrambled_stream_api.h"
#include "platform/files_temp_tree.h"
#include "support/guest_test.h"

namespace {

namespace menus = tavo::frontend::menus;
using Bytes = std::vector<uint8_t>;

// The state: +0 key done, +4 key, +8 buffer, +12 capacity, +16 used, +20 length.
constexpr uint32_t kState = 0x82B5AFC0;
constexpr uint32_t kScratch = 0x38000000;
constexpr uint32_t kScratchSize = 0x40000;
constexpr uint32_t kData = kScratch + 0x1000;  // the bytes appended
constexpr uint32_t kOut = kScratch + 0x20000;  // the bytes read back
// The scrambler's constants: the seed's mask, the header's constant and the key's rotation.
constexpr uint32_t kMask = 0x9E370000;
constexpr uint32_t kHeaderConstant = 0x5343524B;
constexpr int kRotation = 7;

// The file of a plain control stream under a key: the key XOR the constant, big-endian, then each
// byte XOR the low byte of the key rotated right once more for every byte.
Bytes Scramble(const Bytes& plain, uint32_t key) {
  const uint32_t header = key ^ kHeaderConstant;
  Bytes file{static_cast<uint8_t>(header >> 24), static_cast<uint8_t>(header >> 16),
             static_cast<uint8_t>(header >> 8), static_cast<uint8_t>(header)};
  for (uint8_t b : plain) {
    key = std::rotr(key, kRotation);
    file.push_back(b ^ static_cast<uint8_t>(key));
  }
  return file;
}
// The plain control stream of a file (the header's key recovered).
Bytes Unscramble(const Bytes& file) {
  if (file.size() < 4) return {};
  uint32_t key = ((uint32_t{file[0]} << 24) | (uint32_t{file[1]} << 16) |
                  (uint32_t{file[2]} << 8) | file[3]) ^
                 kHeaderConstant;
  Bytes plain;
  for (size_t j = 4; j < file.size(); ++j) {
    key = std::rotr(key, kRotation);
    plain.push_back(file[j] ^ static_cast<uint8_t>(key));
  }
  return plain;
}
Bytes Repeat(size_t n, uint8_t value) {
  return Bytes(n, value);
}
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}
// 1, 2, 3 ... n (nonzero bytes) and the same reversed, as a literal run stores them.
Bytes Counting(size_t n, uint8_t from = 1) {
  Bytes out;
  for (size_t k = 0; k < n; ++k)
    out.push_back(static_cast<uint8_t>(from + k));
  return out;
}
Bytes Reversed(Bytes b) {
  return Bytes(b.rbegin(), b.rend());
}

class FrontendMenusScrambledStreamTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    Commit(kScratch, kScratchSize);
    StartCheckingHeaps(4);
    vdk::files::FileSystem::Get().Configure(tree_.Roots());
    ASSERT_EQ(vdk::files::FileSystem::Get().MountUtilityDrive(), vdk::files::kStatusSuccess);
    PlantString(kScratch, "z:\\stream.bin");
    PlantString(kScratch + 0x40, "wb");
    PlantString(kScratch + 0x50, "rb");
  }
  void TearDown() override {
    menus::EndScrambled();
    vdk::files::FileSystem::Get().Configure({});
    StopCheckingHeaps();
    GuestTest::TearDown();
  }
  void WriteFile(const Bytes& bytes) const {
    tree_.Write("cache/utility/stream.bin", std::string(bytes.begin(), bytes.end()));
  }
  Bytes ReadFile() const {
    const std::string text = tree_.Read("cache/utility/stream.bin");
    return Bytes(text.begin(), text.end());
  }
  // The buffer's bytes appended in one call and flushed to the file; the file's bytes.
  Bytes Write(const Bytes& data, uint32_t seed = 1) {
    vdk::crt::Srand(seed);
    EXPECT_EQ(menus::BeginScrambledWrite(), 1u);
    PlantBytes(kData, data);
    EXPECT_EQ(menus::AppendScrambled(kData, 1, static_cast<uint32_t>(data.size())), 1u);
    const uint32_t file = vdk::files::Fopen(kScratch, kScratch + 0x40);
    EXPECT_NE(file, 0u);
    EXPECT_EQ(menus::FlushScrambled(file), 1u);
    vdk::files::Fclose(file);
    EXPECT_EQ(ReadU32(kState + 8), 0u);
    EXPECT_EQ(ReadU32(kState + 12), 0u);
    EXPECT_EQ(ReadU32(kState + 16), 0u);
    return ReadFile();
  }
  // Loads the file; LoadScrambled's result and the bytes decoded.
  uint32_t Load(Bytes& decoded) {
    const uint32_t file = vdk::files::Fopen(kScratch, kScratch + 0x50);
    EXPECT_NE(file, 0u);
    const uint32_t result = menus::LoadScrambled(file);
    vdk::files::Fclose(file);
    decoded = ReadBytes(ReadU32(kState + 8), ReadU32(kState + 20));
    EXPECT_EQ(ReadU32(kState + 16), 0u);
    return result;
  }
  tavo::test::TempTree tree_;
};

// The key of BeginScrambledWrite after srand(1): the first rand() is 41.
constexpr uint32_t kKeyAfterSeed1 = 41 | kMask;

TEST_F(FrontendMenusScrambledStreamTest, BuffersEncodeToTheirControlBytes) {
  struct Case {
    const char* name;
    Bytes data;
    Bytes plain;  // the control stream, literal runs last byte first
  };
  const Case cases[] = {
      {"one zero", {0}, {1}},
      {"all zero", Repeat(300, 0), {127, 127, 46}},
      {"127 zeros", Repeat(127, 0), {127}},
      {"128 zeros", Repeat(128, 0), {127, 1}},
      {"mixed", {0, 0, 0, 5, 6, 7, 0}, {3, 0x83, 7, 6, 5, 1}},
      {"127 literal bytes", Counting(127), Cat({{0xFF}, Reversed(Counting(127))})},
      {"128 literal bytes", Counting(128),
       Cat({{0xFF}, Reversed(Counting(127)), {0x81, 128}})},
      {"literal, zeros, literal", {9, 0, 0, 8}, {0x81, 9, 2, 0x81, 8}},
  };
  for (const Case& c : cases) {
    const Bytes file = Write(c.data);
    EXPECT_EQ(file, Scramble(c.plain, kKeyAfterSeed1)) << c.name;
    EXPECT_EQ(Unscramble(file), c.plain) << c.name;
    Bytes decoded;
    EXPECT_EQ(Load(decoded), 1u) << c.name;
    EXPECT_EQ(decoded, c.data) << c.name;
  }
}

TEST_F(FrontendMenusScrambledStreamTest, AnEmptyBufferWritesNothingAndReadsBackEmpty) {
  EXPECT_EQ(Write({}), Bytes{});
  Bytes decoded;
  EXPECT_EQ(Load(decoded), 1u);
  EXPECT_EQ(decoded, Bytes{});
  EXPECT_EQ(ReadU32(kState + 20), 0u);
  EXPECT_EQ(menus::ReadScrambled(kOut, 1, 1), 0u);
}

TEST_F(FrontendMenusScrambledStreamTest, RandomBuffersReadBackPastOneBufferStep) {
  std::mt19937 random(64);
  for (size_t size : {1u, 2u, 1023u, 1024u, 1025u, 5000u, 40000u}) {
    Bytes data(size);
    for (uint8_t& b : data) {
      // Runs of zeros and of other bytes, of random lengths.
      b = (random() % 3 == 0) ? 0 : static_cast<uint8_t>(random());
    }
    for (size_t k = 0; k + 300 < size; k += 1000)
      std::fill_n(data.begin() + static_cast<ptrdiff_t>(k), 200 + random() % 100, 0);
    Write(data, static_cast<uint32_t>(size));
    Bytes decoded;
    EXPECT_EQ(Load(decoded), 1u) << size;
    EXPECT_EQ(decoded, data) << size;
    EXPECT_GE(ReadU32(kState + 12), size) << size;
    EXPECT_EQ(ReadU32(kState + 12) % 1024, 0u) << size;
    // Read back in chunks of 7 bytes, then the remainder.
    Bytes read;
    for (uint32_t got; (got = menus::ReadScrambled(kOut, 7, 1)) == 1;) {
      const Bytes chunk = ReadBytes(kOut, 7);
      read.insert(read.end(), chunk.begin(), chunk.end());
    }
    const uint32_t rest = static_cast<uint32_t>(size - read.size());
    EXPECT_LT(rest, 7u);
    EXPECT_EQ(menus::ReadScrambled(kOut, 1, 7), rest);
    const Bytes tail = ReadBytes(kOut, rest);
    read.insert(read.end(), tail.begin(), tail.end());
    EXPECT_EQ(read, data) << size;
  }
}

TEST_F(FrontendMenusScrambledStreamTest, AFileCutAtEveryByte) {
  // Runs: 5 zeros, 3 literal bytes, 130 zeros (127 + 3), 2 literal bytes.
  const Bytes data = Cat({Repeat(5, 0), {1, 2, 3}, Repeat(130, 0), {4, 5}});
  const Bytes file = Write(data);
  ASSERT_EQ(Unscramble(file), (Bytes{5, 0x83, 3, 2, 1, 127, 3, 0x82, 5, 4}));
  // Decoded bytes and the result for each length of the cut file: the header is 4 bytes, then
  // the control stream's ten bytes; a cut inside a literal run drops the run.
  struct Cut {
    size_t length;
    size_t decoded;
    uint32_t result;
  };
  const Cut cuts[] = {{0, 0, 1},   {1, 0, 1},    {3, 0, 1},    {4, 0, 1},
                      {5, 5, 1},   {6, 5, 0},    {7, 5, 0},    {8, 5, 0},
                      {9, 8, 1},   {10, 135, 1}, {11, 138, 1}, {12, 138, 0},
                      {13, 138, 0}, {14, 140, 1}};
  for (const Cut& cut : cuts) {
    WriteFile(Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut.length)));
    Bytes decoded;
    EXPECT_EQ(Load(decoded), cut.result) << cut.length;
    EXPECT_EQ(decoded, Bytes(data.begin(), data.begin() + static_cast<ptrdiff_t>(cut.decoded)))
        << cut.length;
  }
  // A random buffer cut at every byte: always a prefix of the data, never past it.
  std::mt19937 random(7);
  Bytes big(600);
  for (uint8_t& b : big)
    b = random() % 4 == 0 ? 0 : static_cast<uint8_t>(1 + random() % 255);
  const Bytes big_file = Write(big);
  for (size_t length = 0; length <= big_file.size(); ++length) {
    WriteFile(Bytes(big_file.begin(), big_file.begin() + static_cast<ptrdiff_t>(length)));
    Bytes decoded;
    Load(decoded);
    ASSERT_LE(decoded.size(), big.size()) << length;
    EXPECT_EQ(decoded, Bytes(big.begin(), big.begin() + static_cast<ptrdiff_t>(decoded.size())))
        << length;
  }
}

TEST_F(FrontendMenusScrambledStreamTest, ControlBytesZeroAreSkipped) {
  const uint32_t key = 0x12345678;
  const struct {
    const char* name;
    Bytes plain;
    Bytes decoded;
  } cases[] = {
      {"zeros around a run", {0, 0, 0x83, 3, 2, 1, 0, 2}, {1, 2, 3, 0, 0}},
      {"an empty literal run", {0x80, 0x81, 7}, {7}},
      {"only control bytes 0", Repeat(20000, 0), {}},
  };
  for (const auto& c : cases) {
    WriteFile(Scramble(c.plain, key));
    Bytes decoded;
    EXPECT_EQ(Load(decoded), 1u) << c.name;
    EXPECT_EQ(decoded, c.decoded) << c.name;
  }
}

TEST_F(FrontendMenusScrambledStreamTest, ReadsStopAtTheDecodedData) {
  Write(Counting(10));
  Bytes decoded;
  ASSERT_EQ(Load(decoded), 1u);
  PlantBytes(kOut, Repeat(16, 0xEE));
  // Three elements of 4 bytes asked for: two fit.
  EXPECT_EQ(menus::ReadScrambled(kOut, 4, 3), 2u);
  EXPECT_EQ(ReadBytes(kOut, 16), Cat({Counting(8), Repeat(8, 0xEE)}));
  EXPECT_EQ(ReadU32(kState + 16), 8u);
  EXPECT_EQ(menus::ReadScrambled(kOut, 4, 1), 0u);
  EXPECT_EQ(ReadU32(kState + 16), 8u);
  EXPECT_EQ(menus::ReadScrambled(kOut, 1, 0xFFFFFFFF), 2u);
  EXPECT_EQ(ReadBytes(kOut, 2), (Bytes{9, 10}));
  EXPECT_EQ(menus::ReadScrambled(kOut, 1, 1), 0u);
  // Sizes whose product passes 32 bits copy nothing more.
  EXPECT_EQ(menus::ReadScrambled(kOut, 0x10000, 0x10000), 0u);
  // A destination outside guest memory gets nothing and the position stays.
  PlantU32(kState + 16, 0);
  EXPECT_EQ(menus::ReadScrambled(0x50000000, 1, 4), 0u);
  EXPECT_EQ(ReadU32(kState + 16), 0u);
}

TEST_F(FrontendMenusScrambledStreamTest, AppendsThatCannotFitAreRefusedAndKeepTheBuffer) {
  vdk::crt::Srand(1);
  ASSERT_EQ(menus::BeginScrambledWrite(), 1u);
  EXPECT_EQ(ReadU32(kState + 4), kKeyAfterSeed1);
  EXPECT_EQ(ReadU8(kState), 0u);
  EXPECT_EQ(ReadU32(kState + 12), 1024u);
  PlantBytes(kData, Counting(8));
  ASSERT_EQ(menus::AppendScrambled(kData, 2, 4), 1u);
  const uint32_t buffer = ReadU32(kState + 8);
  // 0x10000 x 0x10001 wraps to 0x10000 in 32 bits.
  EXPECT_EQ(menus::AppendScrambled(kData, 0x10000, 0x10001), 0u);
  // More than the 4 MB heap holds: the grown block is refused, the old one kept.
  EXPECT_EQ(menus::AppendScrambled(kScratch, 1, 0x30000), 1u);
  EXPECT_EQ(ReadU32(kState + 12), 0x30400u);
  const uint32_t grown = ReadU32(kState + 8);
  Commit(0x48000000, 0x800000);
  EXPECT_EQ(menus::AppendScrambled(0x48000000, 1, 0x800000), 0u);
  EXPECT_EQ(ReadU32(kState + 8), grown);
  EXPECT_EQ(ReadU32(kState + 12), 0x30400u);
  EXPECT_EQ(ReadU32(kState + 16), 0x30008u);
  EXPECT_EQ(ReadBytes(grown, 8), Counting(8));
  // Data outside guest memory is refused too.
  EXPECT_EQ(menus::AppendScrambled(0x50000000, 1, 4), 0u);
  EXPECT_EQ(ReadU32(kState + 16), 0x30008u);
  (void)buffer;
}

TEST_F(FrontendMenusScrambledStreamTest, TheScramblerReversesEachBlock) {
  const uint32_t file = vdk::files::Fopen(kScratch, kScratch + 0x40);
  PlantU32(kState, 0);
  PlantU32(kState + 4, 0x01020304);
  PlantBytes(kData, Bytes{0xA1, 0xB2, 0xC3});
  EXPECT_EQ(menus::ScrambledWrite(kData, 1, 3, file), 3u);
  EXPECT_EQ(ReadU8(kState), 1u);
  EXPECT_EQ(menus::ScrambledWrite(kData, 0x10000, 0x10000, file), 0u);
  vdk::files::Fclose(file);
  EXPECT_EQ(ReadFile(), Scramble({0xC3, 0xB2, 0xA1}, 0x01020304));
  const uint32_t in = vdk::files::Fopen(kScratch, kScratch + 0x50);
  PlantU32(kState, 0);
  EXPECT_EQ(menus::ScrambledRead(kOut, 3, 1, in), 1u);
  EXPECT_EQ(ReadBytes(kOut, 3), (Bytes{0xA1, 0xB2, 0xC3}));
  EXPECT_EQ(menus::ScrambledRead(kOut, 1, 1, in), 0u);  // the end of the file
  vdk::files::Fclose(in);
}

}  // namespace
