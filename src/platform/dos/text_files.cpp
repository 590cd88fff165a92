// Text files on the host's files, with the run-time's reading rules, its I/O check after every operation
// and its error numbers; writing goes through a new file that Close puts in the old one's place.
#include "platform/dos/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos/program_end.h"

namespace zelmor {

int DosError = 0;

namespace {

constexpr uint8_t kCarriageReturn = 13, kLineFeed = 10, kCtrlZ = 26, kBlank = 32;
constexpr int kEnd = -1;

constexpr int kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5;
constexpr int kCannotRenameAcrossDrives = 17;
constexpr int kDiskReadError = 100, kDiskWriteError = 101, kFileNotOpen = 103, kNotOpenForInput = 104;
constexpr int kNotOpenForOutput = 105, kInvalidNumericFormat = 106, kWriteProtected = 150;

// The error number of the disk operating system for what the host reported.
int ErrorNumber(int error, int otherwise) {
  switch (error) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return kPathNotFound;
    case EMFILE: case ENFILE: return kTooManyOpenFiles;
    case EACCES: case EPERM: case EISDIR: case ETXTBSY: case EBUSY: return kAccessDenied;
    case EROFS: return kWriteProtected;
    case EXDEV: return kCannotRenameAcrossDrives;
    case ENOSPC: case EDQUOT: case EFBIG: return kDiskWriteError;
    default: return otherwise;
  }
}

// Lets go of everything the file holds: the handle, and a new file that has not taken the old one's place.
void Release(TextFile& file) {
  if (file.handle >= 0) ::close(file.handle);
  file.handle = -1;
  if (file.mode == TextFile::Mode::Output && file.newName[0] != '\0') ::unlink(file.newName);
  file.newName[0] = '\0';
  file.mode = TextFile::Mode::Closed;
}

[[noreturn]] void Fail(TextFile& file, int code) {
  Release(file);
  RunError(code, file.name);
}

void Require(TextFile& file, TextFile::Mode mode) {
  if (file.mode == mode) return;
  if (file.mode == TextFile::Mode::Closed) Fail(file, kFileNotOpen);
  Fail(file, mode == TextFile::Mode::Input ? kNotOpenForInput : kNotOpenForOutput);
}

// The next byte of the file without taking it, or kEnd at the end of its bytes or at a Ctrl-Z.
int Peek(TextFile& file) {
  if (file.atEnd) return kEnd;
  if (file.next == file.end) {
    if (file.fromMemory) {
      file.atEnd = true;
      return kEnd;
    }
    ssize_t got;
    do {
      got = ::read(file.handle, file.buffer, sizeof file.buffer);
    } while (got < 0 && errno == EINTR);
    if (got < 0) Fail(file, ErrorNumber(errno, kDiskReadError));
    if (got == 0) {
      file.atEnd = true;
      return kEnd;
    }
    file.next = 0;
    file.end = static_cast<std::size_t>(got);
  }
  const uint8_t byte = file.fromMemory ? file.memory[file.next] : file.buffer[file.next];
  if (byte == kCtrlZ) {
    file.atEnd = true;
    return kEnd;
  }
  return byte;
}

void Take(TextFile& file) { ++file.next; }

// A decimal number with an optional sign, digits with an optional fraction, and an optional exponent.
bool ParseReal(std::string_view text, double& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The host's conversion also knows "inf", "nan" and signs of its own; a score is none of them.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return false;
  double parsed = 0;
#ifdef __EMSCRIPTEN__
  // The web build's C++ library has no from_chars for a double; strtod reads the same decimal forms and,
  // besides, hexadecimal ones, which a score is not.
  if (text.find_first_of("xXpP") != std::string_view::npos) return false;
  const std::string copy(text);
  char* rest = nullptr;
  parsed = std::strtod(copy.c_str(), &rest);
  if (rest != copy.c_str() + copy.size() || !std::isfinite(parsed)) return false;
#else
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || rest != text.data() + text.size() || !std::isfinite(parsed)) return false;
#endif
  value = negative ? -parsed : parsed;
  return true;
}

void WriteBytes(TextFile& file, const char* bytes, std::size_t count) {
  Require(file, TextFile::Mode::Output);
  while (count > 0) {
    const ssize_t written = ::write(file.handle, bytes, count);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail(file, ErrorNumber(written < 0 ? errno : ENOSPC, kDiskWriteError));
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace

TextFile::~TextFile() { Release(*this); }

void Assign(TextFile& file, std::string_view name) {
  Release(file);
  const std::size_t kept = name.size() < kFileNameLimit ? name.size() : kFileNameLimit;
  std::memcpy(file.name, name.data(), kept);
  file.name[kept] = '\0';
  file.fromMemory = false;
  file.memory = nullptr;
  file.memorySize = 0;
}

void AssignBytes(TextFile& file, std::string_view name, std::span<const uint8_t> bytes) {
  Assign(file, name);
  file.fromMemory = true;
  file.memory = bytes.data();
  file.memorySize = bytes.size();
}

void Reset(TextFile& file) {
  Release(file);
  file.next = 0;
  file.end = 0;
  file.atEnd = false;
  if (file.fromMemory) {
    file.end = file.memorySize;
    file.mode = TextFile::Mode::Input;
    return;
  }
  const int handle = ::open(file.name, O_RDONLY | O_CLOEXEC);
  if (handle < 0) Fail(file, ErrorNumber(errno, kAccessDenied));
  file.handle = handle;
  struct stat info {};
  if (::fstat(handle, &info) != 0) Fail(file, ErrorNumber(errno, kDiskReadError));
  if (S_ISDIR(info.st_mode)) Fail(file, kAccessDenied);
  file.mode = TextFile::Mode::Input;
}

void Rewrite(TextFile& file) {
  Release(file);
  if (file.fromMemory) Fail(file, kAccessDenied);
  // A file that may not be written stays as it is, as the disk operating system refuses to truncate it.
  struct stat old {};
  const bool oldExists = ::stat(file.name, &old) == 0;
  if (oldExists && (S_ISDIR(old.st_mode) || ::access(file.name, W_OK) != 0)) Fail(file, kAccessDenied);
  // Through a link the file it points to is replaced, beside itself, and the link stays.
  if (!oldExists || ::realpath(file.name, file.target) == nullptr) {
    std::snprintf(file.target, sizeof file.target, "%s", file.name);
  }
  // The new file beside the old one, under a name no other run uses at the same time.
  static unsigned serial = 0;
  int handle = -1;
  for (int attempt = 0; attempt < 100 && handle < 0; ++attempt) {
    std::snprintf(file.newName, sizeof file.newName, "%s.%ld-%u.new", file.target, static_cast<long>(::getpid()),
                  serial++);
    handle = ::open(file.newName, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0 && errno != EEXIST) break;
  }
  if (handle < 0) {
    const int error = errno;
    file.newName[0] = '\0';  // nothing was created
    Fail(file, error == ENOENT ? kPathNotFound : ErrorNumber(error, kAccessDenied));
  }
  file.handle = handle;
  file.mode = TextFile::Mode::Output;
  // The new contents keep the old file's permissions.
  if (oldExists) (void)::fchmod(handle, old.st_mode & 07777);
}

void Close(TextFile& file) {
  if (file.mode == TextFile::Mode::Closed) Fail(file, kFileNotOpen);
  if (file.mode == TextFile::Mode::Input) {
    Release(file);
    return;
  }
  // On the disk first, then in the old file's place: a crash in between leaves the old file.
  if (::fsync(file.handle) != 0 && errno != EINVAL) Fail(file, ErrorNumber(errno, kDiskWriteError));
  const int handle = file.handle;
  file.handle = -1;
  if (::close(handle) != 0 && errno != EINTR) Fail(file, ErrorNumber(errno, kDiskWriteError));
  if (::rename(file.newName, file.target) != 0) Fail(file, ErrorNumber(errno, kAccessDenied));
  file.newName[0] = '\0';
  file.mode = TextFile::Mode::Closed;
}

bool Eof(TextFile& file) {
  Require(file, TextFile::Mode::Input);
  return Peek(file) == kEnd;
}

std::size_t Read(TextFile& file, char* text, std::size_t capacity) {
  Require(file, TextFile::Mode::Input);
  std::size_t count = 0;
  for (int c = Peek(file); c != kEnd && c != kCarriageReturn && count < capacity; c = Peek(file)) {
    text[count++] = static_cast<char>(c);
    Take(file);
  }
  return count;
}

double ReadReal(TextFile& file) {
  Require(file, TextFile::Mode::Input);
  int c = Peek(file);
  for (; c != kEnd && c <= kBlank; c = Peek(file)) Take(file);
  if (c == kEnd) return 0;
  char token[64];
  std::size_t length = 0;
  bool tooLong = false;
  for (; c != kEnd && c > kBlank; c = Peek(file)) {
    if (length < sizeof token) {
      token[length++] = static_cast<char>(c);
    } else {
      tooLong = true;
    }
    Take(file);
  }
  double value = 0;
  if (tooLong || !ParseReal(std::string_view(token, length), value)) Fail(file, kInvalidNumericFormat);
  return value;
}

void ReadLn(TextFile& file) {
  Require(file, TextFile::Mode::Input);
  for (int c = Peek(file); c != kEnd; c = Peek(file)) {
    Take(file);
    if (c == kCarriageReturn) {
      if (Peek(file) == kLineFeed) Take(file);
      return;
    }
  }
}

void Write(TextFile& file, std::string_view text) { WriteBytes(file, text.data(), text.size()); }

void WriteLn(TextFile& file, std::string_view text) {
  Require(file, TextFile::Mode::Output);
  // One write for the line and its end, so a line is on the disk whole or not at all.
  char line[kFileNameLimit + 2];
  if (text.size() + 2 <= sizeof line) {
    std::memcpy(line, text.data(), text.size());
    line[text.size()] = static_cast<char>(kCarriageReturn);
    line[text.size() + 1] = static_cast<char>(kLineFeed);
    WriteBytes(file, line, text.size() + 2);
    return;
  }
  WriteBytes(file, text.data(), text.size());
  WriteBytes(file, "\r\n", 2);
}

RealText17 ExponentText(double value) {
  RealText17 out;
  auto put = [&out](char c) { out.chars[out.length++] = c; };
  if (!std::isfinite(value)) {
    const std::string_view word = std::isnan(value) ? "NAN" : value < 0 ? "-INF" : "INF";
    for (std::size_t i = word.size(); i < 17; ++i) put(' ');
    for (const char c : word) put(c);
    return out;
  }
  put(value < 0 ? '-' : ' ');  // -0 is not below 0: written as 0
  // Every digit of the value exactly (a double has at most 767 significant digits), so that the rounding
  // to eleven digits looks at the true twelfth digit.
  char exact[800];
  std::snprintf(exact, sizeof exact, "%.770e", std::fabs(value));
  char digits[12];
  digits[0] = exact[0];
  for (int i = 1; i < 12; ++i) digits[i] = exact[i + 1];  // past the point
  int exponent = std::atoi(std::strchr(exact, 'e') + 1);
  if (value != 0 && digits[11] >= '5') {
    int i = 10;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';  // 9.99999999995 becomes 1.0000000000 of the next power of ten
      ++exponent;
    }
  }
  if (value == 0) exponent = 0;
  put(digits[0]);
  put('.');
  for (int i = 1; i < 11; ++i) put(digits[i]);
  put('E');
  put(exponent < 0 ? '-' : '+');
  char number[8];
  const int n = std::snprintf(number, sizeof number, "%02d", exponent < 0 ? -exponent : exponent);
  for (int i = 0; i < n; ++i) put(number[i]);
  return out;
}

void GetFAttr(TextFile& file, uint16_t& attributes) {
  DosError = 0;
  if (file.fromMemory) {
    attributes = Archive;
    return;
  }
  struct stat info {};
  if (::stat(file.name, &info) != 0) {
    DosError = ErrorNumber(errno, kFileNotFound);
    return;
  }
  attributes = static_cast<uint16_t>((S_ISDIR(info.st_mode) ? Directory : Archive) |
                                     (::access(file.name, W_OK) != 0 ? ReadOnly : 0));
}

}  // namespace zelmor
