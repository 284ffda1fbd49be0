// The run cursor: checked places of the run's areas, stepping through stored arguments, value
// references of the locals area and the small operations every run has.
#include <array>
#include <mutex>
#include <unordered_set>

#include <vdk/guest/guest.h>

#include "sound/script/cursor/cursor_api.h"

namespace tavo::sound::script {
namespace {

uint32_t LoadWord(uint32_t address) {
  return vdk::guest::At<vdk::be_u32>(address);
}

// The references handed out on this thread, newest last (a ring: the oldest go first).
struct IssuedRefs {
  static constexpr uint32_t kCapacity = 256;
  std::array<ScriptRef, kCapacity> refs{};
  uint32_t next = 0;
  uint32_t count = 0;
};
thread_local IssuedRefs issued_refs;

// The recorded reference of that kind and pointer, or 0.
const ScriptRef* FindIssued(uint32_t kind, uint32_t pointer) {
  const IssuedRefs& set = issued_refs;
  for (uint32_t i = 0; i < set.count; ++i) {
    const ScriptRef& held = set.refs[i];
    if (held.kind == kind && held.pointer == pointer) return &held;
  }
  return nullptr;
}

// The live heap string objects of every run.
struct StringObjects {
  std::mutex lock;
  std::unordered_set<uint32_t> live;
};
StringObjects& LiveStrings() {
  static StringObjects* const objects = new StringObjects;
  return *objects;
}

}  // namespace

uint32_t TextInArea(uint32_t base, uint32_t size, uint32_t offset) {
  if (base == 0 || offset >= size) return 0;
  for (uint32_t at = offset; at < size; ++at) {
    if (vdk::guest::At<vdk::be_u8>(base + at) == 0) return base + offset;
  }
  return 0;
}

uint32_t ScriptPoolText(CursorPtr cursor, uint32_t offset) {
  return TextInArea(cursor->string_pool, cursor->string_pool_size, offset);
}

uint32_t ScriptCutCodeWord(uint32_t code, uint32_t end, uint32_t offset) {
  uint32_t word = 0;
  for (uint32_t i = 0; i < 4; ++i) {
    const uint32_t at = offset + i;
    const uint32_t byte = at >= offset && at < end ? vdk::guest::At<vdk::be_u8>(code + at) : 0;
    word |= static_cast<uint32_t>(byte) << (24 - 8 * i);
  }
  return word;
}

ScriptArgHeader TakeScriptArgAtEdge(CursorPtr cursor) {
  uint32_t position = cursor->read_position;
  if ((position & 3) != 0) {
    // A position at the top of the range stays past every end instead of wrapping to 0.
    position = position > kScriptTopReadPosition ? kScriptTopReadPosition : (position + 3) & ~3u;
    cursor->read_position = position;
  }
  const uint32_t end = cursor->end_position;
  const uint32_t code = RangeInArea(end, position, 4) ? ScriptCodeWord(cursor, position) : 0;
  return {code, ScriptCodeWord(cursor, position + 4), position};
}

uint32_t LookUpScriptName(CursorPtr cursor, bool use_second, uint32_t offset) {
  const uint32_t scope = use_second ? cursor->second_scope : cursor->first_scope;
  if (scope == 0) return 0;
  const uint32_t name = ScriptPoolText(cursor, offset);
  if (name == 0) return 0;
  return kScopeFindByName(scope, name);
}

ScriptRef ReadScriptRef(CursorPtr cursor, uint32_t offset) {
  const uint32_t place = ScriptLocalsPlace(cursor, offset, kScriptRefSize);
  if (place == 0) return {0, 0};
  const ScriptRef ref{LoadWord(place), LoadWord(place + 4)};
  // A null pointer names nothing and is taken as it is: a handler pushes one for a refused
  // argument, and the readers and binders treat it as no value.
  const bool names_something =
      (ref.kind == kScriptRefPlace || ref.kind == kScriptRefParameter) && ref.pointer != 0;
  if (cursor->locals_from_script == 0 || !names_something) return ref;
  const ScriptRef* issued = FindIssued(ref.kind, ref.pointer);
  if (issued == nullptr) return {0, 0};
  return *issued;
}

void NoteIssuedScriptRef(uint32_t kind, uint32_t pointer, uint32_t room) {
  IssuedRefs& set = issued_refs;
  if (FindIssued(kind, pointer) != nullptr) return;
  set.refs[set.next] = {kind, pointer, room};
  set.next = (set.next + 1) % IssuedRefs::kCapacity;
  if (set.count < IssuedRefs::kCapacity) ++set.count;
}

void ClearIssuedScriptRefs() {
  issued_refs = IssuedRefs{};
}

void AddScriptStringObject(uint32_t string) {
  if (string == 0) return;
  StringObjects& objects = LiveStrings();
  std::lock_guard<std::mutex> hold(objects.lock);
  objects.live.insert(string);
}

void RemoveScriptStringObject(uint32_t string) {
  StringObjects& objects = LiveStrings();
  std::lock_guard<std::mutex> hold(objects.lock);
  objects.live.erase(string);
}

bool IsScriptStringObject(uint32_t string) {
  if (string == 0) return false;
  StringObjects& objects = LiveStrings();
  std::lock_guard<std::mutex> hold(objects.lock);
  return objects.live.count(string) != 0;
}

void ClearScriptStringObjects() {
  StringObjects& objects = LiveStrings();
  std::lock_guard<std::mutex> hold(objects.lock);
  objects.live.clear();
}

void ScriptOpEnd(CursorPtr cursor) {
  vdk::guest::Enter(kScriptOpEnd);
  cursor->read_position = ScriptPositionAfter(cursor->end_position, 4);
}
VDK_GUEST_FUNCTION(kScriptOpEnd, ScriptOpEnd);

void ReportArgErrorA(CursorPtr, uint32_t) {
  vdk::guest::Enter<"ReportArgErrorA">();
}

void ReportArgErrorB(CursorPtr, uint32_t) {
  vdk::guest::Enter<"ReportArgErrorB">();
}

void SoundNoOpC() {
  vdk::guest::Enter<"SoundNoOpC">();
}

}  // namespace tavo::sound::script
