// The id-mapping client's record requests.
#include "online/protocol_types/id_mapping/id_record_request.h"

#include <array>
#include <mutex>
#include <string>
#include <utility>

#include <fmt/format.h>
#include <vdk/guest/be.h>
#include <vdk/guest/frame.h>
#include <vdk/guest/guest.h>

#include "online/core_runtime/allocation/framework_allocator.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/text/c_string.h"
#include "online/protocol_types/id_mapping/id_mapping_client.h"
#include "online/protocol_types/record_roots/id_records.h"
#include "online/protocol_types/record_roots/owning_pointer.h"
#include "online/protocol_types/record_roots/protocol_types_record_root_records.h"
#include "online/protocol_types/id_mapping/stack_string.h"
#include "online/strings/text/framework_string.h"

namespace tavo::online::protocol_types {

using vdk::guest::At;

namespace {

// Builds a request for one id record and passes it to a replaceable starter function that does the
// actual work. The starter is process-wide state guarded by a mutex, and a framework reset clears
// it, so it has to be installed again after each reset. A request takes a copy of the starter,
// builds the record and three texts as temporaries, calls the starter and then releases them.
std::mutex g_starter_mutex;
RecordRequestStarter g_starter;

void ForgetStarter() {
  const std::lock_guard lock(g_starter_mutex);
  g_starter = nullptr;
}
// The bool exists only so that its initialiser registers the reset callback during static
// initialisation; its value is not read.
[[maybe_unused]] const bool g_reset_registered = foundation::OnFrameworkReset(&ForgetStarter);

// Returns a copy, so the starter runs without the mutex held. It may then call
// SetRecordRequestStarter itself without deadlocking, and a replacement made meanwhile does not
// affect the running call.
RecordRequestStarter CurrentStarter() {
  const std::lock_guard lock(g_starter_mutex);
  return g_starter;
}

}  // namespace

void SetRecordRequestStarter(RecordRequestStarter starter) {
  const std::lock_guard lock(g_starter_mutex);
  g_starter = std::move(starter);
}

bool StartIdRecordRequest(uint32_t client, uint32_t call, uint64_t id, uint32_t name,
                          uint32_t extra) {
  vdk::guest::Enter<"StartIdRecordRequest">();
  const uint32_t target = GetProtocolTarget(client);
  const RecordRequestStarter starter = CurrentStarter();
  // Both are tested before anything is allocated, so a refusal here has nothing to free.
  if (target == 0 || !starter) return false;
  const uint32_t record =
      core_runtime::FrameworkNew(sizeof(IdNameRecordFields), core_runtime::kNoSourceFile, 0);
  if (record == 0) return false;
  ConstructIdNameValue(record);
  vdk::guest::StackLocal<OwningPointerRecord> holder;
  // From here the holder owns the record, so there is no separate delete of it below.
  ConstructIdNameRecordHolder(holder.address(), record);
  At<IdNameRecordFields>(record).base.id = id;
  if (name != 0) strings::StringAssign(record + offsetof(IdNameRecordFields, name), name);
  // Only a named request carries the id as its key text.
  const bool unnamed = name == 0 || foundation::StringLength(name) == 0;
  // Id 42 with a name gives the key text 42; a name word of 0 or a name of length 0 gives an empty
  // key. The id itself is in the record in both cases.
  const StackString key(unnamed ? std::string() : fmt::format("{}", id));
  const StackString first(kIdRecordRequestFirstText);
  const StackString second(kIdRecordRequestSecondText);
  const bool started = starter(target, call, key.address(), first.address(),
                               kIdRecordRequestNumber, second.address(), holder.address(), extra);
  // Frees the record whether or not the request started, so a starter that needs it later must
  // have made its own copy by now.
  DestroyOwningPointer(holder.address());
  return started;
}

bool StartIdRecordRequestUnnamed(uint32_t client, uint32_t call, uint64_t id, uint32_t extra) {
  vdk::guest::Enter<"StartIdRecordRequestUnnamed">();
  const StackString empty("");
  return StartIdRecordRequest(client, call, id, empty.address(), extra);
}

}  // namespace tavo::online::protocol_types
