// libcurl's and zlib's memory on the framework allocator: size-word blocks,
// copies, resizing, wiping on release, and libcurl itself allocating through
// the framework once bound.
#include <cstdint>
#include <tuple>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vdkruntime/heap/allocation.h>

#include "game/online_allocation_hooks.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/core_runtime/allocation/library_memory.h"
#include "online/online_methods.h"

namespace {

namespace core = tavo::online::core_runtime;

// Exercises the memory functions meant for libcurl and zlib, with the framework's allocation and
// release hooks recording what arrives. A block's size word lies directly in front of the address
// the library gets, so the tests read it at pointer - 4. Contents are captured at the moment of
// release, because wiping could not be seen afterwards. The last test binds the real libcurl, uses
// it and unbinds it again.
constexpr uint32_t kAllocHook = tavo::online::MethodBlockOf(43).Address(762);
constexpr uint32_t kReleaseHook = kAllocHook + 4;
constexpr uint32_t kText = 0x82600000;

// A released block's pointer, category and the bytes past its size word as they were then.
struct Release {
  uint32_t block;
  uint32_t pointer;
  uint32_t category;
  std::vector<uint8_t> bytes;
};

class LibraryMemoryTest : public FrameworkHooksTest {
 protected:
  void SetUp() override {
    FrameworkHooksTest::SetUp();
    RegisterHooks(kAllocHook, kReleaseHook);
    InstallHooks();
    // A CurlBlock's or sized block's bytes follow its size word.
    before_release_ = [this](uint32_t pointer) {
      // By now the release in hand is the last entry of releases_, while the block can still be
      // read.
      const auto [block, at, category] = releases_.back();
      // The pointer here is the address of the size word, so the library's bytes start 4 further
      // on and their number is read from the word itself.
      released_.push_back({block, at, category, ReadBytes(pointer + 4, ReadU32(pointer))});
    };
  }

  // total size, requested size, line, category of each allocation
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> Allocs() const {
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> calls;
    for (const auto& [total, size, file, line, category] : allocs_)
      calls.emplace_back(total, size, line, category);
    return calls;
  }

  std::vector<Release> released_;
};

TEST_F(LibraryMemoryTest, CurlBlocksHoldTheirSizeInFrontOfTheBytes) {
  // A request for zero bytes still yields a real block, one that holds only the size word.
  const uint32_t empty = core::CurlMalloc(0);
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(ReadU32(empty - 4), 0u);
  const uint32_t seven = core::CurlMalloc(7);
  EXPECT_EQ(ReadU32(seven - 4), 7u);
  EXPECT_EQ(ReadU8(seven), 0xAAu);  // not cleared
  // The requested size is the caller's plus 4: 0 gives 4 and 7 gives 11. The block starts 4 bytes
  // before the size word, so the totals must cover 8 and 15 bytes; the second comes out as 16.
  EXPECT_EQ(Allocs(), (std::vector<std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>>{
                          {8, 4, 86, 10}, {16, 11, 86, 10}}));
  // 0xFFFFFFFC + 4 wraps to 0, which would turn a huge request into a tiny block. The count
  // staying at 2 shows that the refusal comes before the hook.
  EXPECT_EQ(core::CurlMalloc(0xFFFFFFFCu), 0u);  // no room for the size word
  EXPECT_EQ(allocs_.size(), 2u);

  core::CurlFree(0);
  core::CurlFree(seven);
  ASSERT_EQ(released_.size(), 1u);
  // Releasing works back from the library's pointer: the size word at - 4, the start of the block
  // at - 8. The single record also shows that freeing null released nothing.
  EXPECT_EQ(released_[0].block, seven - 8);
  EXPECT_EQ(released_[0].pointer, seven - 4);
  EXPECT_EQ(released_[0].category, 10u);
  EXPECT_EQ(released_[0].bytes, (std::vector<uint8_t>(7, 0)));  // wiped before release
  core::CurlFree(empty);
}

TEST_F(LibraryMemoryTest, StrdupCopiesTheTextWithItsTerminator) {
  PlantString(kText, "");
  const uint32_t empty = core::CurlStrdup(kText);
  EXPECT_EQ(ReadU32(empty - 4), 1u);
  EXPECT_EQ(ReadU8(empty), 0u);
  PlantString(kText, "user:secret");
  const uint32_t copy = core::CurlStrdup(kText);
  // Eleven characters and the terminator make 12, so the wipe on release covers the whole text.
  EXPECT_EQ(ReadU32(copy - 4), 12u);
  EXPECT_EQ(ReadString(copy), "user:secret");
  core::CurlFree(copy);
  EXPECT_EQ(released_.back().bytes, (std::vector<uint8_t>(12, 0)));
  core::CurlFree(empty);
}

TEST_F(LibraryMemoryTest, CallocClearsAndReallocCopiesTheSmallerSizeIntoAFreshBlock) {
  const uint32_t p = core::CurlCalloc(3, 5);
  EXPECT_EQ(ReadU32(p - 4), 15u);
  EXPECT_EQ(ReadBytes(p, 15), (std::vector<uint8_t>(15, 0)));
  for (uint32_t i = 0; i < 15; ++i)
    PlantU8(p + i, static_cast<uint8_t>(i + 1));

  // Resizing takes a new block, copies the smaller of the two sizes, here 15 of 20, and wipes and
  // releases the old block. The old pointer is dead afterwards, even when the size stays the same.
  const uint32_t grown = core::CurlRealloc(p, 20);
  ASSERT_NE(grown, 0u);
  EXPECT_NE(grown, p);
  EXPECT_EQ(ReadU32(grown - 4), 20u);
  EXPECT_EQ(ReadBytes(grown, 15),
            (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  ASSERT_EQ(released_.size(), 1u);
  EXPECT_EQ(released_[0].pointer, p - 4);
  EXPECT_EQ(released_[0].bytes, (std::vector<uint8_t>(15, 0)));

  const uint32_t same_size = core::CurlRealloc(grown, 20);  // always a fresh block
  EXPECT_NE(same_size, grown);
  const uint32_t shrunk = core::CurlRealloc(same_size, 4);
  EXPECT_EQ(ReadU32(shrunk - 4), 4u);
  EXPECT_EQ(ReadBytes(shrunk, 4), (std::vector<uint8_t>{1, 2, 3, 4}));

  const uint32_t fresh = core::CurlRealloc(0, 6);  // nothing to copy
  EXPECT_EQ(ReadU32(fresh - 4), 6u);
  core::CurlFree(fresh);
  core::CurlFree(shrunk);

  allocs_.clear();
  // 0x10000 * 0x10000 is 2^32, which is 0 in 32 bits; unchecked, it would pass for an empty
  // request.
  EXPECT_EQ(core::CurlCalloc(0x10000, 0x10000), 0u);  // the product does not fit
  EXPECT_TRUE(allocs_.empty());
}

TEST_F(LibraryMemoryTest, ZlibGetsZeroFilledSizedBlocksAndReleasesThem) {
  // Unlike CurlMalloc, the zlib callback answers a zero count or a zero size with null and takes
  // no block.
  EXPECT_EQ(core::ZlibAllocCallback(0x1234, 0, 4), 0u);
  EXPECT_EQ(core::ZlibAllocCallback(0x1234, 4, 0), 0u);
  EXPECT_EQ(core::ZlibAllocCallback(0x1234, 0x20000, 0x10000), 0u);
  EXPECT_TRUE(allocs_.empty());
  const uint32_t p = core::ZlibAllocCallback(0x1234, 3, 4);
  ASSERT_NE(p, 0u);
  EXPECT_EQ(ReadU32(p - 4), 12u);
  EXPECT_EQ(ReadBytes(p, 12), (std::vector<uint8_t>(12, 0)));
  // zlib's blocks carry category 1 and libcurl's 10, which is how the records tell them apart.
  EXPECT_EQ(std::get<4>(allocs_[0]), 1u);

  core::ZlibReleaseCallback(0x1234, 0);
  EXPECT_TRUE(released_.empty());
  core::ZlibReleaseCallback(0x1234, p);
  ASSERT_EQ(released_.size(), 1u);
  EXPECT_EQ(released_[0].block, p - 8);
  EXPECT_EQ(released_[0].pointer, p - 4);
  EXPECT_EQ(released_[0].category, 1u);
}

TEST_F(LibraryMemoryTest, OnceBoundLibcurlAllocatesAndReleasesThroughTheFramework) {
  EXPECT_EQ(core::InstallCurlMemoryFunctions(0x12345678), 0x12345678u);
  EXPECT_TRUE(core::CurlMemoryFunctionsInstalled());
  core::EnsureCurlMemoryFunctions();  // installed already: one clean-up still
                                      // balances

  CURL* easy = curl_easy_init();
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_OK);
  EXPECT_EQ(curl_easy_setopt(easy, CURLOPT_PASSWORD, "hunter2"), CURLE_OK);
  // The handle's blocks, including its copies of the URL and the password, go back here, so the
  // counts can be compared only after this call.
  curl_easy_cleanup(easy);
  size_t curl_blocks = 0;
  for (const AllocCall& call : allocs_)
    curl_blocks += std::get<4>(call) == 10 ? 1 : 0;
  EXPECT_GT(curl_blocks, 0u);
  size_t curl_releases = 0;
  for (const Release& release : released_)
    curl_releases += release.category == 10 ? 1 : 0;
  EXPECT_EQ(curl_releases, curl_blocks);  // every block libcurl had went back

  core::ReleaseCurlMemoryFunctions();
  EXPECT_FALSE(core::CurlMemoryFunctionsInstalled());
  // Emptied so that an entry found at the end can only come from the handle made after unbinding.
  allocs_.clear();
  CURL* host = curl_easy_init();  // back on the host heap
  ASSERT_NE(host, nullptr);
  curl_easy_cleanup(host);
  curl_global_cleanup();  // the initialisation curl_easy_init made for itself
  EXPECT_TRUE(allocs_.empty());
}

}  // namespace
