// The script interpreter core: the entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/entry.h>
#include <vdk/guest/pointer.h>

namespace tavo::script::interpreter {

// ---- Script states and the per-run script parameters.
// Sets both script parameters (0x82B3CB1C, 0x82B3CB20) to the image's zero. Also
// ResetScriptRunFloatsA.
inline constexpr vdk::guest::Entry<0x82263560, void()> kResetScriptParameters;
// Makes the state the instance's current one (the old one kept as previous), clears its
// suspension table and restarts its sequence at the state's first node; returns 1.
inline constexpr vdk::guest::Entry<0x82262CB0, uint32_t(uint32_t instance, uint32_t state)>
    kSwitchScriptState;

// ---- Script errors. Every fault the interpreter detects while running a compiled script is
// reported here: code, then an extra value (0 from every interpreter caller). Recorded under the
// interpreter's module id (byte at 0x82839830) and context 0.
inline constexpr vdk::guest::Entry<0x82262BD0, void(uint16_t code, uint32_t extra)>
    kReportScriptError;
// The module id byte the interpreter records its errors under (255 until it registers).
inline constexpr vdk::GuestPtr<vdk::be_u8> kInterpreterErrorModule{0x82839830};

}  // namespace tavo::script::interpreter

// ---- Object variables. A variable is read and written through its variable type's handlers
// (the image's table of 35 types at 0x8283C280); the holder is the record whose word +12
// addresses the object's variable block. Reads answer 1 when the variable holds a usable value.
// A variable number the object's model does not describe, a type past the table or storage past
// the object's block is reported as a script error and reads or writes nothing (result 0).
namespace tavo::script::interpreter {

inline constexpr vdk::guest::Entry<0x82267E58, uint32_t(uint32_t type, uint32_t count)>
    kGetVariableTypeSize;
inline constexpr vdk::guest::Entry<0x822689E0, uint32_t(uint32_t type)> kGetVariableLoadHandler;
inline constexpr vdk::guest::Entry<0x82268A00, uint32_t(uint32_t type)> kGetVariableStoreHandler;
inline constexpr vdk::guest::Entry<0x822689D8, uint32_t()> kVariableTypeCount;
// Also called ReadObjectVariable.
inline constexpr vdk::guest::Entry<0x822682C8, uint32_t(uint32_t number, uint32_t element,
                                                        uint32_t holder, uint32_t value)>
    kLoadObjectVariable;
inline constexpr vdk::guest::Entry<0x82268288, uint32_t(uint32_t storage, uint32_t element,
                                                        uint32_t type, uint32_t value)>
    kReadVariableStorage;
// Also called SetObjectVariable, WriteObjectVariable.
inline constexpr vdk::guest::Entry<0x822687A0, uint32_t(uint32_t number, uint32_t element,
                                                        uint32_t holder, uint32_t value)>
    kStoreObjectVariable;
// The same through an object handle (the owner of a running script).
inline constexpr vdk::guest::Entry<0x82266D98, uint32_t(uint32_t number, uint32_t element,
                                                        uint32_t handle, uint32_t value)>
    kLoadHandleVariable;
inline constexpr vdk::guest::Entry<0x82266DA8, uint32_t(uint32_t number, uint32_t element,
                                                        uint32_t handle, uint32_t value)>
    kStoreHandleVariable;

// ---- Suspension table of a script instance (the table at the instance's word +16). Rules and
// indexes use their low byte; a find that finds nothing answers the capacity. An index at or past
// the capacity writes nothing (the resume then answers node 0).
inline constexpr vdk::guest::Entry<0x822678A0, uint32_t(uint32_t instance, uint32_t rule)>
    kFindSuspension;
inline constexpr vdk::guest::Entry<0x82267918,
                                   uint32_t(uint32_t instance, uint32_t rule, uint32_t node)>
    kFindSuspensionOfNode;
inline constexpr vdk::guest::Entry<0x82267998, uint32_t(uint32_t instance)> kFindFreeSuspension;
inline constexpr vdk::guest::Entry<0x82267A00, void(uint32_t instance, uint32_t index,
                                                    uint32_t rule, uint32_t node, uint32_t in_use)>
    kWriteSuspensionEntry;
inline constexpr vdk::guest::Entry<0x82267AA8, void(uint32_t instance, uint32_t rule, uint32_t node)>
    kOpenSuspension;
inline constexpr vdk::guest::Entry<0x82267B18, void(uint32_t instance)> kCloseSuspension;
inline constexpr vdk::guest::Entry<0x82267B88, void(uint32_t instance, uint32_t rule)>
    kReleaseSuspensionsAfter;
inline constexpr vdk::guest::Entry<0x82267C30, void(uint32_t instance)> kReleaseRule0Suspensions;
inline constexpr vdk::guest::Entry<0x82267CD8, uint32_t(uint32_t instance)>
    kReleaseRule0SuspensionsEarliest;
inline constexpr vdk::guest::Entry<0x82267DA0, void(uint32_t instance)> kClearSuspensionTable;
inline constexpr vdk::guest::Entry<0x82267E08, uint32_t(uint32_t instance, uint32_t index)>
    kResumeSuspension;

}  // namespace tavo::script::interpreter
