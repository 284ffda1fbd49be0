// Discord presence against a fake client listening on a socket of the test's own (the runtime
// folder points at a fresh folder through the runtime's environment): the handshake and the
// announcement byte for byte, pings, frames that end a connection, sockets that must not be
// opened, and stopping while connected or while waiting to reconnect.
#include "discord/discord_presence.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <support/log_capture.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vdkruntime/logging.h>

#include "discord/ipc_connection.h"
#include "discord/ipc_payloads.h"
#include "runtime/scoped_env.h"
#include "shell/discord_fake_server.h"

namespace {

using tavo::test::FakeDiscordConnection;
using tavo::test::FakeDiscordServer;
using tavo::test::IpcFrame;

constexpr uint32_t kHandshake = 0;
constexpr uint32_t kFrame = 1;
constexpr uint32_t kClose = 2;
constexpr uint32_t kPing = 3;
constexpr uint32_t kPong = 4;

constexpr uid_t kOtherUser = 65534;  // nobody
// Far below the 15 s reconnect wait, far above the clear command's 2 x 100 ms.
constexpr std::chrono::seconds kPromptStop{5};

constexpr std::string_view kReady =
    R"({"cmd":"DISPATCH","data":{"v":1},"evt":"READY","nonce":null})";
constexpr std::string_view kErrorEvent = R"({"cmd":"DISPATCH","evt":"ERROR"})";

std::string Pid() {
  return std::to_string(::getpid());
}

std::string Handshake() {
  return R"({"v":1,"client_id":")" + std::string(tavo::discord::kApplicationId) + R"("})";
}

std::string AnnounceCommand(int64_t start_time) {
  return R"({"args":{"activity":{"assets":{"large_image":"briskohd"},"timestamps":{"start":)" +
         std::to_string(start_time) + R"(},"type":0},"pid":)" + Pid() +
         R"(},"cmd":"SET_ACTIVITY","nonce":"session"})";
}

std::string ClearCommand() {
  return R"({"args":{"activity":null,"pid":)" + Pid() +
         R"(},"cmd":"SET_ACTIVITY","nonce":"clear"})";
}

// A JSON object of exactly the length with an event other than ERROR.
std::string PaddedEvent(size_t length) {
  const std::string head = R"({"evt":"PADDING","data":")";
  const std::string tail = R"("})";
  return head + std::string(length - head.size() - tail.size(), 'x') + tail;
}

std::filesystem::path MakeTemporaryFolder() {
  char name[] = "/tmp/tavo_discord_XXXXXX";
  if (::mkdtemp(name) == nullptr) ADD_FAILURE() << "mkdtemp failed";
  return name;
}

template <typename Action>
std::chrono::steady_clock::duration TimeOf(Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::steady_clock::now() - start;
}

class DiscordPresenceTest : public ::testing::Test {
 protected:
  ~DiscordPresenceTest() override {
    presence_.Stop();
    std::filesystem::remove_all(folder_);
  }

  std::filesystem::path SocketPath(int number) const {
    return folder_ / ("discord-ipc-" + std::to_string(number));
  }

  void StartPresence() {
    earliest_start_ = std::time(nullptr);
    presence_.Start();
    latest_start_ = std::time(nullptr);
  }

  // Plays the client up to the announcement: the handshake, READY, then the announcing command,
  // whose start time must have been taken by Start.
  void ExpectAnnounced(FakeDiscordConnection& client) {
    ASSERT_EQ(client.ReadFrame(), (IpcFrame{kHandshake, Handshake()}));
    client.WriteFrame(kFrame, kReady);
    const std::optional<IpcFrame> command = client.ReadFrame();
    ASSERT_TRUE(command);
    EXPECT_EQ(command->opcode, kFrame);
    bool matched = false;
    for (int64_t start = earliest_start_; start <= latest_start_; ++start)
      matched = matched || command->payload == AnnounceCommand(start);
    EXPECT_TRUE(matched) << command->payload;
  }

  const std::filesystem::path folder_ = MakeTemporaryFolder();
  const tavo::test::ScopedEnv runtime_folder_{"XDG_RUNTIME_DIR", folder_.native()};
  tavo::DiscordPresence presence_;
  int64_t earliest_start_ = 0;
  int64_t latest_start_ = 0;
};

TEST_F(DiscordPresenceTest, AnnouncesServesTheClientAndRefusesAnOversizedFrame) {
  const tavo::test::ScopedLogLevel level(vdk::RegisterLogCategory("core"), spdlog::level::debug);
  tavo::test::LogCapture capture;
  FakeDiscordServer server(SocketPath(3));  // numbers 0 to 2 have no socket
  StartPresence();
  std::optional<FakeDiscordConnection> client = server.Accept();
  ASSERT_TRUE(client);
  ExpectAnnounced(*client);

  // Pongs, events other than ERROR and a payload of the longest length keep the connection.
  client->WriteFrame(kPong, "{}");
  client->WriteFrame(kFrame, R"({"cmd":"DISPATCH","evt":"ACTIVITY_JOIN"})");
  client->WriteFrame(kFrame, PaddedEvent(tavo::discord::kMaxPayloadLength));
  client->WriteFrame(kPing, R"({"nonce":"p1"})");
  EXPECT_EQ(client->ReadFrame(), (IpcFrame{kPong, R"({"nonce":"p1"})"}));
  client->WriteFrame(kPing, "");
  EXPECT_EQ(client->ReadFrame(), (IpcFrame{kPong, ""}));

  // One byte more is refused from the header alone: the connection closes without another frame.
  client->WriteHeader(kFrame, tavo::discord::kMaxPayloadLength + 1);
  EXPECT_EQ(client->ReadFrame(), std::nullopt);
  EXPECT_TRUE(capture.Contains(
      "[core] [debug] TAVO discord frame_refused opcode=1 length=65537 max_length=65536 "
      "connection=closed"));
}

TEST_F(DiscordPresenceTest, StoppingWhileAnnouncedClearsTheActivity) {
  FakeDiscordServer server(SocketPath(0));
  StartPresence();
  std::optional<FakeDiscordConnection> client = server.Accept();
  ASSERT_TRUE(client);
  ExpectAnnounced(*client);

  // The worker waits for the client's next frame without a time limit; Stop cuts that short.
  EXPECT_LT(TimeOf([&] { presence_.Stop(); }), kPromptStop);
  EXPECT_EQ(client->ReadFrame(), (IpcFrame{kFrame, ClearCommand()}));
  EXPECT_EQ(client->ReadFrame(), std::nullopt);
}

TEST_F(DiscordPresenceTest, StoppingDuringTheReconnectWaitReturnsPromptly) {
  FakeDiscordServer server(SocketPath(0));
  StartPresence();
  std::optional<FakeDiscordConnection> client = server.Accept();
  ASSERT_TRUE(client);
  ASSERT_EQ(client->ReadFrame(), (IpcFrame{kHandshake, Handshake()}));
  client->WriteFrame(kFrame, kErrorEvent);
  // The worker closed the connection and now waits 15 s before the next scan.
  ASSERT_EQ(client->ReadFrame(), std::nullopt);

  EXPECT_LT(TimeOf([&] { presence_.Stop(); }), kPromptStop);
  EXPECT_FALSE(server.HasPendingConnection());
}

struct EndingFrame {
  const char* name;
  bool announced;  // sent after the announcement, else in place of READY
  uint32_t opcode;
  std::string_view payload;
};

class ClientFrameTest : public DiscordPresenceTest,
                        public ::testing::WithParamInterface<EndingFrame> {};

// The connection closes with nothing more sent: no announcement, no pong, no clear command.
TEST_P(ClientFrameTest, EndsTheConnection) {
  FakeDiscordServer server(SocketPath(0));
  StartPresence();
  std::optional<FakeDiscordConnection> client = server.Accept();
  ASSERT_TRUE(client);
  if (GetParam().announced) {
    ExpectAnnounced(*client);
  } else {
    ASSERT_EQ(client->ReadFrame(), (IpcFrame{kHandshake, Handshake()}));
  }
  client->WriteFrame(GetParam().opcode, GetParam().payload);
  EXPECT_EQ(client->ReadFrame(), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    DiscordPresence, ClientFrameTest,
    ::testing::Values(EndingFrame{"FirstEventNotReady", false, kFrame, kErrorEvent},
                      EndingFrame{"ReadyInAPing", false, kPing, kReady},
                      EndingFrame{"ReadyNotAnObject", false, kFrame, R"(["READY"])"},
                      EndingFrame{"Close", true, kClose, R"({"code":1000,"message":"bye"})"},
                      EndingFrame{"ErrorEvent", true, kFrame, kErrorEvent},
                      EndingFrame{"InvalidJson", true, kFrame, R"({"evt":)"},
                      EndingFrame{"NotAnObject", true, kFrame, "[1,2]"},
                      EndingFrame{"UnknownOpcode", true, 7, "{}"}),
    [](const ::testing::TestParamInfo<EndingFrame>& param_info) { return param_info.param.name; });

enum class Decoy { kRegularFile, kLinkToOwnSocket, kOtherUsersSocket, kOtherUsersListener };

struct PassedOver {
  const char* name;
  Decoy decoy;  // at discord-ipc-0; the real client listens at discord-ipc-1
};

class PassedOverTest : public DiscordPresenceTest,
                       public ::testing::WithParamInterface<PassedOver> {};

TEST_P(PassedOverTest, TheNextNumberIsUsed) {
  const Decoy decoy = GetParam().decoy;
  if ((decoy == Decoy::kOtherUsersSocket || decoy == Decoy::kOtherUsersListener) &&
      ::geteuid() != 0) {
    GTEST_SKIP() << "making a socket of another user needs root";
  }
  std::optional<FakeDiscordServer> decoy_server;
  switch (decoy) {
    case Decoy::kRegularFile:
      std::ofstream(SocketPath(0)) << "not a socket";
      break;
    case Decoy::kLinkToOwnSocket:
      decoy_server.emplace(folder_ / "elsewhere");
      std::filesystem::create_symlink(folder_ / "elsewhere", SocketPath(0));
      break;
    case Decoy::kOtherUsersSocket:
      decoy_server.emplace(SocketPath(0));
      ASSERT_EQ(::chown(SocketPath(0).c_str(), kOtherUser, kOtherUser), 0);
      break;
    case Decoy::kOtherUsersListener:
      decoy_server.emplace(SocketPath(0), kOtherUser);
      break;
  }
  ASSERT_TRUE(!decoy_server || decoy_server->listening());
  FakeDiscordServer server(SocketPath(1));
  StartPresence();
  std::optional<FakeDiscordConnection> client = server.Accept();
  ASSERT_TRUE(client);
  ExpectAnnounced(*client);

  if (decoy == Decoy::kOtherUsersListener) {
    // Its credentials are known only once connected: the connection closes unused.
    std::optional<FakeDiscordConnection> refused = decoy_server->Accept();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ReadFrame(), std::nullopt);
  } else if (decoy_server) {
    EXPECT_FALSE(decoy_server->HasPendingConnection());
  }
}

INSTANTIATE_TEST_SUITE_P(
    DiscordPresence, PassedOverTest,
    ::testing::Values(PassedOver{"RegularFile", Decoy::kRegularFile},
                      PassedOver{"LinkToOwnSocket", Decoy::kLinkToOwnSocket},
                      PassedOver{"OtherUsersSocket", Decoy::kOtherUsersSocket},
                      PassedOver{"OtherUsersListener", Decoy::kOtherUsersListener}),
    [](const ::testing::TestParamInfo<PassedOver>& param_info) { return param_info.param.name; });

}  // namespace
