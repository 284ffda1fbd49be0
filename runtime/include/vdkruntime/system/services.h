// The XGI service: title contexts, presence, statistics, achievements and sessions, with the local
// achievement record.
//
// Guest code reaches the service through XMsgStartIORequest (application 0xFB, one message id per
// request, a parameter block of fixed size). The blocks below are this layer's layout of each
// message's arguments; every pointer in them is a guest address. Nothing is online here: contexts
// and presence are kept per user, statistics have no rows, sessions exist only locally, and
// achievements are recorded in a file under the user data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>
#include <vdkruntime/files/guest_records.h>

namespace vdk::system {

class AchievementManager;

inline constexpr uint32_t kXgiService = 0xFB;

inline constexpr uint32_t kXgiSetContext = 0x000B0006;
inline constexpr uint32_t kXgiSetProperty = 0x000B0007;
inline constexpr uint32_t kXgiWriteAchievements = 0x000B0008;
inline constexpr uint32_t kXgiSessionCreate = 0x000B0010;
inline constexpr uint32_t kXgiSessionDelete = 0x000B0011;
inline constexpr uint32_t kXgiSessionJoin = 0x000B0012;
inline constexpr uint32_t kXgiSessionLeave = 0x000B0013;
inline constexpr uint32_t kXgiSessionStart = 0x000B0014;
inline constexpr uint32_t kXgiSessionEnd = 0x000B0015;
inline constexpr uint32_t kXgiStatsRead = 0x000B0021;
inline constexpr uint32_t kXgiStatsWrite = 0x000B0025;
inline constexpr uint32_t kXgiStatsFlush = 0x000B0026;

// The in-process call that creates a user's friends enumerator (XMsgInProcessCall, service 0xFB,
// first parameter a FriendsEnumeratorBlock, second its size).
inline constexpr uint32_t kXgiCreateFriendsEnumerator = 0x000B0040;

// Answers (Win32 codes) beside the pending 997 of completions.h.
inline constexpr uint32_t kErrorSuccess = 0;
inline constexpr uint32_t kErrorInvalidParameter = 87;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;
inline constexpr uint32_t kErrorNoMoreFiles = 18;
inline constexpr uint32_t kErrorNotFound = 1168;
inline constexpr uint32_t kErrorNotSupported = 50;
inline constexpr uint32_t kErrorCancelled = 1223;
inline constexpr uint32_t kErrorInvalidHandle = 6;
inline constexpr uint32_t kErrorNotLoggedOn = 1245;

// The presence context and the achievement detail record's unlocked bit.
inline constexpr uint32_t kPresenceContext = 0x8001;
inline constexpr uint32_t kAchievementUnlocked = 0x10000;
inline constexpr uint32_t kAchievementDetailSize = 36;

// 0x000B0006 set user context, and 0x000B0007 set user property (same layout, the value a word).
struct XgiContextBlock {
  be_u32 user_index;
  Pad<4> unused;
  be_u64 xuid;  // 0: the local user of user_index
  be_u32 context_id;
  be_u32 value;
};
VDK_RECORD_SIZE(XgiContextBlock, 24);
VDK_RECORD_OFFSET(XgiContextBlock, context_id, 16);

// One entry of an achievement write.
struct XgiAchievementEntry {
  be_u32 user_index;
  be_u32 achievement_id;
};
VDK_RECORD_SIZE(XgiAchievementEntry, 8);

// 0x000B0008 achievement write.
struct XgiAchievementWriteBlock {
  be_u32 count;
  be_ptr<XgiAchievementEntry> entries;
};
VDK_RECORD_SIZE(XgiAchievementWriteBlock, 8);

// 0x000B0010 session create. session: the object XamSessionRefObjByHandle gave.
struct XgiSessionCreateBlock {
  be_u32 session;
  be_u32 flags;
  be_u32 user_index;
  be_u32 public_slots;
  be_u32 private_slots;
  be_ptr<be_u64> nonce;         // receives the session's nonce; may be 0
  be_u32 session_information;   // receives a SessionInformation; may be 0
};
VDK_RECORD_SIZE(XgiSessionCreateBlock, 28);
VDK_RECORD_OFFSET(XgiSessionCreateBlock, session_information, 24);

// What a session create hands back: the session id, the host's address (all zero: local only) and
// its key.
struct SessionInformation {
  be_u64 session_id;
  Pad<36> host_address;
  Pad<16> key_exchange_key;
};
VDK_RECORD_SIZE(SessionInformation, 60);

// 0x000B0012 join and 0x000B0013 leave (private_slots unused by leave).
struct XgiSessionMembersBlock {
  be_u32 session;
  be_u32 count;
  be_ptr<be_u64> xuids;
  be_ptr<be_u32> private_slots;  // one flag word per user
  Pad<4> unused;
};
VDK_RECORD_SIZE(XgiSessionMembersBlock, 20);

// 0x000B0011 delete, 0x000B0014 start (flags), 0x000B0015 end.
struct XgiSessionBlock {
  be_u32 session;
  be_u32 flags;
  Pad<8> unused;
};
VDK_RECORD_SIZE(XgiSessionBlock, 16);

// One property of a statistics view written: id and a typed value (type byte 1 a 32-bit, 2 a
// 64-bit integer, 3 a double in the 64-bit word).
struct XgiStatsProperty {
  be_u32 property_id;  // +0
  Pad<4> pad4;         // +4
  be_u8 type;          // +8
  Pad<7> pad9;         // +9
  be_u64 value;        // +16
};
VDK_RECORD_SIZE(XgiStatsProperty, 24);

struct XgiStatsView {
  be_u32 view_id;
  be_u32 property_count;
  be_ptr<XgiStatsProperty> properties;
};
VDK_RECORD_SIZE(XgiStatsView, 12);

// 0x000B0025 statistics write.
struct XgiStatsWriteBlock {
  be_u32 session;
  Pad<4> unused;
  be_u64 xuid;
  be_u32 view_count;
  be_ptr<XgiStatsView> views;
};
VDK_RECORD_SIZE(XgiStatsWriteBlock, 24);
VDK_RECORD_OFFSET(XgiStatsWriteBlock, view_count, 16);

// 0x000B0026 statistics flush.
struct XgiStatsFlushBlock {
  be_u32 session;
  Pad<20> unused;
};
VDK_RECORD_SIZE(XgiStatsFlushBlock, 24);

// A statistics query asked for: the view and its columns.
struct XgiStatsQuery {
  be_u32 view_id;
  be_u32 column_count;
  Pad<128> column_ids;  // up to 64 16-bit column ids
};
VDK_RECORD_SIZE(XgiStatsQuery, 136);

// 0x000B0021 statistics read. Without results (or with a size below the needed one) it answers
// 122 and stores the needed size in *results_size.
struct XgiStatsReadBlock {
  be_u32 title_id;
  be_u32 xuid_count;
  be_ptr<be_u64> xuids;
  be_u32 query_count;
  be_ptr<XgiStatsQuery> queries;
  be_ptr<be_u32> results_size;
  be_u32 results;
};
VDK_RECORD_SIZE(XgiStatsReadBlock, 28);
VDK_RECORD_OFFSET(XgiStatsReadBlock, results, 24);

// Statistics results: a header, then one view record per query. Every view has no rows
// here (statistics exist only online).
struct StatsResultsHeader {
  be_u32 view_count;
  be_u32 views;  // address of the first StatsResultsView
};
VDK_RECORD_SIZE(StatsResultsHeader, 8);

struct StatsResultsView {
  be_u32 view_id;
  be_u32 total_view_rows;
  be_u32 row_count;
  be_u32 rows;
};
VDK_RECORD_SIZE(StatsResultsView, 16);

// The friends enumerator's in-process call block.
struct FriendsEnumeratorBlock {
  be_u32 user_index;
  be_u32 start_index;
  be_u32 count;
  be_ptr<be_u32> buffer_size;  // receives the bytes one batch needs
  be_ptr<be_u32> handle;       // receives the enumeration handle
};
VDK_RECORD_SIZE(FriendsEnumeratorBlock, 20);
inline constexpr uint32_t kFriendRecordSize = 0xC4;

// The achievement detail record the achievement enumerator writes.
struct AchievementDetail {
  be_u32 id;
  be_u32 label;        // UTF-16 text, 0 when it did not fit
  be_u32 description;  // UTF-16 text, 0 when it did not fit
  be_u32 unachieved;   // 0
  be_u32 image_id;
  be_u32 gamerscore;
  be_u64 unlock_time;  // 100-ns intervals since 1601; 0 when locked
  be_u32 flags;        // kAchievementUnlocked when unlocked
};
VDK_RECORD_SIZE(AchievementDetail, 36);
VDK_RECORD_OFFSET(AchievementDetail, flags, 32);

// Starts a request of the service. With an overlapped block it answers 997 and completes through
// the block on a later frame (completions.h); without one it completes before it returns and
// answers the request's result. Unknown services or messages answer 50.
uint32_t XMsgStartIORequest(uint32_t service, uint32_t message, GuestPtr<files::XOverlapped> overlapped,
                            uint32_t block, uint32_t block_size);
// Cancels a request still pending on the block (it completes with 1223); 0 when one was, 1168 when
// none is pending. The wait flag is honoured by completing the cancellation before returning.
uint32_t XMsgCancelIORequest(GuestPtr<files::XOverlapped> overlapped, uint32_t wait);
// The music player service: the background-music requests of a title that plays its own sound
// (a movie suspends the user's music, then gives it back).
inline constexpr uint32_t kMusicPlayerService = 0xFA;
// The extended request: XGI messages as XMsgStartIORequest; every request of the music player
// service is accepted and completed with success, as there is no user music to suspend or give
// back; other services answer 50. The extra argument is accepted and not used.
uint32_t XMsgStartIORequestEx(uint32_t service, uint32_t message,
                              GuestPtr<files::XOverlapped> overlapped, uint32_t block,
                              uint32_t block_size, uint32_t extra);
// A request answered on the calling thread: kXgiCreateFriendsEnumerator; others answer 50.
uint32_t XMsgInProcessCall(uint32_t service, uint32_t message, uint32_t param1, uint32_t param2);

// A new local session object's handle.
uint32_t XamSessionCreateHandle(GuestPtr<be_u32> handle);
// A counted reference to the session behind handle (released with ObDereferenceObject).
uint32_t XamSessionRefObjByHandle(uint32_t handle, GuestPtr<be_u32> object);

// A statistics enumerator (rank_start or pivoted on xuid) over query_count queries: no rows.
// Answers 0 with the bytes of one batch and the handle.
uint32_t XamUserCreateStatsEnumerator(uint32_t title_id, uint32_t rank_start, uint64_t xuid_pivot,
                                      uint32_t row_count, uint32_t query_count, uint32_t queries,
                                      GuestPtr<be_u32> buffer_size, GuestPtr<be_u32> handle);
// An achievement enumerator over the local record's achievements (id order) from start_index,
// at most count of them. 87 for a user outside 0 to 3.
uint32_t XamUserCreateAchievementEnumerator(uint32_t title_id, uint32_t user_index, uint64_t xuid,
                                            uint32_t detail_flags, uint32_t start_index,
                                            uint32_t count, GuestPtr<be_u32> buffer_size,
                                            GuestPtr<be_u32> handle);

// The local achievement record: every achievement unlocked, in unlock order, kept in
// <user data>/achievements.dat (written beside and renamed).
struct AchievementUnlock {
  uint32_t id = 0;
  uint64_t unlock_time = 0;  // 100-ns intervals since 1601
};
// The record file's bytes parsed; damaged or foreign bytes give the entries read before the
// damage (nothing for a bad header).
std::vector<AchievementUnlock> ParseAchievementRecord(const uint8_t* data, size_t size);
std::vector<uint8_t> SerializeAchievementRecord(const std::vector<AchievementUnlock>& unlocks);

// Where the record lives and which manager hears unlocks. Start-up calls this once: the stored
// unlocks seed the manager without a toast. An empty folder keeps the record in memory only.
void StartAchievementRecord(const std::filesystem::path& user_data, AchievementManager* manager);
// Tries once more to store unlocks whose write failed, then forgets the record's state (tests,
// shutdown); the file stays.
void StopAchievementRecord();
// The record stops passing unlocks to manager when it is the one started with (its destructor
// calls this, so no unlock reaches a manager that is gone); unlocks are still recorded.
void ForgetAchievementManager(const AchievementManager* manager);
// Records an unlock: a first unlock is stored and passed to the manager once; a repeated one does
// nothing. True for a first unlock.
bool RecordAchievementUnlock(uint32_t id);
// The unlocks recorded so far.
std::vector<AchievementUnlock> RecordedAchievements();
// The overlay's title of an achievement: from title metadata when it names one, else made from
// the id.
std::string AchievementTitle(uint32_t id);

// Every achievement the layer knows (those title metadata names and those unlocked), by id.
struct AchievementInfo {
  uint32_t id = 0;
  std::string title;
  std::string description;
  uint32_t gamerscore = 0;
  bool unlocked = false;
  uint64_t unlock_time = 0;
};
std::vector<AchievementInfo> AchievementCatalog();

// The context values the service holds for a user (0 when never set).
uint32_t UserContextValue(uint32_t user_index, uint32_t context_id);
// Forgets every context value (tests, shutdown).
void ForgetUserContexts();
// Local sessions alive (for tests and shutdown checks).
size_t LiveSessionCount();

}  // namespace vdk::system
