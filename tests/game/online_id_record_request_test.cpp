// The id-mapping client's record requests: what the request starter receives for named, empty and
// unnamed requests (the record {id, name}, the key text, the module's texts and number, the extra
// word), the caller's name untouched and the record freed after the call, and the refusals
// without a protocol target or a starter.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/online_client_calls_and_texts.h"
#include "game/online_fixture.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/protocol_types/id_mapping/id_mapping_client.h"
#include "online/protocol_types/id_mapping/id_record_request.h"
#include "online/strings/text/framework_string.h"

namespace id_record_request_test {

namespace on = tavo::online;
namespace pt = tavo::online::protocol_types;
namespace rt = tavo::online::core_runtime;

// Literal offsets: the client's protocol target (+28), a holder's object (+4), the record's id
// (+8, u64) and name (+16, a FrameworkString word).
constexpr uint32_t kProtocolTarget = 28, kHolderObject = 4, kRecordId = 8, kRecordName = 16;
constexpr uint32_t kClientSize = 40;
constexpr uint32_t kCall = 0x82790100;

class OnlineIdRecordRequestTest : public OnlineTest {
 protected:
  struct Seen {
    uint32_t target, call;
    std::string key, first;
    uint32_t number;
    std::string second;
    uint64_t id;
    std::string name;
    uint32_t extra;
  };

  void SetUp() override {
    OnlineTest::SetUp();
    client_ = rt::FrameworkNew(kClientSize, 0, 0);
    pt::ConstructIdMappingClient(client_);
    pt::SetRecordRequestStarter([this](uint32_t target, uint32_t call, uint32_t key,
                                       uint32_t first, uint32_t number, uint32_t second,
                                       uint32_t holder, uint32_t extra) {
      const uint32_t record = ReadU32(holder + kHolderObject);
      seen_.push_back({target, call, Text(key), Text(first), number, Text(second),
                       ReadU64(record + kRecordId), Text(record + kRecordName), extra});
      return answer_;
    });
  }
  void TearDown() override {
    pt::SetRecordRequestStarter(nullptr);
    pt::DeleteIdMappingClient(client_, 1);
    owned_.Release();
    OnlineTest::TearDown();
  }

  std::string Text(uint32_t string) const {
    const uint32_t chars = ReadU32(string);
    return chars == 0 ? std::string() : ReadString(chars);
  }
  uint32_t NewText(const std::string& text) { return owned_.Text(text); }
  uint32_t GiveTarget() {
    const uint32_t target = pt::CreateProtocolTarget();
    PlantU32(client_ + kProtocolTarget, target);
    return target;
  }

  uint32_t client_ = 0;
  bool answer_ = true;
  std::vector<Seen> seen_;
  OnlineClientCallsAndTexts owned_;
};

TEST_F(OnlineIdRecordRequestTest, OnlyANamedRequestCarriesTheIdAsItsKeyText) {
  const uint32_t target = GiveTarget();
  const uint32_t name = NewText("alice");
  ASSERT_TRUE(pt::StartIdRecordRequest(client_, kCall, 12345678901234ull, name, 9));
  ASSERT_TRUE(pt::StartIdRecordRequest(client_, kCall, 77, NewText(""), 10));
  ASSERT_TRUE(pt::StartIdRecordRequestUnnamed(client_, kCall, 78, 11));
  ASSERT_EQ(seen_.size(), 3u);
  EXPECT_EQ(seen_[0].key, "12345678901234");
  EXPECT_EQ(seen_[0].name, "alice");
  EXPECT_EQ(seen_[0].id, 12345678901234ull);
  EXPECT_EQ(seen_[0].extra, 9u);
  EXPECT_EQ(seen_[1].key, "");
  EXPECT_EQ(seen_[1].id, 77u);
  EXPECT_EQ(seen_[2].key, "");
  EXPECT_EQ(seen_[2].name, "");
  EXPECT_EQ(seen_[2].id, 78u);
  for (const Seen& s : seen_) {
    EXPECT_EQ(s.target, target);
    EXPECT_EQ(s.call, kCall);
    EXPECT_EQ(s.first, pt::kIdRecordRequestFirstText);
    EXPECT_EQ(s.second, pt::kIdRecordRequestSecondText);
    EXPECT_EQ(s.number, 32u);
  }
  EXPECT_EQ(Text(name), "alice");  // the caller's name is its own
  EXPECT_EQ(ReadU32(client_ + kProtocolTarget), target);
}

TEST_F(OnlineIdRecordRequestTest, RequestsAreRefusedWithoutATargetOrAStarterOrByTheStarter) {
  const uint32_t name = NewText("bob");
  EXPECT_FALSE(pt::StartIdRecordRequest(client_, kCall, 1, name, 0));  // no protocol target
  EXPECT_TRUE(seen_.empty());
  GiveTarget();
  answer_ = false;
  EXPECT_FALSE(pt::StartIdRecordRequest(client_, kCall, 2, name, 0));
  EXPECT_EQ(seen_.size(), 1u);
  pt::SetRecordRequestStarter(nullptr);
  EXPECT_FALSE(pt::StartIdRecordRequestUnnamed(client_, kCall, 3, 0));
  EXPECT_EQ(seen_.size(), 1u);
}

}  // namespace id_record_request_test
