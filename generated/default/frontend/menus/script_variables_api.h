// The script variables: named, typed values on one list, in a pool of their own, that scripts
// declare, set, read and delete and that saves keep. The entries by address are in menus_api.h;
// these are the routines without an address that other subsystems call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/memory/memory_api.h"

namespace tavo::frontend::menus {

// A zero-filled block of the variables' pool, or 0 when the pool is exhausted (or not made).
uint32_t AllocVariableStorage(uint32_t bytes);
// Gives a block of the variables' pool back; 0 and addresses outside the pool are ignored.
void FreeVariableStorage(uint32_t address);
// 1 when a variable of that name (letter case aside) exists.
uint32_t ScriptVariableExists(uint32_t name);
// Element index of the named variable into the script value (with its value type); nothing when
// there is no such variable or element. A text is copied only into a localized text value (type
// 36), into the text it names and no longer than that text already is.
void GetScriptVariableElement(uint32_t name, uint32_t index, uint32_t value);
void GetScriptVariable(uint32_t name, uint32_t value);
// Declares a single variable of the value's type (kept, or kept and saved) and sets it.
void DeclareKeptVariable(uint32_t name, uint32_t value);
void DeclareSavedVariable(uint32_t name, uint32_t value);
// Unlinks the variable and frees its value, elements, name and node.
void DeleteScriptVariable(uint32_t variable);
void DeleteUnkeptVariables();
void DeleteSavedVariables();
// A new game: the saved progress bytes zeroed and every variable deleted.
void ClearProgressAndVariables();
uint8_t IsSavedVariable(uint32_t variable);
uint32_t ValueFitsVarType(uint32_t var_type, uint32_t value_type);
// True when the guest range is committed (address 0 never is).
bool GuestReadable(uint32_t address, uint32_t size);
// The variables' pool as one operation looks it up, once: every byte of it is committed while
// the pool exists, so what lies inside it needs no page check (an empty span holds nothing).
struct VariablePoolSpan {
  uint32_t start = 1;
  uint32_t last = 0;
  // Set inside a VariablePoolRun: its blocks come and go under the run's one lock hold.
  engine::memory::PoolRun* run = nullptr;
  bool Holds(uint32_t address, uint32_t bytes) const {
    return address >= start && address <= last && bytes - 1 <= last - address;
  }
  // Inside the pool, or else committed guest memory.
  bool Readable(uint32_t address, uint32_t bytes) const {
    return Holds(address, bytes) || GuestReadable(address, bytes);
  }
};
VariablePoolSpan CurrentVariablePool();
// A run of the variables' blocks (a load's declarations, a clearing walk): the pool looked up and
// selected as allocation slot 0 once, and the heap lock held until the run ends. Bounded by the
// list's walk or the body it takes.
class VariablePoolRun {
 public:
  VariablePoolRun();
  VariablePoolRun(const VariablePoolRun&) = delete;
  VariablePoolRun& operator=(const VariablePoolRun&) = delete;
  const VariablePoolSpan& pool() const { return pool_; }

 private:
  std::optional<engine::memory::PoolRun> run_;
  VariablePoolSpan pool_;
};
// AllocVariableStorage and FreeVariableStorage on a pool looked up by the caller (in its run,
// when it has one).
uint32_t AllocVariableStorage(const VariablePoolSpan& pool, uint32_t bytes);
void FreeVariableStorage(const VariablePoolSpan& pool, uint32_t address);
// GuestTextLength, with a text that starts in the pool searched there without page checks.
int32_t PooledTextLength(const VariablePoolSpan& pool, uint32_t text, uint32_t bound);
// The names on the variable list as a filter of their lowered names' hashes, for a caller that
// declares many variables in a row (a load): a name it says is not listed needs no search of the
// list. It errs only towards "maybe": a name it cannot read makes every answer "maybe".
class ListedVariableNames {
 public:
  // One bounded walk of the list as it is now.
  void Build();
  bool MayBeListed(uint32_t name) const;
  void Add(uint32_t name);
  // A name's hash taken once for both questions (whole is false when the name cannot be read
  // whole: every answer is then "maybe").
  struct NameHash {
    bool whole = false;
    uint64_t value = 0;
  };
  NameHash HashOf(uint32_t name) const;
  bool MayBeListed(const NameHash& hash) const;
  void Add(const NameHash& hash);

 private:
  std::array<uint64_t, 64> bits_{};
  bool everything_ = false;
  // The pool's span when Build walked the list (names inside it skip the page checks).
  VariablePoolSpan pool_;
};
// Variables a load takes off the list without freeing them, so that a load that fails part way
// can put the list back as it was: the old nodes (off the list, whole) and the nodes declared
// since, and the list's order before the load (to link the put-back list in that order again).
struct SetAsideVariables {
  std::vector<uint32_t> order;
  std::vector<uint32_t> old_nodes;
  std::vector<uint32_t> new_nodes;  // in the order declared, each once
};
// Takes every saved variable off the list into aside (nothing is freed).
void SetAsideSavedVariables(SetAsideVariables& aside);
// Deletes the variables declared since and links the old ones back, the whole list in its order
// before the set-aside (nodes not in that order after it).
void PutBackSetAsideVariables(SetAsideVariables& aside);
// Frees the old variables for good.
void FreeSetAsideVariables(SetAsideVariables& aside);
// DeclareScriptVariable's new variable, or 0 when the pool could not hold it. With listed, the
// search for an old variable of the name is skipped when listed says there is none, and the new
// name is added to it. With aside, an old variable of the name is set aside there instead of
// freed (one declared since is freed), and the new node is counted among the new ones.
// With run, the pool is the run's.
uint32_t DeclareScriptVariableNode(uint32_t name, uint32_t type, uint32_t count, uint8_t kept,
                                   uint8_t saved, ListedVariableNames* listed = nullptr,
                                   SetAsideVariables* aside = nullptr,
                                   const VariablePoolRun* run = nullptr);

// The length of a guest text below bound, or -1 when it is longer or runs out of guest memory.
int32_t GuestTextLength(uint32_t text, uint32_t bound);
// The variable type a script value type is kept as (0: none).
uint32_t VarTypeForValueType(uint32_t value_type);
// The variable's bytes per element for types 0..6 (a vector or text element is its address).
uint32_t VariableElementSize(uint32_t type);

}  // namespace tavo::frontend::menus
