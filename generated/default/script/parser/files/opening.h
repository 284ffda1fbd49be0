// Finding a script file under the search prefixes, among the files already known and on disk,
// and opening it: the signature that tells the binary form from the text form, and the binary
// form's dictionary.
#pragma once

#include <cstdint>

#include <vdk/guest/pointer.h>

#include "script/parser/stream/stream_records.h"

namespace tavo::script::parser {

struct ScriptFile;

// The known ScriptFile that one of the name's candidate paths (base directory + name, the name,
// each search directory + name) names, looked up in the name's bucket; 0 when none.
vdk::GuestPtr<ScriptFile> FindLoadedScriptFile(uint32_t name, uint32_t bucket);
// Public operation: the same with the name's own bucket; failure result 0.
vdk::GuestPtr<ScriptFile> FindLoadedScriptFileByName(uint32_t name);
// The known or a new ScriptFile for the name, open (error 13 when it cannot be found).
vdk::GuestPtr<ScriptFile> OpenScriptFile(uint32_t name);
// Opens the file when its handle is 0.
void EnsureScriptFileOpen(vdk::GuestPtr<ScriptFile> file);
// Opens the file; error 13 when no candidate exists.
void OpenScriptFileOrFail(vdk::GuestPtr<ScriptFile> file);
// Searches the candidates (then under each search root) and opens the first that exists; reads
// the head of the file. False when nothing was found.
bool LocateAndOpenScriptFile(vdk::GuestPtr<ScriptFile> file);

}  // namespace tavo::script::parser
