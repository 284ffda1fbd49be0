// The families of exports the export table is built from; each lives with its subsystem.
#pragma once

#include <vector>

#include <vdkruntime/kernel/exports.h>

namespace vdk::kernel {

std::vector<Export> ObjectExports();  // critical sections, events, waits, handles
std::vector<Export> ThreadExports();  // threads, suspension, sleeps
std::vector<Export> TimeExports();    // system time, tick counts, performance counter
std::vector<Export> ConfigExports();  // console settings: game region, language
std::vector<Export> TextExports();    // the kernel's code-page text conversion
std::vector<Export> MemoryExports();  // the guest heap's allocation services
std::vector<Export> FileExports();    // files, directories, volumes
std::vector<Export> InputExports();   // pads, motors and keystrokes (runtime/src/input/)
std::vector<Export> NetExports();     // sockets, events, name lookups, keys (runtime/src/net/)
std::vector<Export> SystemExports();  // users, notifications, dialogs, content, the XGI service
                                      // (runtime/src/system/)

}  // namespace vdk::kernel
