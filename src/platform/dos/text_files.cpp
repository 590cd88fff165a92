// Text files on the host's files (host_files.h), with the run-time's reading rules, its I/O check after
// every operation and its error numbers.
#include "platform/dos/text_files.h"

#include <fast_float/fast_float.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/dos/program_end.h"
#include "platform/dos/file_tap.h"

namespace zelmor {

int DosError = 0;

namespace {

constexpr uint8_t kCarriageReturn = 13, kLineFeed = 10, kCtrlZ = 26, kBlank = 32;
constexpr int kEnd = -1;

constexpr int kFileNotOpen = 103, kNotOpenForInput = 104, kNotOpenForOutput = 105, kInvalidNumericFormat = 106;

// Lets go of everything the file holds: the file read, and a save that has not finished.
void Release(TextFile& file) {
  file.replayed = nullptr;
  CloseFile(file.input);
  AbandonSave(file.output);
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
    if (file.readsMemory) {
      file.atEnd = true;
      return kEnd;
    }
    std::size_t got = 0;
    if (const int error = ReadSome(file.input, file.buffer, sizeof file.buffer, got); error != 0) Fail(file, error);
    if (got == 0) {
      file.atEnd = true;
      return kEnd;
    }
    file.next = 0;
    file.end = got;
  }
  const uint8_t byte = file.readsMemory ? file.memory[file.next] : file.buffer[file.next];
  if (byte == kCtrlZ) {
    file.atEnd = true;
    return kEnd;
  }
  return byte;
}

void Take(TextFile& file) { ++file.next; }

// A decimal number with an optional sign, digits with an optional fraction, and an optional exponent,
// rounded to the nearest double. Every build reads it with the same code (fast_float), so a table reads
// the same everywhere; a number beyond a double's range, too large or so small that it would read as 0,
// is not one.
bool ParseReal(std::string_view text, double& value) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // The conversion also knows "inf", "nan" and a sign of its own; a score is none of them.
  if (text.empty() || !(std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '.')) return false;
  double parsed = 0;
  const auto [rest, error] = fast_float::from_chars(text.data(), text.data() + text.size(), parsed);
  if (error != std::errc() || rest != text.data() + text.size() || !std::isfinite(parsed)) return false;
  const std::string_view digits = text.substr(0, text.find_first_of("eE"));
  if (parsed == 0 && digits.find_first_of("123456789") != std::string_view::npos) return false;
  value = negative ? -parsed : parsed;
  return true;
}

void WriteBytes(TextFile& file, const char* bytes, std::size_t count) {
  Require(file, TextFile::Mode::Output);
  if (file.replayed != nullptr) {
    file.replayed->bytes.append(bytes, count);
    return;
  }
  if (count > sizeof file.saved - file.savedCount) Fail(file, kDiskWriteError);
  std::memcpy(file.saved + file.savedCount, bytes, count);
  file.savedCount += count;
}

}  // namespace

TextFile::~TextFile() {
  Release(*this);
  UnlockHostFile(lock);
}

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
  file.readsMemory = file.fromMemory;
  if (MemoryFile* replayed = file.fromMemory ? nullptr : TheFileTap().FileUse(file.name)) {
    // A replay reads the file as the recorded run found it (and as the replay has written it since).
    if (replayed->state == MemoryFile::State::Missing) Fail(file, kFileNotFound);
    if (replayed->state == MemoryFile::State::Error) Fail(file, replayed->error);
    file.readsMemory = true;
    file.memory = reinterpret_cast<const uint8_t*>(replayed->bytes.data());
    file.memorySize = replayed->bytes.size();
  }
  if (file.readsMemory) {
    file.end = file.memorySize;
    file.mode = TextFile::Mode::Input;
    return;
  }
  if (const int error = OpenForReading(file.name, file.input); error != 0) Fail(file, error);
  file.mode = TextFile::Mode::Input;
}

void Rewrite(TextFile& file) {
  Release(file);
  if (file.fromMemory) Fail(file, kAccessDenied);
  file.replayed = TheFileTap().FileUse(file.name);
  if (file.replayed != nullptr) {
    // A replay writes into its own copy in memory, never into the player's file.
    if (file.replayed->state == MemoryFile::State::Error) Fail(file, file.replayed->error);
    file.replayed->state = MemoryFile::State::Bytes;
    file.replayed->bytes.clear();
    file.mode = TextFile::Mode::Output;
    return;
  }
  if (const int error = BeginSave(file.name, file.output); error != 0) Fail(file, error);
  file.savedCount = 0;
  file.mode = TextFile::Mode::Output;
}

void Close(TextFile& file) {
  if (file.mode == TextFile::Mode::Closed) Fail(file, kFileNotOpen);
  if (file.mode == TextFile::Mode::Input) {
    Release(file);
    return;
  }
  if (file.replayed == nullptr) {
    if (const int error = FinishSave(file.output, file.saved, file.savedCount); error != 0) Fail(file, error);
  }
  file.mode = TextFile::Mode::Closed;
}

void Lock(TextFile& file) {
  UnlockHostFile(file.lock);
  if (file.fromMemory || TheFileTap().FileUse(file.name) != nullptr) return;
  (void)LockHostFile(file.name, file.lock);
}

void Unlock(TextFile& file) { UnlockHostFile(file.lock); }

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
  std::size_t skipped = 0;
  for (; c != kEnd && c <= kBlank; c = Peek(file)) {
    if (++skipped > kLineBound) {
      file.atEnd = true;  // no number in sight: as at the end of the file
      return 0;
    }
    Take(file);
  }
  if (c == kEnd) return 0;
  char token[64];
  std::size_t length = 0;
  for (; c != kEnd && c > kBlank; c = Peek(file)) {
    if (length == sizeof token) Fail(file, kInvalidNumericFormat);  // longer than any number
    token[length++] = static_cast<char>(c);
    Take(file);
  }
  double value = 0;
  if (!ParseReal(std::string_view(token, length), value)) Fail(file, kInvalidNumericFormat);
  return value;
}

void ReadLn(TextFile& file) {
  Require(file, TextFile::Mode::Input);
  std::size_t skipped = 0;
  for (int c = Peek(file); c != kEnd; c = Peek(file)) {
    if (++skipped > kLineBound) {
      file.atEnd = true;  // no line of a text file: the rest counts as its end
      return;
    }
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
  if (const MemoryFile* replayed = TheFileTap().FileUse(file.name)) {
    if (replayed->state == MemoryFile::State::Missing) {
      DosError = kFileNotFound;
    } else {
      attributes = Archive;
    }
    return;
  }
  DosError = QueryAttributes(file.name, attributes);
}

}  // namespace zelmor
