// The XGI service's requests: user contexts and properties, achievement writes, statistics and
// sessions. A request does its work when it is made; with an overlapped block its answer reaches
// the block at the next frame boundary (completions.h), without one it is returned at once.
#include <array>
#include <mutex>
#include <unordered_map>

#include <vdk/guest/held.h>
#include <vdkruntime/system/completions.h>
#include <vdkruntime/system/services.h>

#include "xgi_requests.h"

namespace vdk::system {

namespace {

// Bounds of a request's arrays (far above what any caller sends).
inline constexpr uint32_t kMaxAchievementsWritten = 1024;
inline constexpr uint32_t kMaxViews = 64;
inline constexpr uint32_t kMaxProperties = 64;
inline constexpr uint32_t kMaxStatsUsers = 101;
// Also the size of the view id array in ReadStats, so the count must be checked against it before
// that array is filled.
inline constexpr uint32_t kMaxQueries = 64;

// One map for each local user, from id to value. Contexts and properties share it, since Dispatch
// sends both messages to SetContext: setting the same id either way replaces the earlier value.
struct Contexts {
  std::mutex mutex;
  std::array<std::unordered_map<uint32_t, uint32_t>, kLocalUsers> values;
};

// Never destroyed: guest threads may still send requests while the process exits.
Contexts& UserContexts() {
  static Contexts* const contexts = new Contexts;
  return *contexts;
}

uint32_t SetContext(uint32_t block, uint32_t block_size) {
  const auto request = BlockOf<XgiContextBlock>(block, block_size);
  if (!request) return kErrorInvalidParameter;
  const uint32_t user = request->user_index;
  // This check keeps the index below inside the array, which has kLocalUsers maps.
  if (user >= kLocalUsers) return kErrorInvalidParameter;
  Contexts& contexts = UserContexts();
  std::lock_guard lock(contexts.mutex);
  auto& values = contexts.values[user];
  // A bounded store: ids beyond the ones a title uses are refused, never grown without end.
  if (values.size() >= 256 && !values.contains(request->context_id)) return kErrorInvalidParameter;
  // At 256 ids a user's map takes no new ones, but an id it already holds can still be changed.
  values[request->context_id] = request->value;
  return kErrorSuccess;
}

// A count of 0 succeeds without a look at the entries pointer. Otherwise the whole array is
// checked before the first unlock is recorded, so a bad array records nothing.
uint32_t WriteAchievements(uint32_t block, uint32_t block_size) {
  const auto request = BlockOf<XgiAchievementWriteBlock>(block, block_size);
  if (!request) return kErrorInvalidParameter;
  const uint32_t count = request->count;
  const uint32_t entries = request->entries.get().address();
  if (count > kMaxAchievementsWritten || (count != 0 && !guest::Holds<XgiAchievementEntry>(entries, count))) {
    return kErrorInvalidParameter;
  }
  // An entry with a user index out of range is skipped without failing the request; the entries
  // after it are still recorded.
  for (uint32_t i = 0; i < count; ++i) {
    const GuestPtr<XgiAchievementEntry> entry(entries + i * sizeof(XgiAchievementEntry));
    // Every local user is the one profile: the unlock is the profile's whichever index wrote it.
    if (entry->user_index >= kLocalUsers) continue;
    RecordAchievementUnlock(entry->achievement_id);
  }
  return kErrorSuccess;
}

// The session is checked before the views, so a dead session answers kErrorInvalidHandle even if
// the views are malformed too.
uint32_t WriteStats(uint32_t block, uint32_t block_size) {
  const auto request = BlockOf<XgiStatsWriteBlock>(block, block_size);
  if (!request) return kErrorInvalidParameter;
  if (!IsLiveSession(request->session)) return kErrorInvalidHandle;
  const uint32_t view_count = request->view_count;
  const uint32_t views = request->views.get().address();
  if (view_count > kMaxViews || (view_count != 0 && !guest::Holds<XgiStatsView>(views, view_count))) {
    return kErrorInvalidParameter;
  }
  // This loop only validates. A bad property array in a later view can therefore fail the whole
  // write with nothing to undo.
  for (uint32_t i = 0; i < view_count; ++i) {
    const GuestPtr<XgiStatsView> view(views + i * sizeof(XgiStatsView));
    const uint32_t properties = view->properties.get().address();
    const uint32_t property_count = view->property_count;
    if (property_count > kMaxProperties ||
        (property_count != 0 && !guest::Holds<XgiStatsProperty>(properties, property_count))) {
      return kErrorInvalidParameter;
    }
  }
  // Statistics exist only online: a well-formed write is accepted and kept nowhere.
  return kErrorSuccess;
}

uint32_t FlushStats(uint32_t block, uint32_t block_size) {
  const auto request = BlockOf<XgiStatsFlushBlock>(block, block_size);
  if (!request) return kErrorInvalidParameter;
  // Since WriteStats keeps nothing, there is nothing to flush and the session's state alone
  // decides the answer.
  return IsLiveSession(request->session) ? kErrorSuccess : kErrorInvalidHandle;
}

// Answers each query with an empty view. The xuids must be a valid array of at least one, but
// their values are not read, as no user has rows.
uint32_t ReadStats(uint32_t block, uint32_t block_size) {
  const auto request = BlockOf<XgiStatsReadBlock>(block, block_size);
  if (!request) return kErrorInvalidParameter;
  const uint32_t xuid_count = request->xuid_count;
  const uint32_t query_count = request->query_count;
  const uint32_t queries = request->queries.get().address();
  const uint32_t size_word = request->results_size.get().address();
  if (xuid_count == 0 || xuid_count > kMaxStatsUsers ||
      !guest::Holds<be_u64>(request->xuids.get().address(), xuid_count) || query_count == 0 ||
      query_count > kMaxQueries || !guest::Holds<XgiStatsQuery>(queries, query_count) ||
      (size_word & 3) != 0 || !guest::Holds<be_u32>(size_word)) {
    return kErrorInvalidParameter;
  }
  // One header followed by one view record for each query, so three queries need the header plus
  // three views. The cap on query_count keeps the sum far from overflow.
  const uint32_t needed = sizeof(StatsResultsHeader) + query_count * sizeof(StatsResultsView);
  GuestPtr<be_u32> size(size_word);
  const uint32_t results = request->results;
  // A null or short buffer gets the needed size written back, so the caller can allocate and ask
  // again.
  if (results == 0 || *size < needed) {
    *size = needed;
    return kErrorInsufficientBuffer;
  }
  if (!guest::HoldsBytes(results, needed)) return kErrorInvalidParameter;
  // Read the view ids before writing: the results may overlap the queries.
  std::array<uint32_t, kMaxQueries> view_ids{};
  for (uint32_t i = 0; i < query_count; ++i)
    view_ids[i] = GuestPtr<XgiStatsQuery>(queries + i * sizeof(XgiStatsQuery))->view_id;
  GuestPtr<StatsResultsHeader> header(results);
  header->view_count = query_count;
  // The header points at the view array by guest address, directly behind itself; the loop below
  // fills that same place.
  header->views = results + sizeof(StatsResultsHeader);
  for (uint32_t i = 0; i < query_count; ++i) {
    GuestPtr<StatsResultsView> view(results + sizeof(StatsResultsHeader) + i * sizeof(StatsResultsView));
    view->view_id = view_ids[i];
    view->total_view_rows = 0;
    view->row_count = 0;
    view->rows = 0;
  }
  return kErrorSuccess;
}

// Runs the request at once and returns its Win32 code. An unknown message answers
// kErrorNotSupported and changes nothing.
uint32_t Dispatch(uint32_t message, uint32_t block, uint32_t block_size) {
  switch (message) {
    case kXgiSetContext:
    case kXgiSetProperty: return SetContext(block, block_size);
    case kXgiWriteAchievements: return WriteAchievements(block, block_size);
    case kXgiSessionCreate:
    case kXgiSessionDelete:
    case kXgiSessionJoin:
    case kXgiSessionLeave:
    case kXgiSessionStart:
    case kXgiSessionEnd: return SessionRequest(message, block, block_size);
    case kXgiStatsRead: return ReadStats(block, block_size);
    case kXgiStatsWrite: return WriteStats(block, block_size);
    case kXgiStatsFlush: return FlushStats(block, block_size);
    default: return kErrorNotSupported;
  }
}

}  // namespace

// With an overlapped block the return value is kErrorIoPending even when the request failed; the
// caller finds the real code in the block.
uint32_t XMsgStartIORequest(uint32_t service, uint32_t message,
                            GuestPtr<files::XOverlapped> overlapped, uint32_t block,
                            uint32_t block_size) {
  // Checked before Dispatch, so a request with an unusable overlapped block has no effect.
  if (overlapped && !UsableOverlapped(overlapped.address())) return kErrorInvalidParameter;
  const uint32_t result = service == kXgiService ? Dispatch(message, block, block_size) : kErrorNotSupported;
  if (!overlapped) return result;
  // The result is captured by value because the function runs after this call has returned. The
  // request itself is already done; only its answer waits.
  CompleteAtNextFrame(overlapped, [result] { return Completion{result, 0}; });
  return kErrorIoPending;
}

uint32_t XMsgStartIORequestEx(uint32_t service, uint32_t message,
                              GuestPtr<files::XOverlapped> overlapped, uint32_t block,
                              uint32_t block_size, uint32_t /*extra*/) {
  // Requests to the music player service do no work and succeed whatever the message; the rest
  // take the normal path.
  if (service != kMusicPlayerService) {
    return XMsgStartIORequest(service, message, overlapped, block, block_size);
  }
  if (overlapped && !UsableOverlapped(overlapped.address())) return kErrorInvalidParameter;
  if (!overlapped) return kErrorSuccess;
  CompleteAtNextFrame(overlapped, [] { return Completion{kErrorSuccess, 0}; });
  return kErrorIoPending;
}

uint32_t XMsgCancelIORequest(GuestPtr<files::XOverlapped> overlapped, uint32_t /*wait*/) {
  if (!overlapped || !UsableOverlapped(overlapped.address())) return kErrorInvalidParameter;
  // Only the pending answer is cancelled. What the request did stays done: a context set by it
  // keeps its new value. With no answer pending the result is kErrorNotFound.
  return CancelPendingRequest(overlapped) ? kErrorSuccess : kErrorNotFound;
}

uint32_t XMsgInProcessCall(uint32_t service, uint32_t message, uint32_t param1, uint32_t param2) {
  if (service == kXgiService && message == kXgiCreateFriendsEnumerator) {
    // For this message the two parameters are the block's guest address and its size.
    return CreateFriendsEnumerator(param1, param2);
  }
  return kErrorNotSupported;
}

// An id that was not set reads as 0, the same as one set to 0, and so does a user index out of
// range.
uint32_t UserContextValue(uint32_t user_index, uint32_t context_id) {
  if (user_index >= kLocalUsers) return 0;
  Contexts& contexts = UserContexts();
  std::lock_guard lock(contexts.mutex);
  const auto found = contexts.values[user_index].find(context_id);
  return found != contexts.values[user_index].end() ? found->second : 0;
}

void ForgetUserContexts() {
  Contexts& contexts = UserContexts();
  std::lock_guard lock(contexts.mutex);
  // The maps are emptied in place under the lock, so each user can again store up to 256 ids.
  for (auto& values : contexts.values)
    values.clear();
}

}  // namespace vdk::system
