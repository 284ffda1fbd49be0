// Result-code texts: the facilities' registered tables, the C runtime's error texts and the fixed
// texts of the framework.
#include "online/foundation/results/texts.h"

#include <array>
#include <atomic>
#include <string_view>

#include <vdk/guest/guest.h>
#include <vdkruntime/heap/allocation.h>

#include "online/foundation/framework/constant.h"
#include "online/foundation/framework/state.h"
#include "online/foundation/objects/objects_records.h"

namespace tavo::online::foundation {
namespace {

using vdk::guest::At;

// Maps a result code to a text and writes it into a guest buffer. ResultText chooses the source: a
// host array, one fixed text, or a facility's table in guest memory, found through g_slots.
// RegisterResultTexts fills a slot and UnregisterResultTexts empties it; RegisterSystemResultTexts
// builds the table of facility 0 itself and then registers it the same way. The slots are host
// atomics shared by these functions, and a framework reset returns them to empty.
constexpr uint32_t kFrameworkCodeBit = 0x20000000;
// The facility of kFixedTextCode: 0xE0100000 >> 16 is 0xE010, and masked with 0xFFF that leaves
// 0x010, or 16. It lies beyond the slots, so without its own branch in ResultText such a code
// would get the unknown-result text.
constexpr uint32_t kFixedTextFacility = 16;
constexpr uint32_t kFixedTextCode = 0xE0100000;

// Both are reached by guest address, so CopyOut reads them exactly as it reads a registered text.
constinit const FrameworkConstantText kFixedText{"framework internal error"};
constinit const FrameworkConstantText kUnknownResult{"unknown result"};

// The C runtime's error-number texts (errno values 0 to 42); every other number is unknown.
constexpr std::array<std::string_view, 43> kRuntimeErrorTexts{
    "No error",
    "Operation not permitted",
    "No such file or directory",
    "No such process",
    "Interrupted function call",
    "Input/output error",
    "No such device or address",
    "Arg list too long",
    "Exec format error",
    "Bad file descriptor",
    "No child processes",
    "Resource temporarily unavailable",
    "Not enough space",
    "Permission denied",
    "Bad address",
    "Unknown error",
    "Resource device",
    "File exists",
    "Improper link",
    "No such device",
    "Not a directory",
    "Is a directory",
    "Invalid argument",
    "Too many open files in system",
    "Too many open files",
    "Inappropriate I/O control operation",
    "Unknown error",
    "File too large",
    "No space left on device",
    "Invalid seek",
    "Read-only file system",
    "Too many links",
    "Broken pipe",
    "Domain error",
    "Result too large",
    "Unknown error",
    "Resource deadlock avoided",
    "Unknown error",
    "Filename too long",
    "No locks available",
    "Function not implemented",
    "Directory not empty",
    "Illegal byte sequence",
};
// For numbers from 43 up; the array holds the same words at its gaps 15, 26, 35 and 37.
constexpr std::string_view kRuntimeUnknownError = "Unknown error";

// The system codes' texts (facility 0, by the low 16 bits of the code).
constexpr uint32_t kSystemTextCount = 16;
// The position is the index, so order matters: code 0x2000000C has facility 0 and index 12, which
// gives "wait expired".
constexpr std::string_view kSystemTexts[kSystemTextCount] = {
    "system error",
    "system error",
    "system error",
    "instance number out of range",
    "system error",
    "system error",
    "system error",
    "system error",
    "system error",
    "system error",
    "system error",
    "system error",
    "wait expired",
    "system error",
    "operation called in the wrong state",
    "system error",
};

// A registration of 0 marks the slot as empty. The count is kept here because the guest record has
// no part in bounding the index.
struct Slot {
  std::atomic<uint32_t> registration{0};
  std::atomic<uint32_t> count{0};
};
std::array<Slot, kResultTextSlots> g_slots;
// The start-up registration of facility 0 (guest memory), 0 when none.
std::atomic<uint32_t> g_system_registration{0};

// Clears host state only: the guest blocks are neither written nor freed. With
// g_system_registration back at 0, RegisterSystemResultTexts builds a new block on its next call.
void ResetResultTexts() {
  for (Slot& slot : g_slots) {
    slot.registration.store(0);
    slot.count.store(0);
  }
  g_system_registration.store(0);
}
// Initialising this constant is what hands the reset function over; its value is not read.
[[maybe_unused]] const bool g_registered = OnFrameworkReset(&ResetResultTexts);

// strncpy into the output and a zero in its last byte (nothing for a size of 0).
void CopyOut(uint32_t output, uint32_t size, uint32_t text) {
  // Without this return, size - 1 would wrap and the closing zero would land at output - 1.
  if (size == 0) return;
  uint8_t* base = vdk::guest::Base();
  uint32_t i = 0;
  for (; i < size; ++i) {
    const uint8_t c = vdk::mem::Load8(base, text + i);
    vdk::mem::Store8(base, output + i, c);
    // Leaves i on the zero just stored, so the padding loop starts there and clears the rest of
    // the buffer.
    if (c == 0) break;
  }
  for (; i < size; ++i)
    vdk::mem::Store8(base, output + i, 0);
  // Cuts a text that filled the buffer: "wait expired" with a size of 4 is first stored as "wait",
  // then becomes "wai" and a zero.
  vdk::mem::Store8(base, output + size - 1, 0);
}

void CopyHostText(uint32_t output, uint32_t size, std::string_view text) {
  if (size == 0) return;
  uint8_t* base = vdk::guest::Base();
  for (uint32_t i = 0; i < size; ++i) {
    // A string_view need not end in a zero, so its length decides: positions past it give both the
    // terminator and the padding.
    vdk::mem::Store8(base, output + i, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
  }
  vdk::mem::Store8(base, output + size - 1, 0);
}

// The registered text of a framework code, or the unknown-result text.
uint32_t RegisteredText(uint32_t code) {
  // The mask drops bits 28 to 31, among them the failure bit and the framework bit: 0xA0030002
  // gives facility 3 and index 2.
  const uint32_t facility = (code >> 16) & 0xFFF;
  // Must come before g_slots is indexed, as the array's operator[] makes no range check.
  if (facility >= kResultTextSlots) return kUnknownResult.Address();
  const uint32_t registration = g_slots[facility].registration.load();
  const uint32_t index = code & 0xFFFF;
  if (registration == 0 || index >= g_slots[facility].count.load()) {
    return kUnknownResult.Address();
  }
  const uint32_t texts = At<ResultTextRegistration>(registration).texts;
  // UnregisterResultTexts zeroes this word before it empties the slot, so a lookup can still meet
  // the registration here with no array.
  if (texts == 0) return kUnknownResult.Address();
  const uint32_t text = At<vdk::be_u32>(texts + 4 * index);
  return text != 0 ? text : kUnknownResult.Address();
}

}  // namespace

bool RegisterResultTexts(uint32_t registration, uint32_t texts, uint32_t facility, uint32_t count) {
  vdk::guest::Enter<"RegisterResultTexts">();
  if (facility >= kResultTextSlots) {
    VDK_LOG_ERROR(OnlineLog(), "result texts for facility {} refused: there are {} slots", facility,
                  kResultTextSlots);
    return false;
  }
  ResultTextRegistration& record = At<ResultTextRegistration>(registration);
  record.facility = facility;
  record.texts = texts;
  // The count goes in before the registration, so when an empty slot is filled, a lookup that sees
  // the new address also finds its count.
  g_slots[facility].count.store(count);
  g_slots[facility].registration.store(registration);
  return true;
}

void UnregisterResultTexts(uint32_t registration) {
  vdk::guest::Enter<"UnregisterResultTexts">();
  ResultTextRegistration& record = At<ResultTextRegistration>(registration);
  // Done even when the slot has since gone to another registration.
  record.texts = 0;
  const uint32_t facility = record.facility;
  if (facility >= kResultTextSlots) return;
  uint32_t expected = registration;
  // Empties the slot only if it still holds this registration. If A and then B were registered for
  // one facility, unregistering A leaves B and its count in place.
  if (g_slots[facility].registration.compare_exchange_strong(expected, 0)) {
    g_slots[facility].count.store(0);
  }
}

uint32_t ResultTextRegistrationAt(uint32_t facility) {
  return facility < kResultTextSlots ? g_slots[facility].registration.load() : 0;
}

void ResultText(uint32_t code, uint32_t output, uint32_t size) {
  vdk::guest::Enter<"ResultText">();
  // Here the whole code is the error number, with no bits masked off: 2 gives "No such file or
  // directory", while 0x80010001 is past the array and gives "Unknown error".
  if ((code & kFrameworkCodeBit) == 0) {
    CopyHostText(
        output, size,
        code < kRuntimeErrorTexts.size() ? kRuntimeErrorTexts[code] : kRuntimeUnknownError);
    return;
  }
  if (((code >> 16) & 0xFFF) == kFixedTextFacility) {
    if (code == kFixedTextCode) CopyOut(output, size, kFixedText.Address());
    return;
  }
  CopyOut(output, size, RegisteredText(code));
}

void RegisterSystemResultTexts() {
  vdk::guest::Enter<"RegisterSystemResultTexts">();
  // A repeated call keeps the first block, so the addresses already handed out stay valid.
  if (g_system_registration.load() != 0) return;
  // The registration record, the array of text addresses and the texts, in one guest block.
  uint32_t text_bytes = 0;
  for (std::string_view text : kSystemTexts)
    text_bytes += static_cast<uint32_t>(text.size() + 1);
  const uint32_t array_size = 4 * kSystemTextCount;
  const uint32_t block = vdk::crt::Malloc(sizeof(ResultTextRegistration) + array_size + text_bytes);
  if (block == 0) {
    VDK_LOG_ERROR(OnlineLog(), "no guest memory for the system result texts");
    // g_system_registration is still 0 here, so a later call tries again.
    return;
  }
  const uint32_t array = block + sizeof(ResultTextRegistration);
  uint32_t cursor = array + array_size;
  for (uint32_t i = 0; i < kSystemTextCount; ++i) {
    At<vdk::be_u32>(array + 4 * i) = cursor;
    vdk::guest::WriteString(cursor, kSystemTexts[i], kSystemTexts[i].size() + 1);
    cursor += static_cast<uint32_t>(kSystemTexts[i].size() + 1);
  }
  // Comes after the loop, so the slot never points at a half-filled array.
  RegisterResultTexts(block, array, 0, kSystemTextCount);
  g_system_registration.store(block);
}

void UnregisterSystemResultTexts() {
  vdk::guest::Enter<"UnregisterSystemResultTexts">();
  // Takes the block and leaves 0 in one step, so two calls cannot both free it.
  const uint32_t block = g_system_registration.exchange(0);
  if (block == 0) return;
  // Must precede the Free: it writes to the record inside the block and takes the block out of the
  // slot that lookups read.
  UnregisterResultTexts(block);
  vdk::crt::Free(block);
}

}  // namespace tavo::online::foundation
