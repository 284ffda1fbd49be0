// Layout of the file: header and stream directory (written last), system information, the thread
// context, the stack memory, thread list, memory list, exception stream, module names and build
// ids, module list, miscellaneous information. Every block starts on an 8-byte boundary.
#include "diagnostics/minidump.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>

#include <cpuid.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include "diagnostics/host_modules.h"
#include "diagnostics/minidump_format.h"
#include "diagnostics/raw_file.h"

namespace tavo::diagnostics {

namespace {

using namespace minidump;

// Must match the directory slots WriteMinidump fills, 0 to 5; the header states this count.
constexpr size_t kStreamCount = 6;
// Modules past this number are left out of the dump.
constexpr size_t kMaxModules = 512;
// Stack memory kept above the stack pointer (the frames of the thread at the exception); the red
// zone below it is kept as well.
constexpr size_t kMaxStackBytes = 256 * 1024;
// The x86-64 System V ABI lets a function use 128 bytes below the stack pointer without moving it,
// so live data may lie there.
constexpr size_t kRedZone = 128;
constexpr size_t kPage = 4096;

// Counted when the handlers are installed: sysconf is not async-signal-safe.
std::atomic<uint8_t> g_processors{1};

// One code point of UTF-8; an invalid sequence gives U+FFFD and skips one byte.
char32_t DecodeUtf8(const unsigned char*& p) {
  // The leading one bits give the length: 0xE2 >> 4 is 0x0E, so 3 bytes. A stray continuation byte
  // such as 0x82 matches no case and gives 0.
  const unsigned char lead = *p;
  const int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x06 ? 2
                     : (lead >> 4) == 0x0E ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
  if (length == 0) {
    ++p;
    return 0xFFFD;
  }
  // The mask keeps the lead's payload bits. For E2 82 AC, 0xE2 & 0x0F is 2, adding 0x02 gives
  // 0x82, and adding 0x2C gives 0x20AC.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    // The terminating zero fails this test too, so a sequence cut off by the end of the text is
    // not read past it.
    if ((p[i] & 0xC0) != 0x80) {
      ++p;
      return 0xFFFD;
    }
    c = (c << 6) | (p[i] & 0x3F);
  }
  p += length;
  return c;
}

// Appends blocks to the dump and keeps their offsets.
class DumpFile {
 public:
  // Offsets are counted from 0, so the file must be empty and at its start. It is borrowed and
  // must outlive this object.
  explicit DumpFile(RawFile& file) : file_(file) {}

  bool ok() const { return ok_; }

  LocationDescriptor Append(const void* data, size_t size) {
    // Taken before the write moves the offset, and without the padding: 13 bytes at offset 32 give
    // size 13, and the next block starts at 48.
    const LocationDescriptor location{static_cast<uint32_t>(size), offset_};
    WriteRaw(data, size);
    Pad();
    return location;
  }

  // A list stream: the 32-bit count, then the records.
  LocationDescriptor AppendList(uint32_t count, const void* records, size_t record_size) {
    const uint32_t rva = offset_;
    WriteRaw(&count, sizeof(count));
    WriteRaw(records, count * record_size);
    // The records follow the count with no gap, so two records of 16 bytes make a stream of 36.
    const auto size = static_cast<uint32_t>(sizeof(count) + count * record_size);
    Pad();
    return {size, rva};
  }

  // Memory of this process that may be partly unmapped: written page by page through the system
  // call (not the sanitizers' interceptor, which would check the bytes), up to the first page that
  // cannot be read.
  LocationDescriptor AppendMemory(uintptr_t start, size_t size) {
    const uint32_t rva = offset_;
    size_t done = 0;
    while (ok_ && done < size) {
      const uintptr_t at = start + done;
      // The first chunk ends at a page boundary, so an unreadable page does not cost the readable
      // bytes before it: a start of 0x1F80 gives a first chunk of 0x80 bytes.
      const size_t chunk = std::min(kPage - at % kPage, size - done);
      const long written = syscall(SYS_write, file_.fd(), at, chunk);
      // For an unreadable address the system call returns an error instead of faulting. That only
      // ends the copy: ok_ stays true, and the descriptor gives the bytes really written.
      if (written <= 0) break;
      done += static_cast<size_t>(written);
      offset_ += static_cast<uint32_t>(written);
      if (static_cast<size_t>(written) < chunk) break;
    }
    Pad();
    return {static_cast<uint32_t>(done), rva};
  }

  // A String of the UTF-8 text.
  uint32_t AppendString(const char* text) {
    // Static, which keeps about 8 KB off the handler's stack; two dumps must therefore not be
    // written at the same time.
    static std::array<char16_t, PATH_MAX + 1> units;
    size_t count = 0;
    // Room is kept for a surrogate pair and the terminator, so text that is too long is cut
    // between code points.
    for (const auto* p = reinterpret_cast<const unsigned char*>(text);
         *p != 0 && count + 2 < units.size();) {
      char32_t c = DecodeUtf8(p);
      if (c >= 0x10000) {
        // U+1F600 leaves 0xF600 here; its upper bits 0x3D give 0xD83D and its low ten bits 0x200
        // give 0xDE00.
        c -= 0x10000;
        units[count++] = static_cast<char16_t>(0xD800 + (c >> 10));
        units[count++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
      } else {
        units[count++] = static_cast<char16_t>(c);
      }
    }
    units[count] = u'\0';
    const uint32_t rva = offset_;
    // The length is in bytes and leaves out the terminator, which is written all the same: "ab"
    // gives 4, followed by 6 bytes.
    const auto bytes = static_cast<uint32_t>(count * sizeof(char16_t));
    WriteRaw(&bytes, sizeof(bytes));
    WriteRaw(units.data(), bytes + sizeof(char16_t));
    Pad();
    return rva;
  }

  // Rewrites the header and the directory at the start of the file.
  void WriteStart(const Header& header, const std::array<Directory, kStreamCount>& directory) {
    // Must be the last write: the file position returns to 0 but offset_ does not, so a block
    // appended afterwards would get a wrong location.
    if (lseek(file_.fd(), 0, SEEK_SET) != 0) {
      ok_ = false;
      return;
    }
    WriteRaw(&header, sizeof(header));
    WriteRaw(directory.data(), sizeof(directory));
  }

 private:
  void WriteRaw(const void* data, size_t size) {
    // The first failure is final. Later writes do nothing, which lets callers check ok() once at
    // the end.
    if (!ok_) return;
    ok_ = file_.Write(data, size);
    if (ok_) offset_ += static_cast<uint32_t>(size);
  }

  void Pad() {
    static constexpr char kZeros[8] = {};
    if (offset_ % 8 != 0) WriteRaw(kZeros, 8 - offset_ % 8);
  }

  RawFile& file_;
  uint32_t offset_ = 0;
  bool ok_ = true;
};

// Moves p past the digits and one dot, so repeated calls walk through a release: "6.8.0-45" gives
// 6, 8 and 0. Without a digit the value is 0.
uint32_t ParseVersionPart(const char*& p) {
  uint32_t value = 0;
  while (*p >= '0' && *p <= '9')
    value = value * 10 + static_cast<uint32_t>(*p++ - '0');
  if (*p == '.') ++p;
  return value;
}

LocationDescriptor AppendSystemInfo(DumpFile& file) {
  SystemInfo info{};
  info.processor_architecture = kArchitectureAmd64;
  info.platform_id = kPlatformLinux;
  info.number_of_processors = g_processors.load();

  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
    // CPUID leaf 0 returns the vendor text in the order ebx, edx, ecx.
    info.vendor_id[0] = ebx;
    info.vendor_id[1] = edx;
    info.vendor_id[2] = ecx;
  }
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    info.version_information = eax;
    info.feature_information = edx;
    // The extended fields count only for certain families. With eax 0x000906EA the family is 6,
    // the model 0xE becomes 0x9E and the stepping is 0xA, so the revision is 0x9E0A.
    uint32_t family = (eax >> 8) & 0xF;
    uint32_t model = (eax >> 4) & 0xF;
    if (family == 0xF) family += (eax >> 20) & 0xFF;
    if (family == 0x6 || family >= 0xF) model |= ((eax >> 16) & 0xF) << 4;
    info.processor_level = static_cast<uint16_t>(family);
    info.processor_revision = static_cast<uint16_t>((model << 8) | (eax & 0xF));
  }
  if (__get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx)) info.amd_extended_cpu_features = edx;

  utsname name{};
  if (uname(&name) == 0) {
    const char* release = name.release;
    info.major_version = ParseVersionPart(release);
    info.minor_version = ParseVersionPart(release);
    info.build_number = ParseVersionPart(release);
    // The array sizes already count a terminator each, so the 4 extra bytes are enough for the
    // three spaces and the final zero.
    char text[sizeof(name.sysname) + sizeof(name.release) + sizeof(name.version) +
              sizeof(name.machine) + 4];
    text[0] = '\0';
    const char* const parts[] = {name.sysname, " ", name.release, " ",
                                 name.version, " ", name.machine};
    for (const char* part : parts)
      std::strncat(text, part, sizeof(text) - std::strlen(text) - 1);
    // Appended before info, which has to hold the string's offset when it is written.
    info.csd_version_rva = file.AppendString(text);
  } else {
    info.csd_version_rva = file.AppendString("");
  }
  return file.Append(&info, sizeof(info));
}

ContextAmd64 ThreadContext(const ucontext_t& uc) {
  ContextAmd64 context{};
  context.context_flags = kContextAmd64Full;
  const greg_t* r = uc.uc_mcontext.gregs;
  const auto reg = [r](int index) { return static_cast<uint64_t>(r[index]); };
  context.rax = reg(REG_RAX);
  context.rcx = reg(REG_RCX);
  context.rdx = reg(REG_RDX);
  context.rbx = reg(REG_RBX);
  context.rsp = reg(REG_RSP);
  context.rbp = reg(REG_RBP);
  context.rsi = reg(REG_RSI);
  context.rdi = reg(REG_RDI);
  context.r8 = reg(REG_R8);
  context.r9 = reg(REG_R9);
  context.r10 = reg(REG_R10);
  context.r11 = reg(REG_R11);
  context.r12 = reg(REG_R12);
  context.r13 = reg(REG_R13);
  context.r14 = reg(REG_R14);
  context.r15 = reg(REG_R15);
  context.rip = reg(REG_RIP);
  context.eflags = static_cast<uint32_t>(reg(REG_EFL));
  // cs, gs, fs and ss in 16-bit fields, low first.
  const uint64_t segments = reg(REG_CSGSFS);
  context.seg_cs = static_cast<uint16_t>(segments);
  context.seg_gs = static_cast<uint16_t>(segments >> 16);
  context.seg_fs = static_cast<uint16_t>(segments >> 32);
  context.seg_ss = static_cast<uint16_t>(segments >> 48);
  // Without saved floating-point state, float_save and mx_csr stay zero.
  if (uc.uc_mcontext.fpregs != nullptr) {
    static_assert(sizeof(*uc.uc_mcontext.fpregs) == sizeof(context.float_save));
    std::memcpy(context.float_save, uc.uc_mcontext.fpregs, sizeof(context.float_save));
    context.mx_csr = uc.uc_mcontext.fpregs->mxcsr;
  }
  return context;
}

// Readers of Linux dumps take the exception code for the signal that ended the process and the
// address for the signal's si_addr; the exception's own code, its host address and its
// parameters follow in the information words.
uint32_t TerminatingSignal(uint32_t code) {
  namespace ex = vdk::exceptions;
  switch (code) {
    case ex::kAccessViolationCode:
      return SIGSEGV;
    case ex::kInPageErrorCode:
      return SIGBUS;
    case ex::kIllegalInstructionCode:
      return SIGILL;
    case ex::kFloatDivideByZeroCode:
    case ex::kFloatInexactResultCode:
    case ex::kFloatInvalidOperationCode:
    case ex::kFloatOverflowCode:
    case ex::kFloatUnderflowCode:
    case ex::kIntegerDivideByZeroCode:
    case ex::kIntegerOverflowCode:
      return SIGFPE;
    default:
      return SIGABRT;  // raised exceptions and uncaught throws end in abort
  }
}

Exception ExceptionRecord(const vdk::exceptions::HostException& exception) {
  Exception record{};
  record.exception_code = TerminatingSignal(exception.code);
  // For these two codes the second parameter is the address that was accessed; for others the host
  // address stands in.
  const bool has_target =
      exception.parameter_count >= 2 && (exception.code == vdk::exceptions::kAccessViolationCode ||
                                         exception.code == vdk::exceptions::kInPageErrorCode);
  record.exception_address = has_target ? exception.parameters[1] : exception.address;
  record.exception_information[0] = exception.code;
  record.exception_information[1] = exception.address;
  // Two words are already taken by the code and the host address, so that many fewer parameters
  // fit. An exception with 2 parameters fills words 2 and 3 and gives a count of 4.
  const uint32_t parameters =
      std::min<uint32_t>(exception.parameter_count, kMaxExceptionInformation - 2);
  for (uint32_t i = 0; i < parameters; ++i)
    record.exception_information[2 + i] = exception.parameters[i];
  record.number_parameters = 2 + parameters;
  return record;
}

// State of the module walk. Names and build ids go to the file at once, while the records gather
// in the array, because the list must be one unbroken block.
struct ModuleListing {
  DumpFile& file;
  std::array<Module, kMaxModules>& modules;
  size_t count;
};

bool AppendModule(const ModuleImage& image, void* context) {
  auto& listing = *static_cast<ModuleListing*>(context);
  if (listing.count == listing.modules.size()) return false;
  static char path[PATH_MAX];
  ModulePath(image, path, sizeof(path));

  Module& module = listing.modules[listing.count++];
  module = Module{};
  module.base_of_image = image.base;
  // The field has 32 bits, so a larger span is capped instead of wrapping.
  module.size_of_image = static_cast<uint32_t>(std::min<uint64_t>(image.size, UINT32_MAX));
  module.module_name_rva = listing.file.AppendString(path);
  if (image.build_id != nullptr) {
    static std::array<uint8_t, 4 + 64> record;
    // An id longer than 64 bytes is cut to fit the record; a 20-byte id gives a record of 24
    // bytes.
    const size_t id_size = std::min(image.build_id_size, record.size() - 4);
    std::memcpy(record.data(), &kCvElfSignature, 4);
    std::memcpy(record.data() + 4, image.build_id, id_size);
    module.cv_record = listing.file.Append(record.data(), 4 + id_size);
  }
  return true;
}

}  // namespace

void PrepareMinidump() {
  // The clamp turns sysconf's -1 on failure into 1 and keeps large counts within 8 bits, where 256
  // would become 0.
  g_processors.store(static_cast<uint8_t>(std::clamp(sysconf(_SC_NPROCESSORS_ONLN), 1L, 255L)));
}

// Each block is appended before the one that refers to it: the context and stack before the thread
// record, the names before the module list. Only the header and directory, which refer forward,
// are rewritten at the end.
bool WriteMinidump(RawFile& output, const vdk::exceptions::HostException& exception) {
  DumpFile file(output);
  std::array<Directory, kStreamCount> directory{};
  const Header placeholder{};
  // Reserves the start of the file, so that the blocks after it land at their final offsets.
  file.Append(&placeholder, sizeof(placeholder));
  file.Append(directory.data(), sizeof(directory));

  directory[0] = {kSystemInfoStream, AppendSystemInfo(file)};

  ucontext_t here;
  const ucontext_t* uc = static_cast<const ucontext_t*>(exception.machine_context);
  // An exception without a machine context gets the registers of this function, so the dump then
  // shows the stack of the thread writing it.
  if (uc == nullptr && getcontext(&here) == 0) uc = &here;
  const ContextAmd64 context = uc != nullptr ? ThreadContext(*uc) : ContextAmd64{};
  const LocationDescriptor context_location = file.Append(&context, sizeof(context));

  const auto thread_id = static_cast<uint32_t>(gettid());
  Thread thread{};
  thread.thread_id = thread_id;
  thread.thread_context = context_location;
  // Keeps the subtraction from wrapping and skips the stack when there is no context and rsp is 0.
  if (context.rsp > kRedZone) {
    thread.stack.start_of_memory_range = context.rsp - kRedZone;
    thread.stack.memory = file.AppendMemory(context.rsp - kRedZone, kRedZone + kMaxStackBytes);
  }
  directory[1] = {kThreadListStream, file.AppendList(1, &thread, sizeof(thread))};
  // Refers to the same bytes as the thread's stack, which are in the file once.
  directory[2] = {kMemoryListStream, file.AppendList(1, &thread.stack, sizeof(thread.stack))};

  const ExceptionStream stream{thread_id, 0, ExceptionRecord(exception), context_location};
  directory[3] = {kExceptionStream, file.Append(&stream, sizeof(stream))};

  // Static, so the 512 records stay off the handler's stack. AppendModule resets each entry it
  // uses, and only those counted are written.
  static std::array<Module, kMaxModules> modules;
  ModuleListing listing{file, modules, 0};
  ForEachModule(&AppendModule, &listing);
  directory[4] = {kModuleListStream, file.AppendList(static_cast<uint32_t>(listing.count),
                                                     modules.data(), sizeof(Module))};

  const MiscInfo misc{sizeof(MiscInfo), kMiscProcessId, static_cast<uint32_t>(getpid()), 0, 0, 0};
  directory[5] = {kMiscInfoStream, file.Append(&misc, sizeof(misc))};

  Header header{};
  header.signature = kSignature;
  header.version = kVersion;
  header.number_of_streams = kStreamCount;
  header.stream_directory_rva = sizeof(Header);
  header.time_date_stamp = static_cast<uint32_t>(time(nullptr));
  header.flags = kNormalDump;
  // After an earlier failure this writes nothing, so a dump cut short keeps its placeholder
  // header.
  file.WriteStart(header, directory);
  return file.ok();
}

}  // namespace tavo::diagnostics
