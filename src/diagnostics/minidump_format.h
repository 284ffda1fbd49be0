// The minidump file format's records that the crash dump writes: little-endian, packed to 4
// bytes as the format defines them. Sizes and the offsets readers rely on are checked here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavo::diagnostics::minidump {

inline constexpr uint32_t kSignature = 0x504D444D;  // "MDMP"
inline constexpr uint32_t kVersion = 0xA793;
inline constexpr uint32_t kNormalDump = 0;

enum StreamType : uint32_t {
  kThreadListStream = 3,
  kModuleListStream = 4,
  kMemoryListStream = 5,
  kExceptionStream = 6,
  kSystemInfoStream = 7,
  kMiscInfoStream = 15,
};

inline constexpr uint16_t kArchitectureAmd64 = 9;
inline constexpr uint32_t kPlatformLinux = 0x8201;
// ELF code-view record: this signature, then the module's build id.
inline constexpr uint32_t kCvElfSignature = 0x4270454C;  // "LEpB"

// AMD64 context flags: the architecture, control, integer, segment and floating-point registers.
inline constexpr uint32_t kContextAmd64Full = 0x0010000F;

#pragma pack(push, 4)

struct LocationDescriptor {
  uint32_t data_size;
  uint32_t rva;
};

struct MemoryDescriptor {
  uint64_t start_of_memory_range;
  LocationDescriptor memory;
};

struct Header {
  uint32_t signature;
  uint32_t version;
  uint32_t number_of_streams;
  uint32_t stream_directory_rva;
  uint32_t checksum;
  uint32_t time_date_stamp;
  uint64_t flags;
};

struct Directory {
  uint32_t stream_type;
  LocationDescriptor location;
};

struct SystemInfo {
  uint16_t processor_architecture;
  uint16_t processor_level;
  uint16_t processor_revision;
  uint8_t number_of_processors;
  uint8_t product_type;
  uint32_t major_version;
  uint32_t minor_version;
  uint32_t build_number;
  uint32_t platform_id;
  uint32_t csd_version_rva;  // a String: the kernel's uname
  uint16_t suite_mask;
  uint16_t reserved2;
  uint32_t vendor_id[3];         // cpuid leaf 0
  uint32_t version_information;  // cpuid leaf 1: eax
  uint32_t feature_information;  // cpuid leaf 1: edx
  uint32_t amd_extended_cpu_features;
};

inline constexpr uint32_t kMaxExceptionInformation = 15;

// In a Linux dump: the code is the signal that ended the process, the flags its si_code and the
// address its si_addr.
struct Exception {
  uint32_t exception_code;
  uint32_t exception_flags;
  uint64_t exception_record;
  uint64_t exception_address;
  uint32_t number_parameters;
  uint32_t unused_alignment;
  uint64_t exception_information[kMaxExceptionInformation];
};

struct ExceptionStream {
  uint32_t thread_id;
  uint32_t alignment;
  Exception exception_record;
  LocationDescriptor thread_context;
};

struct Thread {
  uint32_t thread_id;
  uint32_t suspend_count;
  uint32_t priority_class;
  uint32_t priority;
  uint64_t teb;
  MemoryDescriptor stack;
  LocationDescriptor thread_context;
};

struct FixedFileInfo {
  uint32_t fields[13];
};

struct Module {
  uint64_t base_of_image;
  uint32_t size_of_image;
  uint32_t checksum;
  uint32_t time_date_stamp;
  uint32_t module_name_rva;  // a String
  FixedFileInfo version_info;
  LocationDescriptor cv_record;
  LocationDescriptor misc_record;
  uint64_t reserved0;
  uint64_t reserved1;
};

// The first form of the miscellaneous information: here only the process id.
inline constexpr uint32_t kMiscProcessId = 0x1;
struct MiscInfo {
  uint32_t size_of_info;
  uint32_t flags1;
  uint32_t process_id;
  uint32_t process_create_time;
  uint32_t process_user_time;
  uint32_t process_kernel_time;
};

#pragma pack(pop)

struct M128 {
  uint64_t low;
  uint64_t high;
};

// The AMD64 thread context.
struct ContextAmd64 {
  uint64_t p_home[6];
  uint32_t context_flags;
  uint32_t mx_csr;
  uint16_t seg_cs, seg_ds, seg_es, seg_fs, seg_gs, seg_ss;
  uint32_t eflags;
  uint64_t dr0, dr1, dr2, dr3, dr6, dr7;
  uint64_t rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi;
  uint64_t r8, r9, r10, r11, r12, r13, r14, r15;
  uint64_t rip;
  uint8_t float_save[512];  // the FXSAVE layout
  M128 vector_register[26];
  uint64_t vector_control;
  uint64_t debug_control;
  uint64_t last_branch_to_rip;
  uint64_t last_branch_from_rip;
  uint64_t last_exception_to_rip;
  uint64_t last_exception_from_rip;
};

// A String is a 32-bit byte length followed by that many bytes of UTF-16 and a zero character.

static_assert(sizeof(Header) == 32);
static_assert(sizeof(Directory) == 12);
static_assert(sizeof(SystemInfo) == 56);
static_assert(sizeof(Exception) == 152);
static_assert(sizeof(ExceptionStream) == 168);
static_assert(sizeof(Thread) == 48);
static_assert(sizeof(Module) == 108);
static_assert(sizeof(MemoryDescriptor) == 16);
static_assert(sizeof(MiscInfo) == 24);
static_assert(sizeof(ContextAmd64) == 1232);
static_assert(offsetof(ContextAmd64, context_flags) == 0x30);
static_assert(offsetof(ContextAmd64, eflags) == 0x44);
static_assert(offsetof(ContextAmd64, rax) == 0x78);
static_assert(offsetof(ContextAmd64, rip) == 0xF8);
static_assert(offsetof(ContextAmd64, float_save) == 0x100);
static_assert(offsetof(ContextAmd64, vector_control) == 0x4A0);

}  // namespace tavo::diagnostics::minidump
