// The data-folder texts: the data-root text, the shared path buffer and the folder slots.
#pragma once

#include <cstdint>
#include <string>

namespace tavo::frontend::movie {

// With destination 0 the data-root buffer itself (to read); otherwise copies the root text with
// its terminator into destination and returns destination (entry kCopyDataRootPath).
uint32_t CopyDataRootPath(uint32_t destination);
// The data-root text as host text.
std::string DataRootText();
// Keeps at most 127 characters of the text as the data root, zero-filling the rest (entry
// kSetDataRootName, also SetDataRootName).
void SetDataRootPath(uint32_t text);
// The data root, the connector text and the name, composed in slot 0; returns slot 0. A path
// that would not fit 260 bytes is refused (logged) and leaves slot 0 empty.
uint32_t BuildDataFilePath(uint32_t name);
// Slot 0, the shared path buffer.
uint32_t GetDataPathBuffer();
// Copies the text into the slot (1 to 14 but 11); false for another slot, and for a text that
// would not fit 260 bytes, which empties the slot (logged).
bool SetPathSlot(uint32_t slot, uint32_t text);
// The slot's buffer (1 and 3 to 14); 0 for a slot without a getter. Slot 9 is the folder the
// image readers search.
uint32_t GetPathSlot(uint32_t slot);
// Slot 4, the data prefix (entry kGetDataPrefix).
uint32_t GetDataPrefix();
// The fixed folder text of the front end's small state files (also GetFileFolderText).
uint32_t GetStateFolderText();
// Run once by the engine's module start; does nothing.
void DataPathStartupHook();

}  // namespace tavo::frontend::movie
