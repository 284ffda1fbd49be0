// The entry arrays of the keyed and the random selector: 8-byte entries of one word (a key or a
// weight) and one id reference, stored as the word and the target's 64-bit id.
#pragma once

#include <cstdint>

namespace tavo::sound::objects {

// Where an entry keeps its word and its reference.
struct SelectorEntryLayout {
  uint32_t word_offset;
  uint32_t reference_offset;
  const char* owner;  // names the class in the log
};
inline constexpr uint32_t kSelectorEntrySize = 8;
// An entry's stored form: the word, then the id's two words.
inline constexpr uint32_t kSelectorStoredEntrySize = 12;

// Releases the references of the first `count` entries and frees the array (nothing for 0).
void ReleaseSelectorEntries(uint32_t entries, uint32_t count, const SelectorEntryLayout& layout);

// Reads the entry count and the entries into the selector's count and array cells, releasing
// the entries they held. A count the bytes left in the stream cannot hold, an array SoundAlloc
// refuses (logged once) or a stream that ends inside the entries marks the stream failed; the
// entries read before stay, the count cell always naming exactly the constructed ones. True when
// all came through.
bool ReadSelectorEntries(uint32_t stream, uint32_t count_cell, uint32_t entries_cell,
                         const SelectorEntryLayout& layout);
// Writes the count and each entry's word (as the 32-bit word it is) and target id.
void WriteSelectorEntries(uint32_t stream, uint32_t entries, uint32_t count,
                          const SelectorEntryLayout& layout);

// Loaded targets into `targets`, the others' 64-bit ids into `ids`, each while fewer than the
// capacity in its cell are stored. The cells then receive the totals of each kind when
// `report_totals` is set (they may exceed the capacities), else the numbers stored.
void CollectSelectorTargets(uint32_t entries, uint32_t count, const SelectorEntryLayout& layout,
                            uint32_t targets, uint32_t target_capacity, uint32_t ids,
                            uint32_t id_capacity, bool report_totals);

// The pick's end: the target's instance (its slot 7), sent message 6 with the value at
// `value_address`, reported to the creation observer; 0 when there is no target or it makes no
// instance. Selectors may name selectors: when more than kMaxSelectorNesting picks run inside
// each other (data naming a selector inside itself) the pick yields 0, logged once.
inline constexpr uint32_t kMaxSelectorNesting = 32;
uint32_t MakeSelectorInstance(uint32_t selector, uint32_t target, uint32_t value_address,
                              const char* owner);

}  // namespace tavo::sound::objects
