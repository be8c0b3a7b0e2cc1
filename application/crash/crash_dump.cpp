/*
 * Writes a crash dump as comma-separated text lines into a newly created file: the exception code
 * and address, a "Process" line for the program and a "Module" line per loaded object with load
 * address, size and build-id debug record, the call stack and a "Memory" line. PrepareCrashDumps
 * must run first, since the writer reads the program path and folder it fills. Every line is built
 * in a FixedText buffer on the stack and written through DumpFile, which stops writing after the
 * first failed write and closes its descriptor when destroyed.
 */
#include "application/crash/crash_dump.h"

#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <span>
#include <string_view>

#include "application/crash/debug_record.h"
#include "platform/ce/debug_output.h"
#include "platform/ce/files/paths.h"
#include "platform/ce/time/time_zone.h"

namespace Velora {
namespace {

// The longest dump line; longer text is cut.
constexpr size_t kLongestLine = 1024;
// Frames written after the skipped ones.
constexpr int kDeepestStack = 32;
// The walk's own frames: the stack writer, the dump writer and the filter.
constexpr int kSkippedFrames = 3;
// Suffixes tried for names within one second before CreateDumpFile gives up.
constexpr int kMostDumpsPerSecond = 1000;
// Bytes of /proc/self/status read; an entry past them reads as 0.
constexpr size_t kStatusSize = 8192;

// Written by PrepareCrashDumps only; empty until then.
char g_folder[PATH_MAX];
char g_programPath[PATH_MAX];

// Text in a fixed buffer, always terminated. What does not fit is cut and
// the text reports itself cut.
template <size_t Capacity>
class FixedText {
 public:
  // Copies what fits and rewrites the terminator: buffer_ has Capacity + 1 bytes, so index size_
  // is in range even when full. Once set, cut_ stays set.
  FixedText& Text(std::string_view text) {
    const size_t room = Capacity - size_;
    if (text.size() > room) cut_ = true;
    const size_t count = std::min(text.size(), room);
    std::memcpy(buffer_ + size_, text.data(), count);
    size_ += count;
    buffer_[size_] = '\0';
    return *this;
  }

  // "0x" and eight upper-case digits.
  FixedText& Hex(uint32_t value) {
    char digits[10] = {'0', 'x'};
    // Fills positions 9 down to 2 from the lowest nibble up: 0x1A2B gives "0x00001A2B".
    for (int at = 9; at >= 2; --at, value >>= 4) digits[at] = "0123456789ABCDEF"[value & 0xF];
    return Text({digits, sizeof digits});
  }

  // Decimal, zero-padded to `width` digits.
  FixedText& Number(uint64_t value, int width = 1) {
    char digits[20];
    int count = 0;
    // The do-while writes at least one digit, so 0 gives "0", and Number(7, 2) gives "07"; 20
    // places hold any uint64_t.
    do {
      digits[sizeof digits - 1 - count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0 || count < width);
    return Text({digits + sizeof digits - count, static_cast<size_t>(count)});
  }

  std::string_view View() const { return {buffer_, size_}; }
  const char* CStr() const { return buffer_; }
  bool Cut() const { return cut_; }

 private:
  char buffer_[Capacity + 1] = {};
  size_t size_ = 0;
  bool cut_ = false;
};

using Line = FixedText<kLongestLine>;

class DumpFile {
 public:
  explicit DumpFile(int fd) : fd_(fd) {}
  ~DumpFile() { close(fd_); }
  DumpFile(const DumpFile&) = delete;
  DumpFile& operator=(const DumpFile&) = delete;

  // Continues after partial writes and retries EINTR; a failed or zero-byte write clears ok_,
  // after which every Put writes nothing.
  void Put(const Line& line) {
    std::string_view text = line.View();
    while (ok_ && !text.empty()) {
      const ssize_t written = write(fd_, text.data(), text.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) ok_ = false;
      else text.remove_prefix(static_cast<size_t>(written));
    }
  }
  bool Ok() const { return ok_; }

 private:
  int fd_;
  bool ok_ = true;
};

struct Module {
  // Empty path, zero address and size, and an empty record until Describe fills them.
  const char* path = "";
  uint64_t loadAddress = 0;
  uint64_t imageSize = 0;
  DebugRecord record;
};

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view ProgramName() { return BaseName(g_programPath); }

// AlignUp(5, 4) is 8; AlignUp(8, 4) stays 8.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// The GNU build id among a segment's notes; empty when there is none.
std::span<const uint8_t> FindBuildId(const uint8_t* notes, uint64_t size, uint64_t segmentAlignment) {
  // Note fields are padded to 8 bytes only in an 8-aligned segment, otherwise to 4.
  const uint64_t alignment = segmentAlignment == 8 ? 8 : 4;
  uint64_t at = 0;
  while (at + sizeof(ElfW(Nhdr)) <= size) {
    ElfW(Nhdr) header;
    std::memcpy(&header, notes + at, sizeof header);
    const uint64_t name = at + sizeof header;
    const uint64_t description = name + AlignUp(header.n_namesz, alignment);
    const uint64_t next = description + AlignUp(header.n_descsz, alignment);
    // A note running past the segment ends the search, so nothing beyond size is read.
    if (next > size) break;
    // With name size 4 ("GNU" and its zero) and a 20-byte id at 4-byte alignment: the name starts
    // 12 bytes into the note, the id at 16 and the next note at 36.
    if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(notes + name, "GNU", 4) == 0) {
      return {notes + description, header.n_descsz};
    }
    at = next;
  }
  return {};
}

Module Describe(const dl_phdr_info& info) {
  Module module;
  // The program itself comes without a name.
  module.path = info.dlpi_name != nullptr && info.dlpi_name[0] != '\0' ? info.dlpi_name : g_programPath;
  // UINT64_MAX means no load segment was seen; then the load address is dlpi_addr alone.
  uint64_t lowest = UINT64_MAX;
  std::span<const uint8_t> buildId;
  for (ElfW(Half) at = 0; at < info.dlpi_phnum; ++at) {
    const ElfW(Phdr)& segment = info.dlpi_phdr[at];
    if (segment.p_type == PT_LOAD) {
      lowest = std::min<uint64_t>(lowest, segment.p_vaddr);
      // The image size is the sum of the load segments' memory sizes, not the span from the lowest
      // to the highest.
      module.imageSize += segment.p_memsz;
    } else if (segment.p_type == PT_NOTE && buildId.empty()) {
      // Only the first note segment holding a build id is used, read at its loaded address.
      buildId = FindBuildId(
          reinterpret_cast<const uint8_t*>(info.dlpi_addr + segment.p_vaddr), segment.p_memsz, segment.p_align);
    }
  }
  module.loadAddress = info.dlpi_addr + (lowest == UINT64_MAX ? 0 : lowest);
  // Without a build id the record stays empty: zero signature, age and identifier and an empty
  // path.
  if (!buildId.empty()) module.record = BuildIdRecord(buildId, module.path);
  return module;
}

void PutModule(DumpFile& dump, std::string_view kind, std::string_view name, const Module& module) {
  Line line;
  // Fields in order: kind, name, load address (low 32 bits, hex), image size, signature (hex),
  // age, braced identifier, debug path.
  line.Text(kind).Text(",").Text(name).Text(",").Hex(static_cast<uint32_t>(module.loadAddress)).Text(",");
  line.Number(module.imageSize).Text(",").Hex(module.record.signature).Text(",").Number(module.record.age);
  line.Text(",").Text(FormatIdentifier(module.record.identifier).data()).Text(",").Text(module.record.path.data());
  dump.Put(line.Text("\n"));
}

struct ModuleWalk {
  DumpFile& dump;
  bool programOnly;
};

// dl_iterate_phdr visits the main program first, so returning 1 in the program-only walk stops
// after writing it as "Process"; returning 0 lets the other walk write every object, the program
// included, as "Module".
int PutModuleOf(dl_phdr_info* info, size_t, void* data) {
  auto& walk = *static_cast<ModuleWalk*>(data);
  const Module module = Describe(*info);
  if (walk.programOnly) {
    PutModule(walk.dump, "Process", ProgramName(), module);
    return 1;
  }
  PutModule(walk.dump, "Module", BaseName(module.path), module);
  return 0;
}

void PutCallStack(DumpFile& dump) {
  void* frames[kDeepestStack + kSkippedFrames];
  // kSkippedFrames extra slots leave up to kDeepestStack frames once the skipped ones are dropped.
  const int count = backtrace(frames, static_cast<int>(std::size(frames)));
  // Fewer frames than skipped give a count of 0 and no frame lines.
  const int shown = std::max(0, count - kSkippedFrames);
  dump.Put(Line().Text("CallStack,Begin,").Number(static_cast<uint64_t>(shown)).Text("\n"));
  for (int at = kSkippedFrames; at < count; ++at) {
    dump.Put(Line().Text("CallStack,").Hex(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frames[at]))).Text("\n"));
  }
  dump.Put(Line().Text("CallStack,End\n"));
}

// The fields are 32-bit: a larger amount reads as the most they can say.
uint32_t Saturated(uint64_t value) { return static_cast<uint32_t>(std::min<uint64_t>(value, UINT32_MAX)); }

// A "Name:   1234 kB" entry of /proc/self/status, in bytes.
uint64_t StatusBytes(std::string_view status, std::string_view name) {
  // A match counts only at the start of a line, so the name is not taken from inside another
  // entry.
  size_t at = status.find(name);
  while (at != std::string_view::npos && at != 0 && status[at - 1] != '\n') at = status.find(name, at + 1);
  // A missing entry gives 0.
  if (at == std::string_view::npos) return 0;
  at += name.size();
  while (at < status.size() && (status[at] == ' ' || status[at] == '\t')) ++at;
  uint64_t kilobytes = 0;
  for (; at < status.size() && status[at] >= '0' && status[at] <= '9'; ++at) {
    kilobytes = kilobytes * 10 + static_cast<uint64_t>(status[at] - '0');
  }
  // "VmRSS:\t 1234 kB" gives 1234 * 1024 = 1263616.
  return kilobytes * 1024;
}

void PutMemory(DumpFile& dump) {
  char status[kStatusSize];
  size_t size = 0;
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    ssize_t got = 0;
    // Reads until end of file or a full buffer, retrying EINTR; a failed open or read keeps what
    // was read so far, possibly nothing, and missing entries then give 0.
    while (size < sizeof status && (got = read(fd, status + size, sizeof status - size)) != 0) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      size += static_cast<size_t>(got);
    }
    close(fd);
  }
  const std::string_view text(status, size);
  struct sysinfo system {};
  sysinfo(&system);
  // sysinfo counts memory in mem_unit-sized units; free RAM and free RAM plus swap are scaled to
  // bytes.
  const uint64_t unit = system.mem_unit;
  Line line;
  line.Text("Memory,").Text(ProgramName());
  // Reserved: the address space in use; committed: what is resident.
  line.Text(",").Number(Saturated(StatusBytes(text, "VmSize:")));
  line.Text(",").Number(Saturated(StatusBytes(text, "VmRSS:")));
  line.Text(",").Number(Saturated(system.freeram * unit));
  line.Text(",").Number(Saturated((system.freeram + system.freeswap) * unit)).Text("\n");
  dump.Put(line);

  // The same line goes to the debug output, widened byte by byte; the zeroed buffer, one longer
  // than any line, keeps it terminated.
  char16_t wide[kLongestLine + 1] = {};
  const std::string_view written = line.View();
  std::copy(written.begin(), written.end(), wide);
  OutputDebugStringW(wide);
}

// A new file, never one that exists: two crashes in the same second keep both dumps.
int CreateDumpFile() {
  // Without a prepared folder no file is created.
  if (g_folder[0] == '\0') return -1;
  // The result is not checked, so a folder that already exists is fine; open below reports any
  // failure that matters.
  mkdir(g_folder, 0700);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  for (int suffix = 0; suffix < kMostDumpsPerSecond; ++suffix) {
    FixedText<sizeof g_folder + 64> path;
    path.Text(g_folder).Text("/Velora_").Number(now.wYear).Number(now.wMonth, 2).Number(now.wDay, 2);
    path.Text("_").Number(now.wHour, 2).Number(now.wMinute, 2).Number(now.wSecond, 2);
    if (suffix != 0) path.Text("_").Number(static_cast<uint64_t>(suffix));
    path.Text(".dmp");
    // A cut path would name a different file, so no dump is written.
    if (path.Cut()) return -1;
    const int fd = open(path.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a name already taken moves on to the next suffix; success or any other error ends the
    // search.
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

void PrepareCrashDumps() {
  // The first walk loads the unwinder, which allocates.
  void* frame = nullptr;
  // Done here so that the walk made during a crash does not allocate.
  backtrace(&frame, 1);
  // One byte is kept for the terminator readlink does not write; a failure (-1) leaves the path
  // empty.
  const ssize_t length = readlink("/proc/self/exe", g_programPath, sizeof g_programPath - 1);
  g_programPath[length > 0 ? length : 0] = '\0';
  // Cleared first so a failed mapping leaves no earlier folder in use.
  g_folder[0] = '\0';
  const auto folder = ce::MapPath(u"\\ZeqLog");
  // Copied with its terminator, only when it fits whole.
  if (folder && folder->native().size() < sizeof g_folder) {
    std::memcpy(g_folder, folder->c_str(), folder->native().size() + 1);
  }
}

bool WriteCrashDump(uint32_t code, uint32_t address) {
  // -1 when unprepared, when no name is free or when open fails.
  const int fd = CreateDumpFile();
  if (fd < 0) return false;
  DumpFile dump(fd);
  // Sections in order: exception, program, modules, call stack, memory.
  dump.Put(Line().Text("ExceptionInfo,").Hex(code).Text(",").Hex(address).Text("\n"));
  ModuleWalk program{dump, true};
  dl_iterate_phdr(PutModuleOf, &program);
  ModuleWalk modules{dump, false};
  dl_iterate_phdr(PutModuleOf, &modules);
  PutCallStack(dump);
  PutMemory(dump);
  // False when any write failed; the descriptor is closed as dump leaves scope.
  return dump.Ok();
}

}  // namespace Velora
