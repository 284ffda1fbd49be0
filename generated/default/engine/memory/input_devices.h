// The memory manager's input device registry: set-up and shut-down of the device layer, input
// device objects (created with their blocks from the registry's own heap, registered in a table
// of 20 places), polling all devices of a kind, and the input option word. The devices' layouts
// and their place records belong to the input module (script/input/input_records.h).
//
// The registry's globals are not placed by the image that we know of: this port keeps them in
// the image's uninitialised data after the input module's device table (placed_globals.h), so
// they start as zeros.
#pragma once

#include <cstdint>

#include <vdk/guest/be.h>
#include <vdk/guest/pointer.h>

#include "placed_globals.h"

namespace tavo::engine::memory {

inline constexpr uint32_t kInputPlaces = 20;

struct InputRegistry {
  vdk::be_u8 module;  // the registry's module and heap number
  vdk::Pad<1> unused_1;
  vdk::be_u16 first_setup_done;
  vdk::be_u16 heap_created;
  vdk::be_u16 ready;
  vdk::be_u16 live_count;  // devices registered, at most kInputPlaces
  vdk::Pad<6> unused_10;
  vdk::be_u32 devices[kInputPlaces];  // by place number, 0: empty
  vdk::be_u32 options;                // the input option word (the input test flags)
  vdk::be_u32 status;                 // the status word the pad reader clears
  vdk::Pad<24> unused_104;
};
VDK_RECORD_SIZE(InputRegistry, 128);
VDK_RECORD_OFFSET(InputRegistry, live_count, 8);
VDK_RECORD_OFFSET(InputRegistry, devices, 16);
VDK_RECORD_OFFSET(InputRegistry, options, 96);
VDK_RECORD_OFFSET(InputRegistry, status, 100);

inline constexpr vdk::GuestPtr<InputRegistry> kInputRegistry{placed::kInputRegistry.first};
static_assert(sizeof(InputRegistry) <= placed::kInputRegistry.size);

// Codes of ReportInputError; those below kInputFatalBelow are fatal.
inline constexpr uint16_t kInputFatalBelow = 6;
enum InputError : uint16_t {
  kInputNoMemory = 1,
  kInputNotReady = 4,
  kInputRegistryFull = 5,
  kInputNotRegistered = 7,
  kInputAttachFailed = 8,
};

// Block sizes of a device kind (0 for a kind the registry does not make).
struct InputDeviceBlocks {
  uint32_t a;        // the description
  uint32_t b;        // the state, flags first
  uint32_t element;  // one history element
};
InputDeviceBlocks InputBlocksOfKind(uint16_t kind);

// B-block flags the registry reads.
inline constexpr uint8_t kInputPolled = 0x01;
inline constexpr uint8_t kInputEnabled = 0x10;

// 1 when the registry is ready (set up now or before), else 0. The two values go to the pad
// input code's set-up, which does not use them.
uint32_t InitInputDevices(uint32_t first, uint32_t second);
void ShutdownInputDevices();
// 1 when ready; else input error 4 and 0.
uint32_t IsInputReady();
// A new device of kind 18, 19 or 20 with count history elements, attached and enabled; 0 when
// not ready (error 4), full (error 5), out of memory (error 1), of another kind or not attached.
uint32_t CreateInputDevice(uint32_t kind, uint32_t count);
// 1, or 0 (not ready: error 4; not registered: error 7).
uint32_t DestroyInputDevice(uint32_t device);
// Destroys the device the cell names and clears the cell: 1, or 0 when not ready.
uint32_t ReleaseInputDevice(vdk::GuestPtr<vdk::be_u32> cell);
void ResetInputDevice(uint32_t device);
uint32_t IsInputDeviceRegistered(uint32_t device);
uint32_t ClearInputDeviceWord(uint32_t device);
uint32_t EnableInputDevice(uint32_t device);
uint32_t DisableInputDevice(uint32_t device);
// Runs the update routine of every enabled and polled device of the kind: the AND of their
// results, 1 when none ran; 0 when not ready (error 4).
uint32_t PollInputDevices(uint32_t kind, uint32_t mode);

uint32_t GetInputOptions();
void SetInputOptions(uint32_t value);
void SetInputOption0(uint32_t on);
void SetInputOption1(uint32_t on);
void SetInputOption2(uint32_t on);
void SetInputOption3(uint32_t on);
uint32_t GetInputStatusWord();
// The C runtime's time() into the cell (when not 0), and as the result.
uint32_t InputTime(uint32_t out);
// The registry's entry point that does nothing.
void InputDevicesIdle();

// A block from the registry's heap: 0 (input error 1) when there is none.
uint32_t InputAlloc(uint32_t size);
void InputFree(uint32_t block);
// Raises the code for the registry's module, context 0; codes below 6 are fatal.
void ReportInputError(uint16_t code);

}  // namespace tavo::engine::memory
