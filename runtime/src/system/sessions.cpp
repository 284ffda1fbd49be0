// Local sessions: a session object lives behind a handle; the XGI session messages create, join,
// leave, start, end and delete it. Nothing is advertised: the host address and key are zero.
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <vdk/guest/held.h>
#include <vdkruntime/kernel/handles.h>
#include <vdkruntime/system/services.h>

#include "xgi_requests.h"

namespace vdk::system {

namespace {

// Users one join or leave may name; a session holds at most this many.
inline constexpr uint32_t kMaxMembers = 32;

// Runs the life of local sessions from guest messages. XamSessionCreateHandle makes an object that
// is only a handle; SessionRequest then reads the handle from the first word of the message block,
// locks the session and moves it through its states, passing creation to Create and joins and
// leaves to Members. A deleted session refuses further messages although its handles may still be
// open. The live count follows the objects themselves, not their states.
std::atomic<size_t> live_sessions{0};
// Serials start at 1 and are shared by all sessions, so each create message draws a new id.
std::atomic<uint64_t> next_serial{1};

class Session final : public kernel::KernelObject {
 public:
  // kHandle means that no create message has succeeded yet; kDeleted is final, since
  // SessionRequest turns such a session away before looking at the message.
  enum class State { kHandle, kCreated, kStarted, kEnded, kDeleted };

  Session() { live_sessions.fetch_add(1); }
  ~Session() override { live_sessions.fetch_sub(1); }
  std::string_view KindName() const override { return "session"; }

  // Guards the fields below; Create and Members expect the caller to hold it.
  std::mutex mutex;
  State state = State::kHandle;
  uint32_t flags = 0;
  uint32_t user_index = 0;
  uint32_t public_slots = 0;
  uint32_t private_slots = 0;
  uint64_t id = 0;
  std::vector<uint64_t> members;
};

std::shared_ptr<Session> SessionOf(uint32_t object) {
  return kernel::HandleTable::Get().Lookup<Session>(object);
}

// Checks the output addresses and the user index before changing anything, so a refused request
// leaves the session as it was. A session already created may be created again: it gets a new id
// and loses its members.
uint32_t Create(Session& session, GuestPtr<XgiSessionCreateBlock> request) {
  const uint32_t nonce = request->nonce.get().address();
  const uint32_t information = request->session_information;
  if ((nonce != 0 && !guest::Holds<be_u64>(nonce)) ||
      (information != 0 && !guest::Holds<SessionInformation>(information))) {
    return kErrorInvalidParameter;
  }
  if (request->user_index >= kLocalUsers) return kErrorInvalidParameter;
  session.state = Session::State::kCreated;
  session.flags = request->flags;
  session.user_index = request->user_index;
  session.public_slots = request->public_slots;
  session.private_slots = request->private_slots;
  // The top byte is 0x01 and the serial fills the low bits: the first session gets
  // 0x0100000000000001.
  session.id = 0x0100000000000000ull | next_serial.fetch_add(1);
  session.members.clear();
  // The nonce is derived from the id, so it differs between sessions: the first id gives
  // 0x5B5A5A5A00000001.
  if (nonce != 0) *GuestPtr<be_u64>(nonce) = session.id ^ 0x5A5A5A5A00000000ull;
  if (information != 0) {
    GuestPtr<SessionInformation> out(information);
    *out = SessionInformation{};
    out->session_id = session.id;
  }
  return kErrorSuccess;
}

// Applies a join or a leave to each listed user in turn. Joining twice or leaving without having
// joined changes nothing and still succeeds, as does a join that finds the session full.
uint32_t Members(Session& session, uint32_t message, GuestPtr<XgiSessionMembersBlock> request) {
  const uint32_t count = request->count;
  const uint32_t xuids = request->xuids.get().address();
  // The count is bounded before the whole array is checked, so the loop below reads only words
  // known to lie in guest memory.
  if (count == 0 || count > kMaxMembers || !guest::Holds<be_u64>(xuids, count)) {
    return kErrorInvalidParameter;
  }
  for (uint32_t i = 0; i < count; ++i) {
    const uint64_t xuid = static_cast<uint64_t>(*GuestPtr<be_u64>(xuids + i * 8));
    const auto found = std::find(session.members.begin(), session.members.end(), xuid);
    if (message == kXgiSessionJoin) {
      if (found == session.members.end() && session.members.size() < kMaxMembers) {
        session.members.push_back(xuid);
      }
    } else if (found != session.members.end()) {
      session.members.erase(found);
    }
  }
  return kErrorSuccess;
}

}  // namespace

// A session that has a handle but no create message yet counts as live; only a deleted one or an
// unknown handle does not.
bool IsLiveSession(uint32_t object) {
  const std::shared_ptr<Session> session = SessionOf(object);
  if (!session) return false;
  std::lock_guard lock(session->mutex);
  return session->state != Session::State::kDeleted;
}

uint32_t SessionRequest(uint32_t message, uint32_t block, uint32_t block_size) {
  // Only the first word is needed to find the session; each case below checks the block against
  // its own layout.
  if (block_size < 4 || !guest::Holds<be_u32>(block)) return kErrorInvalidParameter;
  const std::shared_ptr<Session> session = SessionOf(*GuestPtr<be_u32>(block));
  if (!session) return kErrorInvalidHandle;
  std::lock_guard lock(session->mutex);
  if (session->state == Session::State::kDeleted) return kErrorInvalidHandle;
  switch (message) {
    case kXgiSessionCreate: {
      const auto request = BlockOf<XgiSessionCreateBlock>(block, block_size);
      return request ? Create(*session, request) : kErrorInvalidParameter;
    }
    case kXgiSessionJoin:
    case kXgiSessionLeave: {
      const auto request = BlockOf<XgiSessionMembersBlock>(block, block_size);
      if (!request) return kErrorInvalidParameter;
      // Members need a created session, but joins and leaves are still taken after it has started
      // or ended.
      if (session->state == Session::State::kHandle) return kErrorInvalidParameter;
      return Members(*session, message, request);
    }
    case kXgiSessionStart:
    case kXgiSessionEnd:
    case kXgiSessionDelete: {
      if (!BlockOf<XgiSessionBlock>(block, block_size)) return kErrorInvalidParameter;
      // Delete is accepted in any state that gets this far, even before creation. The object
      // itself lives on until its last reference goes.
      if (message == kXgiSessionDelete) {
        session->state = Session::State::kDeleted;
        session->members.clear();
        return kErrorSuccess;
      }
      if (session->state == Session::State::kHandle) return kErrorInvalidParameter;
      // Start and end need only a created session and follow no order: an end without a start is
      // accepted, and so is a new start after an end.
      session->state = message == kXgiSessionStart ? Session::State::kStarted : Session::State::kEnded;
      return kErrorSuccess;
    }
    default: return kErrorNotSupported;
  }
}

uint32_t XamSessionCreateHandle(GuestPtr<be_u32> handle) {
  if (!handle || !guest::Holds<be_u32>(handle.address())) return kErrorInvalidParameter;
  // The new session stays in kHandle until a create message arrives for it.
  const uint32_t value = kernel::HandleTable::Get().Insert(std::make_shared<Session>());
  if (value == 0) return kErrorNotSupported;
  *handle = value;
  return kErrorSuccess;
}

uint32_t XamSessionRefObjByHandle(uint32_t handle, GuestPtr<be_u32> object) {
  if (!object || !guest::Holds<be_u32>(object.address())) return kErrorInvalidParameter;
  if (!SessionOf(handle)) return kErrorInvalidHandle;
  // The reference is a second handle to the session: ObDereferenceObject closes it.
  const uint32_t reference = kernel::HandleTable::Get().Duplicate(handle);
  if (reference == 0) return kErrorInvalidHandle;
  *object = reference;
  return kErrorSuccess;
}

size_t LiveSessionCount() { return live_sessions.load(); }

}  // namespace vdk::system
