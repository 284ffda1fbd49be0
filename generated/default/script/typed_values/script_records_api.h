// An object's script record (20 bytes, the interpreter's variable holder: +0 its script model,
// +4 the base and +8 the priority script instance, +12 its variable block, +16 the stepping byte):
// creation, the copy into pre-sized memory and the sizes, the variable resets and the saving of
// tagged variables, the stepping of the two instances and the interpreter's error module
// registration. The entries other subsystems call.
#pragma once

#include <cstdint>

#include <vdk/guest/entry.h>

namespace tavo::script::typed_values {

// ---- Creation, copy and sizes

// 20.
inline constexpr vdk::guest::Entry<0x82250558, uint32_t()> kGetScriptRecordSize;
// A new record from the engine allocator, every field cleared. Also NewScriptList,
// NewVariableStore.
inline constexpr vdk::guest::Entry<0x82250560, uint32_t()> kCreateScriptRecord;
// The defaults of a new suspension entry's bytes +102 and +103: 1 and 32.
inline constexpr vdk::guest::Entry<0x822505E0, void()> kSetRunnerSlotDefaults;
// Takes size cleared bytes at the cursor word's address and advances the cursor.
inline constexpr vdk::guest::Entry<0x82250C30, uint32_t(uint32_t cursor, uint32_t size)>
    kCarveZeroedBlock;
inline constexpr vdk::guest::Entry<0x82250C78,
                                   uint32_t(uint32_t cursor, uint32_t set_field, uint32_t size)>
    kCarveVariableBlock;
inline constexpr vdk::guest::Entry<0x82250CD8, uint32_t(uint32_t cursor, uint8_t count)>
    kCarveRunnerSlots;
inline constexpr vdk::guest::Entry<0x82250D20, uint32_t(uint32_t cursor, uint8_t count)>
    kCarveRunnerSlotTable;
inline constexpr vdk::guest::Entry<0x82250DC8,
                                   uint32_t(uint32_t cursor, uint32_t set_field, uint8_t count)>
    kCarveScriptRunner;
// Rebuilds the destination from the source in the bytes behind the destination record: both
// instances at their initial state, the live values from the initial values or the defaults.
// Also CopyVariableStore.
inline constexpr vdk::guest::Entry<0x82250E40, void(uint32_t source, uint32_t destination)>
    kCopyScriptRecord;
// The bytes kCopyScriptRecord carves for the record (0 for record 0). Also ComputeModelStateSize.
inline constexpr vdk::guest::Entry<0x82251000, uint32_t(uint32_t record)> kGetScriptRecordCopySize;
// The copy size plus the model's sets, states, slots, nodes and node payloads.
inline constexpr vdk::guest::Entry<0x82251090, uint32_t(uint32_t record)>
    kGetScriptModelStorageSize;

// ---- Variable resets and saving (each does nothing for record 0)

// Resets both instances; both must exist.
inline constexpr vdk::guest::Entry<0x82250520, void(uint32_t record)> kRestartBothRunners;
// Copies the initial (or default) values of the variables of reset level >= level; a type-9
// variable is partly restored whatever its level.
inline constexpr vdk::guest::Entry<0x82250600, void(uint32_t record, int32_t level)>
    kResetVariablesFromLevel;
inline constexpr vdk::guest::Entry<0x82250758, void(uint32_t record)> kResetAllVariables;
inline constexpr vdk::guest::Entry<0x822507AC, void()> kEmptyVariableHookA;
// Copies the initial values of the variables whose reset level is not 0.
inline constexpr vdk::guest::Entry<0x822507B0, void(uint32_t record)> kResetMarkedVariables;
// Records one value in the saved-value registry, by variable type.
inline constexpr vdk::guest::Entry<0x822508D0, void(uint32_t address, uint32_t type, uint16_t tag)>
    kSaveVariableValue;
// Records every variable with a save tag. Also ResetStoreVariables.
inline constexpr vdk::guest::Entry<0x822509B8, void(uint32_t record)> kSaveObjectVariables;
// Empty. Also EmptyStoreHook.
inline constexpr vdk::guest::Entry<0x82250AF0,
                                   void(uint32_t record, uint32_t persistent, uint32_t mode)>
    kEmptyVariableHookB;
// Clears the pending built-in target, then resets each instance present. Also ResetObjectScripts.
inline constexpr vdk::guest::Entry<0x82250AF8, void(uint32_t record)> kRestartScriptRunners;
// kRestartScriptRunners, then kResetMarkedVariables. Also ReloadStoreVariables.
inline constexpr vdk::guest::Entry<0x82250B58, void(uint32_t record)> kReinitialiseScriptRecord;
// kRestartScriptRunners, then kResetAllVariables.
inline constexpr vdk::guest::Entry<0x82250B98, void(uint32_t record)>
    kReinitialiseScriptRecordFully;
inline constexpr vdk::guest::Entry<0x82250BD8, void(uint32_t record)> kRestartScriptRunnersAgain;
// The instances restarted, then kResetVariablesFromLevel. Also RestartStoreWithMode.
inline constexpr vdk::guest::Entry<0x82250BE0, void(uint32_t record, int32_t level)>
    kReinitialiseScriptRecordForLevel;

// ---- Stepping and the error module

inline constexpr vdk::guest::Entry<0x82250518, void()> kEmptyLevelHook;
// Stores the error records' registration number in the interpreter's module byte when that still
// holds 255. Also InitScriptInterpreter, RegisterScriptModule.
inline constexpr vdk::guest::Entry<0x822505A0, void()> kRegisterScriptErrorModule;
// The word +4 of a record (the object layer's one-word reader serves this entry too).
inline constexpr vdk::guest::Entry<0x822512C8, uint32_t(uint32_t record)> kGetRecordWordAt4;
// Runs the owner's base instance (record +4) with the stepping byte 1; 0 without one. Also
// RunSecondScriptList, StartSecondScriptInstance.
inline constexpr vdk::guest::Entry<0x822512D0, uint8_t(uint32_t owner)> kRunFirstRunner;
// Runs the owner's priority instance (record +8) with the stepping byte 0; 0 without one. Also
// RunFirstScriptList, StartFirstScriptInstance.
inline constexpr vdk::guest::Entry<0x82251300, uint8_t(uint32_t owner)> kRunSecondRunner;

}  // namespace tavo::script::typed_values
