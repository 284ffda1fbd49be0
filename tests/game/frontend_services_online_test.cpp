// The online framework glue (the framework's services answered by doubles at their entries, and
// by the framework itself while no title server is listed), and the platform request sent
// through the glue.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vdkruntime/cvar/library_flags.h>
#include <vdkruntime/heap/process_heap.h>

#include "frontend/services/services_api.h"
#include "online/client_proxies/facilities/framework_name.h"
#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/remote_calls/session/session.h"
#include "online/strings/text/framework_string.h"
#include "frontend_services_glue_offsets.h"
#include "frontend_services_platform_fixture.h"

namespace {

namespace fs = tavo::frontend::services;
using vdk::GuestPtr;

constexpr uint32_t kConnectionTable = 0x82600000;
constexpr uint32_t kConnectionDelete = 0x82100800;
constexpr uint32_t kConnectionStart = 0x82100804;

using namespace glue_offsets;  // the glue's fields

class OnlineGlueTest : public PlatformLayerTest {
 protected:
  void SetUp() override {
    PlatformLayerTest::SetUp();
    fs::WritePlatformObjectTables();
    glue_ = fs::AllocPlatformBuffer(sizeof(fs::OnlineGlue));
    fs::ConstructOnlineGlue(GuestPtr<fs::OnlineGlue>(glue_));
  }

  // The framework's services as doubles that log their calls; the connection accepts its start
  // when accept_ is set.
  void InstallFramework() {
    PlantU32(kConnectionTable, kConnectionDelete);
    PlantU32(kConnectionTable + 4, kConnectionStart);
    RegisterDouble(fs::kPrepareServiceClient, [this](uint32_t name) {
      calls_.push_back("prepare:" + ReadString(ReadU32(name)));
    });
    RegisterDouble(fs::kConstructTitleServerConnection, [this](uint32_t memory, uint32_t name) {
      calls_.push_back("connection:" + ReadString(ReadU32(name)));
      PlantU32(memory, kConnectionTable);
      return memory;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kConnectionDelete, [this](uint32_t c, uint32_t f) {
      calls_.push_back("delete:" + std::to_string(f));
      return c;
    });
    RegisterDouble<uint32_t(uint32_t, uint32_t)>(kConnectionStart, [this](uint32_t, uint32_t call) {
      calls_.push_back("start");
      start_call_ = call;
      return accept_ ? 1u : 0u;
    });
    RegisterDouble(fs::kSetCallContextFlags, [this](uint32_t, uint32_t bits) {
      calls_.push_back("flags:" + std::to_string(bits));
      return bits;
    });
    RegisterDouble(fs::kConstructProtocolHost, [this](uint32_t) { calls_.push_back("host"); });
    RegisterDouble(fs::kDestroyProtocolHost, [this](uint32_t) { calls_.push_back("~host"); });
    RegisterDouble(fs::kCopyNameToGlobalBuffer, [this](uint32_t name) {
      calls_.push_back("name:" + ReadString(ReadU32(name)));
    });
    RegisterDouble(fs::kReleaseServiceClient, [this]() { calls_.push_back("release"); });
    RegisterDouble(fs::kGetServiceClient, [this]() { return 0x82600100u; });
    RegisterDouble(fs::kConstructClientCall, [this](uint32_t memory, uint32_t object) {
      calls_.push_back("client-call:" + std::to_string(object));
      return memory;
    });
    RegisterDouble(fs::kServiceClientLogin, [this](uint32_t client, uint32_t, uint32_t first,
                                                   uint32_t second, int32_t timeout) {
      calls_.push_back("login:" + ReadString(ReadU32(first)) + "," + ReadString(ReadU32(second)) +
                       "," + std::to_string(timeout) + "," + std::to_string(client == 0x82600100u));
      return login_answer_;
    });
  }

  GuestPtr<fs::OnlineGlue> glue() const { return GuestPtr<fs::OnlineGlue>(glue_); }
  // The live blocks once a start of another glue made the records of first use (the doubles
  // keep the connection blocks they were given; those are counted already).
  size_t LiveBlocksAfterWarmUp() {
    const uint32_t other = fs::AllocPlatformBuffer(sizeof(fs::OnlineGlue));
    fs::ConstructOnlineGlue(GuestPtr<fs::OnlineGlue>(other));
    fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(other));
    fs::DestroyOnlineGlue(GuestPtr<fs::OnlineGlue>(other));
    fs::FreePlatformBuffer(other);
    calls_.clear();
    return vdk::heap::ProcessHeap()->Stats().live_blocks;
  }

  uint32_t glue_ = 0;
  bool accept_ = true;
  uint32_t login_answer_ = 1;
  uint32_t start_call_ = 0;
  std::vector<std::string> calls_;
};

TEST_F(OnlineGlueTest, ConstructionHoldsTheTwoNamesAndStartsNothing) {
  EXPECT_EQ(ReadString(ReadU32(glue_ + kServerName)), ReadString(0x82B61240));
  EXPECT_EQ(ReadString(ReadU32(glue_ + kServiceName)), ReadString(0x82B61280));
  EXPECT_FALSE(ReadString(0x82B61240).empty());
  for (uint32_t offset : {kConnection, kConnectStarted, 92u, 96u, kStarted, 104u, 112u,
                          kConnectCall}) {
    EXPECT_EQ(ReadU32(glue_ + offset), 0u) << offset;
  }
  fs::DestroyOnlineGlue(glue());
  fs::FreePlatformBuffer(glue_);
}

TEST_F(OnlineGlueTest, ARequestOnANeverStartedGlueIsRefusedAndAllocatesNothing) {
  InstallFramework();
  const auto before = vdk::heap::ProcessHeap()->Stats().allocations;
  EXPECT_FALSE(fs::SendGlueRequest(glue(), 0x82600200, 0x82600204));
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().allocations, before);
  EXPECT_TRUE(calls_.empty());
  // Destroying a never-started glue releases no client and deletes no connection.
  fs::DestroyOnlineGlue(glue());
  EXPECT_TRUE(calls_.empty());
  fs::FreePlatformBuffer(glue_);
}

TEST_F(OnlineGlueTest, StartingTwiceMakesOneConnectionAndTheAcceptedStartCopiesTheName) {
  InstallFramework();
  const std::string server = ReadString(0x82B61240);
  const std::string service = ReadString(0x82B61280);
  const size_t live_before = LiveBlocksAfterWarmUp();
  EXPECT_TRUE(fs::StartOnlineGlue(glue()));
  EXPECT_TRUE(fs::StartOnlineGlue(glue()));
  EXPECT_EQ(calls_, (std::vector<std::string>{"prepare:" + service, "connection:" + server,
                                              "flags:2", "start", "host", "name:" + service,
                                              "~host"}));
  EXPECT_EQ(ReadU32(glue_ + kStarted), 1u);
  EXPECT_EQ(ReadU32(glue_ + kConnectStarted), 1u);
  EXPECT_EQ(ReadU32(glue_ + kConnectCall), start_call_);
  EXPECT_NE(ReadU32(glue_ + kConnection), 0u);
  // Stopping the started glue releases the service client and deletes the connection (the
  // double keeps its block, the only one left); the accepted call was never begun by the double:
  // deleted.
  calls_.clear();
  fs::StopOnlineGlue(glue());
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live_before + 1);
  EXPECT_EQ(ReadU32(glue_ + kConnectCall), 0u);
  fs::DestroyOnlineGlue(glue());
  EXPECT_EQ(calls_, (std::vector<std::string>{"release", "delete:1"}));
  EXPECT_EQ(ReadU32(glue_ + kConnection), 0u);
  EXPECT_EQ(ReadU32(glue_ + kStarted), 0u);
  fs::FreePlatformBuffer(glue_);
}

TEST_F(OnlineGlueTest, ARefusedStartSkipsTheHostAndIsNotRetried) {
  InstallFramework();
  accept_ = false;
  const size_t live_before = LiveBlocksAfterWarmUp();
  fs::StartOnlineGlue(glue());
  // Only the connection's block is left: the start never began the call (it stayed idle), so
  // nothing else would release it and the glue deleted it at once.
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live_before + 1);
  fs::StartOnlineGlue(glue());
  EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "start"), 1);
  EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "host"), 0);
  EXPECT_EQ(ReadU32(glue_ + kConnectStarted), 0u);
  EXPECT_EQ(ReadU32(glue_ + kStarted), 1u);
  EXPECT_EQ(ReadU32(glue_ + kConnectCall), 0u);
  fs::DestroyOnlineGlue(glue());
  fs::FreePlatformBuffer(glue_);
}

TEST_F(OnlineGlueTest, ARefusedAllocationIsARefusedStart) {
  InstallFramework();
  struct Case {
    uint32_t nth;  // which framework allocation is refused: 1 the connection, 2 the call
    uint32_t connection_made;
  };
  for (const Case c : {Case{1, 0}, Case{2, 1}}) {
    calls_.clear();
    const uint32_t glue = fs::AllocPlatformBuffer(sizeof(fs::OnlineGlue));
    fs::ConstructOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    vdk::heap::ProcessHeap()->FailNthAllocation(c.nth);
    EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
    EXPECT_EQ(ReadU32(glue + kConnection) != 0, c.connection_made != 0) << c.nth;
    EXPECT_EQ(ReadU32(glue + kConnectStarted), 0u) << c.nth;
    EXPECT_EQ(ReadU32(glue + kStarted), 1u) << c.nth;
    EXPECT_EQ(std::count(calls_.begin(), calls_.end(), "start"), 0) << c.nth;
    // A call left without a connection is released, not kept.
    EXPECT_EQ(ReadU32(glue + kConnectCall), 0u) << c.nth;
    fs::DestroyOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
    fs::FreePlatformBuffer(glue);
  }
  fs::DestroyOnlineGlue(glue());
  fs::FreePlatformBuffer(glue_);
}

TEST_F(OnlineGlueTest, TheRequestIsTheClientsLoginWithTheKeyAndValueStrings) {
  InstallFramework();
  const uint32_t services = fs::GetPlatformServices().address();
  fs::InitPlatformServices(GuestPtr<fs::PlatformServices>(services), 0, 1, 12);
  PlantU32(services + 24, glue_);  // this test's glue in place of the one made at the start
  fs::StartOnlineGlue(glue());
  PlantString(0x82600200, "name");
  PlantString(0x82600210, "value");
  calls_.clear();
  EXPECT_EQ(fs::SendPlatformRequest(GuestPtr<fs::PlatformServices>(services), 0x82600200,
                                    0x82600210),
            1u);
  EXPECT_EQ(calls_, (std::vector<std::string>{"client-call:0", "login:name,value,-1,1"}));
  login_answer_ = 0;
  EXPECT_FALSE(fs::SendOnlineRequest(0x82600200, 0x82600210));
  fs::ShutdownPlatformServices(GuestPtr<fs::PlatformServices>(services));
}

// The framework's own services at the glue's entries while no title server is listed: the session
// is made and its start fails, the game runs offline, and the stop gives everything back.
TEST_F(OnlineGlueTest, WithoutATitleServerTheSessionsStartFailsAndTheGameRunsOffline) {
  ASSERT_TRUE(vdk::cvar::Library().net_title_servers.Get().empty());
  // A first start, request and stop, so the framework's records made on first use exist before
  // counting.
  PlantString(0x82600200, "k");
  vdk::guest::StackLocal<vdk::be_u32> key;
  tavo::online::strings::StringFromCString(key.address(), 0x82600200);
  fs::StartOnlineGlue(this->glue());
  fs::SendGlueRequest(this->glue(), key.address(), key.address());
  fs::StopOnlineGlue(this->glue());
  const uint32_t glue = fs::AllocPlatformBuffer(sizeof(fs::OnlineGlue));
  fs::ConstructOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  const uint32_t live_before = vdk::heap::ProcessHeap()->Stats().live_blocks;
  EXPECT_TRUE(fs::StartOnlineGlue(GuestPtr<fs::OnlineGlue>(glue)));
  const uint32_t session = ReadU32(glue + kConnection);
  ASSERT_NE(session, 0u);
  EXPECT_EQ(ReadU32(session), tavo::online::remote_calls::SessionTable());
  EXPECT_EQ(ReadU32(glue + kConnectStarted), 0u);
  EXPECT_EQ(ReadU32(glue + kStarted), 1u);
  // The service client's name was copied into the framework's name buffer; without a ticket
  // source the login is refused.
  EXPECT_EQ(vdk::guest::ReadString(tavo::online::client_proxies::FrameworkNameBuffer(), 128),
            ReadString(0x82B61280));
  EXPECT_FALSE(fs::SendGlueRequest(GuestPtr<fs::OnlineGlue>(glue), key.address(), key.address()));
  // Stopped, the glue holds nothing the start made: the connect call, flagged to be released
  // when its call ends, was released by the failed start; the client and the session are gone.
  fs::StopOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_EQ(tavo::online::remote_calls::GetCurrentSession(), 0u);
  EXPECT_EQ(vdk::heap::ProcessHeap()->Stats().live_blocks, live_before);
  tavo::online::strings::StringDestroy(key.address());
  fs::DestroyOnlineGlue(GuestPtr<fs::OnlineGlue>(glue));
  EXPECT_EQ(ReadU32(glue + kConnection), 0u);
  fs::FreePlatformBuffer(glue);
  fs::DestroyOnlineGlue(this->glue());
  fs::FreePlatformBuffer(glue_);
}

}  // namespace
