// The framework's socket and its operations: construction, opening, binding through the platform
// and through a provider, overlapped transfers and their bookkeeping, the operation set's slots,
// and datagrams through the I/O pump on loopback, with the platform's events and with the
// platform provider.
#include <array>
#include <string>

#include <gtest/gtest.h>

#include <vdk/guest/guest.h>
#include <vdk/guest/strings.h>
#include <vdk/ppc/memory.h>

#include "game/online_net_fixture.h"
#include "online/core_runtime/sockets/framework_socket.h"
#include "online/core_runtime/sockets/net_socket.h"
#include "online/core_runtime/sockets/operation_set.h"
#include "online/foundation/framework/class.h"
#include "online/foundation/sockets/net_socket.h"
#include "online/foundation/sockets/operation.h"
#include "online/online_methods.h"

namespace {

namespace fn = tavo::online::foundation;
namespace cr = tavo::online::core_runtime;
namespace net = vdk::net;
using tavo::online::MethodGroup;
using tavo::online::MethodRun;

// Sockets, operations and the operation set are guest records at fixed addresses, and the tests
// follow one path through them. A socket is made, opened and bound, an operation is taken from the
// set, a transfer is started on it, and the pump's wait marks it completed. With no network
// provider installed the pump waits on the operations' events. With one, it asks the provider
// which sockets are ready. The provider slot is global and a socket takes its context when it is
// made, so a provider must be installed before the sockets.
constexpr uint32_t kSocketA = 0x82600000;  // NetSocket records (160 bytes)
constexpr uint32_t kSocketB = 0x82600100;
constexpr uint32_t kSet = 0x82600200;    // the operation set (60 bytes)
constexpr uint32_t kBlock = 0x82600300;  // a 32-byte socket-address block
constexpr uint32_t kFrom = 0x82600340;   // a socket address
// The destination and the sender's address are kept apart, so a sent address cannot pass for a
// received one.
constexpr uint32_t kTo = 0x82600360;
constexpr uint32_t kOperation = 0x82600380;  // a 60-byte operation outside any set
constexpr uint32_t kWord = 0x82600400;
constexpr uint32_t kLength = 0x82600404;
constexpr uint32_t kEvents = 0x82600410;
constexpr uint32_t kEntries = 0x82600440;  // wait entries
constexpr uint32_t kDoubleProvider = 0x82600500;
constexpr uint32_t kDoubleContext = 0x82600510;
constexpr uint32_t kSendBuffer = 0x82601000;
constexpr uint32_t kReceiveBuffer = 0x82602000;

// Offsets of the records.
constexpr uint32_t kState = 0, kDatagram = 136, kHookArgument = 140, kHandle = 144, kLimit = 148,
                   kVdp = 152, kContext = 156;
// The status byte at +20 is 0 when idle, 1 when pending and 2 when completed. The kind at +21 says
// what a pending operation waits for and returns to 0 on completion.
constexpr uint32_t kOpTransferred = 8, kOpError = 12, kOpStatus = 20, kOpKind = 21, kOpEvent = 44,
                   kOpSocket = 56;

// A provider double: contexts accept one bind port and count their closes.
struct DoubleState {
  uint32_t accepted_port = 0;
  uint32_t bind_attempts = 0;
  uint32_t closes = 0;
  uint32_t created = 0;
  uint32_t released = 0;
};
// Global because the double's functions are plain functions reached through guest addresses and
// get no pointer to the test. SetUp resets it.
DoubleState g_double;

// Guest addresses for the host functions. A table may name one of them in advance, but it can be
// called only after a test has registered a function there.
constexpr vdk::own::Block kTestMethods = MethodRun(42, MethodGroup::kSockets);
constexpr uint32_t kCreateContext = kTestMethods.Address(60);
constexpr uint32_t kReleaseContext = kTestMethods.Address(61);
constexpr uint32_t kContextCloseAddress = kTestMethods.Address(62);
constexpr uint32_t kContextBindAddress = kTestMethods.Address(63);

constexpr uint32_t kTakingWait = kTestMethods.Address(59);

// The position in the array is the slot number: create is slot 1 and release slot 2. There is no
// wait slot, so this provider serves only tests that do not run the pump.
constexpr std::array<uint32_t, 3> kDoubleProviderSlots{0, kCreateContext, kReleaseContext};
// A provider whose wait finds every wanted event ready and meanwhile takes one operation back.
constexpr std::array<uint32_t, 4> kTakingProviderSlots{0, kCreateContext, kReleaseContext,
                                                       kTakingWait};
constinit const fn::FrameworkClass kTakingProviderClass{"TakingProvider", kTakingProviderSlots};
// Set by the test before the pump runs: the operation that TakingWait takes back.
uint32_t g_taken_operation = 0;
constinit const fn::FrameworkClass kDoubleProviderClass{"DoubleProvider", kDoubleProviderSlots};
// For a context, slot 1 closes and slot 2 binds.
constexpr std::array<uint32_t, 3> kDoubleContextSlots{0, kContextCloseAddress, kContextBindAddress};
constinit const fn::FrameworkClass kDoubleContextClass{"DoubleContext", kDoubleContextSlots};

// Hands the same planted context to each socket, so the counters are totals and not per socket.
uint32_t DoubleCreateContext(uint32_t, uint32_t) {
  ++g_double.created;
  return kDoubleContext;
}
void DoubleReleaseContext(uint32_t, uint32_t) {
  ++g_double.released;
}
void DoubleClose(uint32_t) {
  ++g_double.closes;
}
// Refuses each port but one, so the number of attempts shows how far the caller walked through its
// range.
bool DoubleBind(uint32_t, uint32_t port) {
  ++g_double.bind_attempts;
  return port == g_double.accepted_port;
}
// A wait entry is 12 bytes: the context at +0, the wanted bits at +4 and the ready bits at +8.
uint32_t TakingWait(uint32_t, uint32_t entries, uint32_t count, uint32_t) {
  uint8_t* base = vdk::guest::Base();
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t entry = entries + 12 * i;
    // Copying wanted to ready reports each entry as fully ready, whatever its context is.
    vdk::mem::Store32(base, entry + 8, vdk::mem::Load32(base, entry + 4));
  }
  // Offset 20 is the status byte: 0 makes the operation idle again after the pump has already
  // built its wait entries.
  vdk::mem::Store8(base, g_taken_operation + 20, 0);  // its owner collected it meanwhile
  return 1;
}

// Keeps track of what a test has made, so that TearDown undoes just that, even when an assertion
// ended the test early.
class SocketPumpTest : public OnlineNetTest {
 protected:
  void SetUp() override {
    OnlineNetTest::SetUp();
    g_double = DoubleState{};
  }
  void TearDown() override {
    if (set_made_) {
      // All eight slots are released, the empty ones too, whose word is 0. The operations go
      // before the set that holds them.
      for (uint32_t i = 0; i < 8; ++i)
        cr::ReleaseSocketOperation(kSet, ReadU32(kSet + 20 + 4 * i));
      cr::SocketOperationSetDestroy(kSet);
    }
    // Sockets go before the provider, because each may still hold a context that the provider
    // made.
    for (const uint32_t socket : {kSocketA, kSocketB}) {
      if (made_[socket == kSocketB]) cr::NetSocketDestroy(socket);
    }
    if (provider_ != 0) {
      // The global slot is cleared first, so it does not point to a destroyed provider.
      fn::SetNetworkProvider(0);
      cr::DestroyFrameworkSocketProvider(provider_);
    }
    OnlineNetTest::TearDown();
  }

  // The comparison serves as index: false is 0 for socket A and true is 1 for socket B.
  void MakeSocket(uint32_t socket, uint32_t hook_argument = 0) {
    cr::NetSocketInit(socket, hook_argument);
    made_[socket == kSocketB] = true;
  }
  void MakeSet() {
    cr::SocketOperationSetInit(kSet);
    set_made_ = true;
  }
  // Call this before MakeSocket, since a socket asks for its context only when it is made.
  void InstallPlatformProvider() {
    provider_ = cr::CreateFrameworkSocketProvider();
    ASSERT_NE(provider_, 0u);
    fn::SetNetworkProvider(provider_);
  }
  void InstallDoubleProvider() {
    RegisterTyped<&DoubleCreateContext>(kCreateContext);
    RegisterTyped<&DoubleReleaseContext>(kReleaseContext);
    RegisterTyped<&DoubleClose>(kContextCloseAddress);
    RegisterTyped<&DoubleBind>(kContextBindAddress);
    // An object's first word is the address of its class table. Planting it is all that turns
    // these words into a provider and a context.
    PlantU32(kDoubleProvider, kDoubleProviderClass.Table());
    PlantU32(kDoubleContext, kDoubleContextClass.Table());
    fn::SetNetworkProvider(kDoubleProvider);
  }

  // Opens a datagram socket bound to loopback and a port the layer picks; returns the port.
  uint16_t OpenBound(uint32_t socket) {
    EXPECT_EQ(cr::NetSocketOpen(socket, 1), 1u);
    // Port 0 asks for a free port. The bind writes the chosen one back into the block, where it is
    // read below.
    PlantAddress(kBlock, kLoopback, 0);
    EXPECT_EQ(fn::SocketBind(socket, kBlock), 1u);
    return ReadU16(kBlock + 2);
  }
  uint32_t Option(uint32_t handle, uint32_t name) {
    // The length is both input and output, so it is planted again for each query.
    PlantU32(kLength, 4);
    EXPECT_EQ(net::NetDll_getsockopt(1, handle, net::kSolSocket, name, kWord,
                                     vdk::GuestPtr<vdk::be_s32>(kLength)),
              0);
    return ReadU32(kWord);
  }
  // A wait with time-out 0 is a poll: it returns index 0 when the event is set. The event is not
  // reset by it, so a check does not disturb what follows.
  bool Signalled(uint32_t event) {
    PlantU32(kEvents, event);
    return net::NetDll_WSAWaitForMultipleEvents(1, 1, vdk::GuestPtr<vdk::be_u32>(kEvents), 0, 0,
                                                0) == 0;
  }
  // Sends the text from socket A to 127.0.0.1:port through `operation`.
  int32_t PostSend(uint32_t operation, uint16_t port, const std::string& text) {
    // The buffer and the destination are shared, so a send must be finished before the next one is
    // posted. The length leaves out the terminator.
    PlantString(kSendBuffer, text);
    PlantAddress(kTo, kLoopback, port);
    return cr::NetSocketSendTo(kSocketA, kSendBuffer, static_cast<uint32_t>(text.size()), kTo,
                               operation);
  }

  uint32_t provider_ = 0;
  bool made_[2] = {false, false};
  bool set_made_ = false;
};

TEST_F(SocketPumpTest, ANewSocketIsClosedWithItsDefaults) {
  MakeSocket(kSocketA, 7);
  // State 3 is closed, 0 is open and 1 is bound.
  EXPECT_EQ(ReadU32(kSocketA + kState), 3u);
  // The 32-byte local address block starts at +4 and is given its family before any bind.
  EXPECT_EQ(ReadU16(kSocketA + 4), 2u);
  EXPECT_EQ(ReadU8(kSocketA + kDatagram), 1u);
  EXPECT_EQ(ReadU32(kSocketA + kHookArgument), 7u);
  EXPECT_EQ(ReadU32(kSocketA + kHandle), 0xFFFFFFFFu);
  EXPECT_EQ(ReadU32(kSocketA + kLimit), 1000u);
  EXPECT_EQ(ReadU8(kSocketA + kVdp), 0u);
  EXPECT_EQ(ReadU32(kSocketA + kContext), 0u);
  // The value reported as the kind is the hook argument given at construction.
  EXPECT_EQ(fn::SocketGetKind(kSocketA), 7u);
  fn::SocketSetLimit(kSocketA, 5);
  EXPECT_EQ(ReadU32(kSocketA + kLimit), 5u);
}

TEST_F(SocketPumpTest, OpeningPicksTheProtocolAndTheOptions) {
  struct Case {
    uint8_t use_vdp;
    uint32_t hook_argument;
    uint8_t datagram;
    uint32_t type;
    uint8_t vdp;
    uint32_t broadcast;
  };
  // The special protocol is used only when the switch is on and the hook argument is 0: the third
  // row has the switch on, but 5 as argument, and opens as a normal datagram socket. Broadcast is
  // turned on for normal datagram sockets only, so the stream row expects 0 as well.
  const Case cases[] = {
      {0, 0, 1, net::kSockDgram, 0, 1},
      {1, 0, 1, net::kSockDgram, 1, 0},  // protocol 254: a plain UDP socket, no broadcast
      {1, 5, 1, net::kSockDgram, 0, 1},
      {0, 0, 0, net::kSockStream, 0, 0},
  };
  for (const Case& c : cases) {
    // The switch is read when a socket opens, so it is set first. The last row leaves it off.
    fn::SetUseVdp(c.use_vdp);
    MakeSocket(kSocketA, c.hook_argument);
    ASSERT_EQ(cr::NetSocketOpen(kSocketA, c.datagram), 1u);
    const uint32_t handle = ReadU32(kSocketA + kHandle);
    EXPECT_EQ(ReadU32(kSocketA + kState), 0u);
    EXPECT_EQ(ReadU8(kSocketA + kVdp), c.vdp);
    EXPECT_EQ(Option(handle, net::kSoType), c.type);
    EXPECT_EQ(Option(handle, net::kSoBroadcast), c.broadcast);
    // Destroyed inside the loop because the next case builds its socket in the same record.
    // TearDown destroys the last one again, so destroying a closed socket has to be harmless.
    cr::NetSocketDestroy(kSocketA);
    EXPECT_EQ(ReadU32(kSocketA + kState), 3u);
    EXPECT_EQ(ReadU32(kSocketA + kHandle), 0xFFFFFFFFu);
  }
}

TEST_F(SocketPumpTest, PlatformBindToPortZeroReportsThePortChosen) {
  MakeSocket(kSocketA);
  ASSERT_EQ(cr::NetSocketOpen(kSocketA, 1), 1u);
  PlantAddress(kBlock, kLoopback, 0);
  // Marks the 16 bytes behind the address proper, to show that the socket keeps the whole 32-byte
  // block and not only the address.
  for (uint32_t i = 16; i < 32; ++i)
    PlantU8(kBlock + i, static_cast<uint8_t>(i));
  ASSERT_EQ(fn::SocketBind(kSocketA, kBlock), 1u);
  const uint16_t port = ReadU16(kBlock + 2);
  EXPECT_NE(port, 0u);
  EXPECT_EQ(ReadU32(kSocketA + kState), 1u);
  EXPECT_EQ(ReadU16(kSocketA + 4 + 2), port);  // the block kept as the local address
  EXPECT_EQ(ReadU8(kSocketA + 4 + 31), 31u);
  // Non-blocking from the open: a receive would block.
  EXPECT_EQ(net::NetDll_recv(1, ReadU32(kSocketA + kHandle), kReceiveBuffer, 16, 0), -1);
  // Read directly after the failed call, because a later socket call may replace the thread's last
  // error.
  EXPECT_EQ(net::NetDll_WSAGetLastError(1), net::kWsaEwouldblock);
}

TEST_F(SocketPumpTest, AFailedBindLeavesTheSocketAsItWas) {
  MakeSocket(kSocketA);
  ASSERT_EQ(cr::NetSocketOpen(kSocketA, 1), 1u);
  PlantAddress(kBlock, 0x0A000001, 0);  // an address the policy does not reach
  EXPECT_EQ(fn::SocketBind(kSocketA, kBlock), 0u);
  // Still open and not bound, with no local port recorded: the state and the address change only
  // after the platform has accepted the bind.
  EXPECT_EQ(ReadU32(kSocketA + kState), 0u);
  EXPECT_EQ(ReadU16(kSocketA + 4 + 2), 0u);
}

TEST_F(SocketPumpTest, ProviderBindTriesThePortRangeInOrder) {
  InstallDoubleProvider();
  MakeSocket(kSocketA);
  // The context is taken at construction, before any open or bind.
  EXPECT_EQ(g_double.created, 1u);
  EXPECT_EQ(ReadU32(kSocketA + kContext), kDoubleContext);
  g_double.accepted_port = 9150;
  PlantAddress(kBlock, 0, 0);
  EXPECT_EQ(fn::SocketBind(kSocketA, kBlock), 1u);
  // The range starts at 9104 and goes up by one, so 9150 is the 47th port: 9150 - 9104 + 1.
  EXPECT_EQ(g_double.bind_attempts, 47u);
  EXPECT_EQ(ReadU16(kBlock + 2), 9150u);
  EXPECT_EQ(ReadU32(kSocketA + kState), 1u);

  g_double.bind_attempts = 0;
  // Port 1 lies outside the range, so each of the 96 ports from 9104 to 9199 is tried and refused.
  g_double.accepted_port = 1;
  PlantAddress(kBlock, 0, 0);
  EXPECT_EQ(fn::SocketBind(kSocketA, kBlock), 0u);
  EXPECT_EQ(g_double.bind_attempts, 96u);
  // A failed walk leaves port 0 in the block and not the last port tried.
  EXPECT_EQ(ReadU16(kBlock + 2), 0u);

  g_double.bind_attempts = 0;
  // A port named by the caller is tried once, without walking the range.
  PlantAddress(kBlock, 0, 1);
  EXPECT_EQ(fn::SocketBind(kSocketA, kBlock), 1u);
  EXPECT_EQ(g_double.bind_attempts, 1u);
}

TEST_F(SocketPumpTest, WithAProviderOptionsAnswerWithoutThePlatformAndCloseRunsOnce) {
  InstallDoubleProvider();
  MakeSocket(kSocketA);
  // Of the four option calls only this one answers 0 with a provider. The other three report
  // success although no platform socket exists.
  EXPECT_EQ(fn::SocketSetNonBlocking(kSocketA, 1), 0u);
  EXPECT_EQ(fn::SocketSetSendBufferSize(kSocketA, 4096), 1u);
  EXPECT_EQ(fn::SocketSetReceiveBufferSize(kSocketA, 4096), 1u);
  EXPECT_EQ(fn::SocketSetBroadcast(kSocketA, 1), 1u);
  // The socket was not opened, so its state is planted as open to give the first close something
  // to do.
  PlantU32(kSocketA + kState, 0);
  fn::SocketClose(kSocketA);
  fn::SocketClose(kSocketA);
  // The second close finds the socket closed already and does not reach the context again.
  EXPECT_EQ(g_double.closes, 1u);
  cr::NetSocketDestroy(kSocketA);
  // Destroyed here so that the counts can be checked, so TearDown must not do it again.
  made_[0] = false;
  EXPECT_EQ(g_double.closes, 1u);
  EXPECT_EQ(g_double.released, 1u);
}

TEST_F(SocketPumpTest, PlatformOptionsReachTheSocket) {
  MakeSocket(kSocketA);
  ASSERT_EQ(cr::NetSocketOpen(kSocketA, 1), 1u);
  const uint32_t handle = ReadU32(kSocketA + kHandle);
  EXPECT_EQ(fn::SocketSetBroadcast(kSocketA, 0), 1u);
  EXPECT_EQ(Option(handle, net::kSoBroadcast), 0u);
  EXPECT_EQ(fn::SocketSetReceiveBufferSize(kSocketA, 65536), 1u);
  // At least, not equal: a platform may grant a larger buffer than was asked for.
  EXPECT_GE(Option(handle, net::kSoRcvbuf), 65536u);
  EXPECT_EQ(fn::SocketSetSendBufferSize(kSocketA, 32768), 1u);
  EXPECT_EQ(fn::SocketSetNonBlocking(kSocketA, 0), 1u);
}

TEST_F(SocketPumpTest, StartCodesAndStatusSteps) {
  struct Case {
    uint32_t code;
    uint32_t result;
    uint32_t error;
    uint8_t status;
    uint8_t kind;
  };
  // Code 0 completes with error 0, and code 1 completes with error 0xFFFFFFFF and result 0. Codes
  // 2 and 3 only mark the operation pending and keep its error and kind. Code 4 changes nothing
  // and answers 0.
  const Case cases[] = {
      {0, 1, 0, 2, 0},    {1, 0, 0xFFFFFFFF, 2, 0}, {2, 1, 0x55, 1, 3},
      {3, 1, 0x55, 1, 3}, {4, 0, 0x55, 0, 3},  // above 3: unchanged
  };
  for (const Case& c : cases) {
    fn::SocketOperationInit(kOperation, 1500);
    EXPECT_EQ(ReadU32(kOperation + 48), 1500u);  // the saved length
    // Planted after the init, so a field that a code should leave alone can be told from one set
    // to 0.
    PlantU32(kOperation + kOpError, 0x55);
    PlantU8(kOperation + kOpKind, 3);
    EXPECT_EQ(fn::SocketOperationApplyStart(c.code, kOperation), c.result) << c.code;
    EXPECT_EQ(ReadU32(kOperation + kOpError), c.error) << c.code;
    EXPECT_EQ(ReadU8(kOperation + kOpStatus), c.status) << c.code;
    EXPECT_EQ(ReadU8(kOperation + kOpKind), c.kind) << c.code;
  }
  // With length 0 the current buffer is set, but the saved pair at +48 and +52 takes only a buffer
  // that has a length.
  fn::SocketOperationSetBuffer(kOperation, 0, 0x82700000);
  EXPECT_EQ(fn::SocketOperationGetBuffer(kOperation), 0x82700000u);
  EXPECT_EQ(ReadU32(kOperation + 52), 0u);  // an empty buffer is not saved
  fn::SocketOperationSetBuffer(kOperation, 64, 0x82700000);
  EXPECT_EQ(ReadU32(kOperation + 48), 64u);
  EXPECT_EQ(ReadU32(kOperation + 52), 0x82700000u);
  fn::SocketOperationSetPending(kOperation);
  EXPECT_TRUE(fn::SocketOperationIsPending(kOperation));
  // A kind is set here so that the check below shows completion taking it back to 0.
  fn::SocketOperationSetKind(kOperation, 2);
  EXPECT_TRUE(fn::SocketOperationKindIs(kOperation, 2));
  fn::SocketOperationSetCompleted(kOperation);
  EXPECT_TRUE(fn::SocketOperationIsCompleted(kOperation));
  EXPECT_TRUE(fn::SocketOperationKindIs(kOperation, 0));
}

TEST_F(SocketPumpTest, ASendThatCompletesAtOnceAndAReceiveThatFails) {
  MakeSocket(kSocketA);
  MakeSocket(kSocketB);
  OpenBound(kSocketA);
  const uint16_t port_b = OpenBound(kSocketB);
  MakeSet();
  const uint32_t send = cr::AllocateSocketOperation(kSet);
  // 0 means the transfer was started or is already done. The status byte tells which, and here it
  // is completed without any wait.
  ASSERT_EQ(PostSend(send, port_b, "now"), 0);
  EXPECT_EQ(ReadU8(send + kOpStatus), 2u);
  EXPECT_EQ(ReadU32(send + kOpError), 0u);
  EXPECT_EQ(ReadU8(send + kOpKind), 0u);
  // Starting records the socket in the operation, which is how the pump later finds the socket's
  // context.
  EXPECT_EQ(ReadU32(send + kOpSocket), kSocketA);
  EXPECT_EQ(cr::GetSocketOperationResult(kSocketA, send), 0u);
  EXPECT_EQ(ReadU32(send + kOpTransferred), 3u);

  // A receive on a socket that was never opened: the platform refuses it at once.
  const uint32_t receive = cr::AllocateSocketOperation(kSet);
  const uint32_t event = ReadU32(receive + kOpEvent);
  // Set beforehand, so that the last check shows the start of a transfer resetting an old signal
  // even when the transfer then fails.
  net::NetDll_WSASetEvent(1, event);
  PlantU32(kSocketB + kHandle, 0xFFFFFFF0);
  EXPECT_EQ(cr::NetSocketReceiveFrom(kSocketB, kReceiveBuffer, 64, kFrom, receive), -1);
  // A refused start also ends as completed, with the platform's code as error, so a collector
  // needs no separate path for it.
  EXPECT_EQ(ReadU8(receive + kOpStatus), 2u);
  EXPECT_EQ(ReadU32(receive + kOpError), net::kWsaEnotsock);
  EXPECT_FALSE(Signalled(event));
}

TEST_F(SocketPumpTest, SettlingClassifiesAPlatformResult) {
  fn::SocketOperationInit(kOperation, 0);
  PlantU8(kOperation + kOpStatus, 1);
  // A result that is not negative means done: the pending code is not looked at, and the error
  // becomes 0.
  EXPECT_EQ(cr::SettleSocketOperation(kSocketA, 5, 997, kOperation), 1u);
  EXPECT_EQ(ReadU8(kOperation + kOpStatus), 2u);
  EXPECT_EQ(ReadU32(kOperation + kOpError), 0u);
  // A failed call: the thread's last error decides.
  PlantU8(kOperation + kOpStatus, 1);
  EXPECT_EQ(net::NetDll_closesocket(1, 0xFFFFFFF0), -1);  // leaves kWsaEnotsock
  // The last error is not the pending code 997, so this is a real failure: it is stored, the
  // operation completes and the answer is 0.
  EXPECT_EQ(cr::SettleSocketOperation(kSocketA, -1, 997, kOperation), 0u);
  EXPECT_EQ(ReadU32(kOperation + kOpError), net::kWsaEnotsock);
  EXPECT_EQ(ReadU8(kOperation + kOpStatus), 2u);
  PlantU8(kOperation + kOpStatus, 1);
  // Fails once more on purpose, so that the thread's last error is fresh for the next settling.
  EXPECT_EQ(net::NetDll_closesocket(1, 0xFFFFFFF0), -1);
  // The same error is now named as the pending code, so it counts as a started transfer and not as
  // a failure.
  EXPECT_EQ(cr::SettleSocketOperation(kSocketA, -1, net::kWsaEnotsock, kOperation), 1u);
  EXPECT_EQ(ReadU8(kOperation + kOpStatus), 1u);  // the pending code: still pending
}

TEST_F(SocketPumpTest, TheSetHandsOutEightOperationsWithTheirSlotsEvents) {
  MakeSet();
  // The set keeps the address of the first event at +56, and the number of events stands in the
  // word before it.
  EXPECT_EQ(ReadU32(ReadU32(kSet + 56) - 4), 8u);  // the event block's count
  for (uint32_t i = 0; i < 8; ++i) {
    const uint32_t operation = cr::AllocateSocketOperation(kSet);
    ASSERT_NE(operation, 0u);
    EXPECT_EQ(ReadU32(kSet + 20 + 4 * i), operation);
    // Events belong to slots and not to operations: whatever is allocated into slot i uses event i
    // of the block.
    EXPECT_EQ(ReadU32(operation + kOpEvent), ReadU32(ReadU32(kSet + 56) + 4 * i));
    EXPECT_EQ(ReadU8(operation + kOpStatus), 0u);
  }
  EXPECT_EQ(cr::AllocateSocketOperation(kSet), 0u);  // no ninth
  // Offset 28 is slot 2, as (28 - 20) / 4 is 2.
  const uint32_t third = ReadU32(kSet + 28);
  cr::ReleaseSocketOperation(kSet, third);
  EXPECT_EQ(ReadU32(kSet + 28), 0u);
  const uint32_t again = cr::AllocateSocketOperation(kSet);
  EXPECT_EQ(ReadU32(kSet + 28), again);  // the lowest free slot
}

TEST_F(SocketPumpTest, WaitsWithoutCompletedWork) {
  MakeSet();
  // Without a provider all eight slot events are waited on, even though no operation has been
  // allocated, so the call runs into its time-out.
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 20), 0u);  // eight unsignalled events
  const uint32_t operation = cr::AllocateSocketOperation(kSet);
  PlantU8(operation + kOpStatus, 2);
  // The time-out is endless, so this returns only because completed operations are looked for
  // before the wait.
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0xFFFFFFFF), 1u);  // collected before any wait
  PlantU8(operation + kOpStatus, 0);
  InstallPlatformProvider();
  // Endless again: with a provider and nothing pending the pump has to return at once or the test
  // would hang.
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0xFFFFFFFF), 0u);  // nothing pending: no wait
}

TEST_F(SocketPumpTest, ADatagramThroughThePumpOnThePlatformsEvents) {
  MakeSocket(kSocketA);
  MakeSocket(kSocketB);
  const uint16_t port_a = OpenBound(kSocketA);
  const uint16_t port_b = OpenBound(kSocketB);
  MakeSet();
  const uint32_t send = cr::AllocateSocketOperation(kSet);
  const uint32_t receive = cr::AllocateSocketOperation(kSet);

  // Cleared, so the sender's address found at the end can only come from the receive.
  PlantAddress(kFrom, 0, 0);
  // Posted before anything is sent, so it has to stay pending and finish through its event.
  ASSERT_EQ(cr::NetSocketReceiveFrom(kSocketB, kReceiveBuffer, 256, kFrom, receive), 0);
  EXPECT_EQ(ReadU8(receive + kOpStatus), 1u);
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0), 0u);

  ASSERT_EQ(PostSend(send, port_b, "through the pump"), 0);
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0), 1u);  // the send completed at once
  // Status 0 takes the operation back. Left at 2, it would make each later wait return at once for
  // the send.
  PlantU8(send + kOpStatus, 0);                         // collected

  // The send's event, set by its completion, marks it completed once more: the collector takes
  // it back each time, as the update loop does.
  for (int i = 0; i < 100 && ReadU8(receive + kOpStatus) != 2; ++i) {
    // At most 100 waits of 50 ms, about five seconds, so a lost datagram fails the test and does
    // not hang it.
    cr::WaitForSocketOperations(kSet, 50);
    PlantU8(send + kOpStatus, 0);
  }
  // The loop also ends when its tries run out, so completion is asserted before the results are
  // read.
  ASSERT_EQ(ReadU8(receive + kOpStatus), 2u);
  EXPECT_EQ(ReadU8(receive + kOpKind), 0u);
  EXPECT_EQ(cr::GetSocketOperationResult(kSocketB, receive), 0u);
  EXPECT_EQ(ReadU32(receive + kOpTransferred), 16u);
  EXPECT_EQ(vdk::guest::ReadString(kReceiveBuffer, 16), "through the pump");
  EXPECT_EQ(ReadU32(kFrom + 4), kLoopback);
  // The sender's port must be the one socket A was bound to, which shows that the address was
  // filled in by the receive.
  EXPECT_EQ(ReadU16(kFrom + 2), port_a);
  EXPECT_FALSE(Signalled(ReadU32(receive + kOpEvent)));  // reset by the wait
}

TEST_F(SocketPumpTest, ADatagramThroughThePumpWithThePlatformProvider) {
  // Installed before the sockets are made, or they would get no context and use the platform's
  // events.
  InstallPlatformProvider();
  MakeSocket(kSocketA);
  MakeSocket(kSocketB);
  ASSERT_NE(ReadU32(kSocketA + kContext), 0u);
  const uint16_t port_a = OpenBound(kSocketA);
  const uint16_t port_b = OpenBound(kSocketB);
  EXPECT_GE(port_a, 9104u);  // the provider's port range
  EXPECT_LE(port_b, 9199u);
  MakeSet();
  const uint32_t send = cr::AllocateSocketOperation(kSet);
  const uint32_t receive = cr::AllocateSocketOperation(kSet);

  ASSERT_EQ(cr::NetSocketReceiveFrom(kSocketB, kReceiveBuffer, 256, kFrom, receive), 0);
  EXPECT_EQ(ReadU8(receive + kOpStatus), 1u);  // would block: pending
  // 3 is the kind of a pending receive. The pump turns it into a wish to read when it asks the
  // provider.
  EXPECT_EQ(ReadU8(receive + kOpKind), 3u);
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0), 0u);

  ASSERT_EQ(PostSend(send, port_b, "hooked"), 0);
  EXPECT_EQ(ReadU8(send + kOpStatus), 2u);
  EXPECT_EQ(ReadU32(send + kOpTransferred), 6u);
  // Collected once is enough here: with a provider the pump looks at pending operations and their
  // sockets, so an old event does not mark the send again.
  PlantU8(send + kOpStatus, 0);

  for (int i = 0; i < 100 && ReadU8(receive + kOpStatus) != 2; ++i) {
    cr::WaitForSocketOperations(kSet, 50);
  }
  ASSERT_EQ(ReadU8(receive + kOpStatus), 2u);
  EXPECT_EQ(cr::GetSocketOperationResult(kSocketB, receive), 0u);
  EXPECT_EQ(ReadU32(receive + kOpTransferred), 6u);
  EXPECT_EQ(vdk::guest::ReadString(kReceiveBuffer, 6), "hooked");
  EXPECT_EQ(ReadU32(kFrom + 4), kLoopback);
  EXPECT_EQ(ReadU16(kFrom + 2), port_a);
}

TEST_F(SocketPumpTest, AWaitToSendCompletesWhenTheProviderFindsTheSocketWritable) {
  InstallPlatformProvider();
  MakeSocket(kSocketA);
  OpenBound(kSocketA);
  MakeSet();
  uint32_t operation = 0;
  // Five are taken and the first four given back, which leaves slot 4 as the only one in use. The
  // pump must carry the provider's answer back to that slot and not to slot 0.
  for (int i = 0; i < 5; ++i)
    operation = cr::AllocateSocketOperation(kSet);
  for (uint32_t i = 0; i < 4; ++i)
    cr::ReleaseSocketOperation(kSet, ReadU32(kSet + 20 + 4 * i));
  ASSERT_EQ(ReadU32(kSet + 20 + 16), operation);  // slot 4 alone
  // The state of a send that would block is planted by hand, since a real send on loopback
  // completes at once.
  PlantU32(operation + kOpSocket, kSocketA);
  PlantU32(operation + kOpError, 0x55);
  PlantU8(operation + kOpStatus, 1);
  PlantU8(operation + kOpKind, 1);
  // An idle datagram socket is writable, so the wait should end well before its 1000 ms.
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 1000), 1u);
  EXPECT_EQ(ReadU8(operation + kOpStatus), 2u);
  EXPECT_EQ(ReadU8(operation + kOpKind), 0u);
  // The planted 0x55 has to go: completion stores error 0.
  EXPECT_EQ(ReadU32(operation + kOpError), 0u);

  // A pending operation that no socket started waits for nothing.
  PlantU32(operation + kOpSocket, 0);
  PlantU8(operation + kOpStatus, 1);
  PlantU8(operation + kOpKind, 1);
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0), 0u);
  // Still pending: with no socket there is no context, and the provider does not report such an
  // entry as ready.
  EXPECT_EQ(ReadU8(operation + kOpStatus), 1u);
}

TEST_F(SocketPumpTest, APumpSkipsAnOperationTakenBackWhileTheProviderWaited) {
  RegisterTyped<&TakingWait>(kTakingWait);
  PlantU32(kDoubleProvider, kTakingProviderClass.Table());
  fn::SetNetworkProvider(kDoubleProvider);
  MakeSet();
  // No sockets are needed, because this double reports entries ready without looking at their
  // context.
  const uint32_t kept = cr::AllocateSocketOperation(kSet);
  const uint32_t taken = cr::AllocateSocketOperation(kSet);
  for (const uint32_t operation : {kept, taken}) {
    PlantU32(operation + kOpError, 0x55);
    PlantU8(operation + kOpStatus, 1);  // pending waits to send
    PlantU8(operation + kOpKind, 1);
  }
  // Must be set before the wait, as the double clears this operation's status from inside the
  // provider call.
  g_taken_operation = taken;
  // Both entries come back ready, so the pump has to look at each status again after the wait and
  // complete only what is still pending.
  EXPECT_EQ(cr::WaitForSocketOperations(kSet, 0), 1u);
  EXPECT_EQ(ReadU8(kept + kOpStatus), 2u);
  EXPECT_EQ(ReadU8(kept + kOpKind), 0u);
  EXPECT_EQ(ReadU32(kept + kOpError), 0u);
  EXPECT_EQ(ReadU8(taken + kOpStatus), 0u);  // not completed behind its owner's back
  // Kind and error keep their planted values as well: the pump leaves the whole operation alone
  // and not just its status.
  EXPECT_EQ(ReadU8(taken + kOpKind), 1u);
  EXPECT_EQ(ReadU32(taken + kOpError), 0x55u);
  // TearDown clears the slot only for a provider that it has to destroy, so this test clears it
  // itself.
  fn::SetNetworkProvider(0);
}

TEST_F(SocketPumpTest, SelectWaitReportsEachEntrysReadiness) {
  InstallPlatformProvider();
  MakeSocket(kSocketA);
  MakeSocket(kSocketB);
  OpenBound(kSocketA);
  const uint16_t port_b = OpenBound(kSocketB);
  const uint32_t context_a = ReadU32(kSocketA + kContext);
  const uint32_t context_b = ReadU32(kSocketB + kContext);
  // B readable? nothing queued: a poll finds only A writable.
  PlantU32(kEntries + 0, context_b);
  // Bit 0 asks for reading and bit 1 for writing, so 3 asks for both. The 9 in the ready word must
  // be overwritten even when nothing is ready.
  PlantU32(kEntries + 4, 1);
  PlantU32(kEntries + 8, 9);
  PlantU32(kEntries + 12, context_a);
  PlantU32(kEntries + 16, 3);
  PlantU32(kEntries + 20, 9);
  PlantU32(kEntries + 24, 0);  // no context: never ready
  PlantU32(kEntries + 28, 3);
  PlantU32(kEntries + 32, 9);
  // The result counts the ready entries. A wants both but has nothing to read, so it reports 2,
  // and the other two report 0.
  EXPECT_EQ(fn::SelectWait(provider_, kEntries, 3, 0), 1u);
  EXPECT_EQ(ReadU32(kEntries + 8), 0u);
  EXPECT_EQ(ReadU32(kEntries + 20), 2u);
  EXPECT_EQ(ReadU32(kEntries + 32), 0u);
  // Only a read wanted on an empty socket: nothing within the time-out.
  EXPECT_EQ(fn::SelectWait(provider_, kEntries, 1, 0), 0u);
  // After a datagram, B is readable; A wanting both ways reports 2.
  const uint32_t send = kOperation;
  // An operation outside any set will do, because this send completes at once and is not pumped.
  fn::SocketOperationInit(send, 0);
  ASSERT_EQ(PostSend(send, port_b, "r"), 0);
  // Count 1 limits the wait to the entry of socket B. The time-out gives the datagram up to two
  // seconds to arrive.
  ASSERT_EQ(fn::SelectWait(provider_, kEntries, 1, 2000), 1u);
  EXPECT_EQ(ReadU32(kEntries + 8), 1u);
}

TEST_F(SocketPumpTest, EventWaitsAndPolls) {
  const uint32_t first = net::NetDll_WSACreateEvent(1);
  const uint32_t second = net::NetDll_WSACreateEvent(1);
  PlantU32(kEvents, first);
  PlantU32(kEvents + 4, second);
  // -1 means that no event was set in time. Otherwise the answer is the event's index, so the
  // second event gives 1.
  EXPECT_EQ(fn::WaitAnyEvent(kEvents, 2, 0), -1);
  net::NetDll_WSASetEvent(1, second);
  EXPECT_EQ(fn::WaitAnyEvent(kEvents, 2, 0), 1);

  MakeSocket(kSocketA);
  OpenBound(kSocketA);
  fn::SocketOperationInit(kOperation, 0);
  PlantU32(kOperation + kOpEvent, first);
  // An operation that is not pending counts as done whatever its event says.
  EXPECT_EQ(fn::SocketOperationIsDone(kOperation), 1u);  // not pending
  PlantU8(kOperation + kOpStatus, 1);
  // Once pending, the event decides: not done until it is set.
  EXPECT_EQ(fn::SocketOperationIsDone(kOperation), 0u);
  net::NetDll_WSASetEvent(1, first);
  EXPECT_EQ(fn::SocketOperationIsDone(kOperation), 1u);
  // Reset because the same event now serves a real receive, and an old signal would make it look
  // finished.
  net::NetDll_WSAResetEvent(1, first);

  // A receive still in flight polls as pending with 996.
  PlantU32(kOperation + 44, first);
  PlantAddress(kFrom, 0, 0);
  ASSERT_EQ(cr::NetSocketReceiveFrom(kSocketA, kReceiveBuffer, 64, kFrom, kOperation), 0);
  ASSERT_EQ(ReadU8(kOperation + kOpStatus), 1u);
  // The 9s show that the poll writes both outputs: the pending flag as one byte to kWord and the
  // code as a word to kLength.
  PlantU8(kWord, 9);
  PlantU32(kLength, 9);
  EXPECT_EQ(fn::SocketOperationPoll(kOperation, kWord, kLength), 0u);
  EXPECT_EQ(ReadU8(kWord), 1u);
  EXPECT_EQ(ReadU32(kLength), 996u);
  // The socket goes before the events: the receive in flight still refers to the first one, so
  // closing that event earlier would leave the transfer with a dead handle.
  cr::NetSocketDestroy(kSocketA);  // ends the transfer
  made_[0] = false;
  net::NetDll_WSACloseEvent(1, first);
  net::NetDll_WSACloseEvent(1, second);
}

}  // namespace
