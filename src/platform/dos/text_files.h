// The run-time's text files and the disk operating system's attribute query, as the game's high-score
// file uses them. A TextFile is bound to a name with Assign, opened for reading (Reset) or writing
// (Rewrite) and closed with Close. Every operation tests for an error itself and ends the program with the
// run-time error report (RunError: the number, what it means, the file's name; the number is the exit
// code), so the caller never sees a failure: 2 a missing file, 3 a missing folder, 4 too many open files,
// 5 access denied (the file cannot be written or made, the name is not an ordinary file), 100 a read error,
// 101 a write error (a full disk), 106 a number that is not one, 150 a read-only disk.
//
// Reading follows the run-time's text files: a line ends at a carriage return (13), and one line feed (10)
// right after it belongs to the line end; a Ctrl-Z (26) is the end of the file, and so is the end of its
// bytes. Reading at the end of the file is not an error: a text reads as empty and a number as 0.
//
// A save (Rewrite, the writes, Close) writes nothing before Close, which puts the whole contents on the
// disk at once: more than kSaveBytes is error 101.
//
// A file for which the file tap (file_tap.h) gives a copy in memory is read and written there, never on
// the disk: so a replay uses the copies its recording brought along. Only ordinary files are read and written: a folder, a device, a FIFO or a socket is error 5 and stays as
// it is. A save (Rewrite, the writes, Close) puts the new contents in the old one's place in one step where
// the old file allows it, and otherwise writes into the file itself as the disk operating system did
// (host_files.h says when).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/dos/host_files.h"

namespace zelmor {

struct MemoryFile;

constexpr std::size_t kFileNameLimit = 255;
constexpr std::size_t kFileBufferBytes = 128;
// What one save may hold: the writes are kept until Close puts them on the disk whole (the high-score
// table takes at most 7 x (255 + 2 + 20) bytes).
constexpr std::size_t kSaveBytes = 2048;

struct TextFile {
  enum class Mode : uint8_t { Closed, Input, Output };

  char name[kFileNameLimit + 1] = {};
  Mode mode = Mode::Closed;
  // Reading: a buffer of the file's bytes, or the bytes of AssignBytes.
  const uint8_t* memory = nullptr;
  std::size_t memorySize = 0;
  bool fromMemory = false;
  bool readsMemory = false;  // fromMemory, or a replay's own copy of the file
  uint8_t buffer[kFileBufferBytes] = {};
  std::size_t next = 0, end = 0;
  bool atEnd = false;  // the end of the bytes or a Ctrl-Z was reached
  HostFile input;
  // Writing: the bytes written so far, saved by Close.
  HostSave output;
  char saved[kSaveBytes] = {};
  std::size_t savedCount = 0;
  // Lock and Unlock.
  HostLock lock;
  // The copy in memory the file tap gave for the name (a replay's own), used instead of the disk's file.
  MemoryFile* replayed = nullptr;

  TextFile() = default;
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile();  // a file still open when the program ends is closed; a save not finished is let go
};

// Binds the file to a name (relative to the current folder; longer names are cut to 255 characters).
void Assign(TextFile& file, std::string_view name);
// Binds the file to bytes in memory, read as if they were the named file's contents; only Reset, the
// reading operations and Close apply. The bytes must outlive the reading.
void AssignBytes(TextFile& file, std::string_view name, std::span<const uint8_t> bytes);

void Reset(TextFile& file);    // opens for reading from the first byte
void Rewrite(TextFile& file);  // opens the file for writing, empty
void Close(TextFile& file);    // closes; after writing, the contents are on the disk under the name

// The file sharing lock of the disk operating system on the named file, for reading, changing and saving
// it while another program that locks it waits: Lock waits for it (some seconds at most) and takes it,
// Unlock (or the end of the TextFile) lets it go. It does not stop the program: where there is no file to
// lock, the disk keeps no locks or the wait runs out, the file is used without. A replay's copy of the
// file in memory needs none.
void Lock(TextFile& file);
void Unlock(TextFile& file);

// The file position is at its end: the bytes are used up or a Ctrl-Z is next.
bool Eof(TextFile& file);
// Reads the line up to its end (not including it), at most `capacity` characters, into `text`; returns
// how many. What is left of a longer line stays for the next read.
std::size_t Read(TextFile& file, char* text, std::size_t capacity);
// Reads a decimal number: skips every character of code 32 or less, takes the characters up to the next
// such character, and converts them ("1230", "-7", "1.23E3", " 1.2300000000E+03"). Anything else there,
// or more than 64 characters, is run-time error 106. At the end of the file it reads 0; so it does after
// more than kLineBound characters of code 32 or less, which end the file.
double ReadReal(TextFile& file);
// Goes to the start of the next line: skips up to and including the carriage return, and one line feed
// right after it. A line that goes on for more than kLineBound characters is no line of a text file the
// program reads (the high-score table's are at most 255): the rest of the file counts as its end, so a
// huge file without line ends is not read through.
void ReadLn(TextFile& file);
constexpr std::size_t kLineBound = 64 * 1024;

void Write(TextFile& file, std::string_view text);
void WriteLn(TextFile& file, std::string_view text = {});  // the text and a line end, 13 and 10

// The run-time's standard text of a number written with field width 17 and no decimals given: a blank or
// "-", eleven significant digits rounded half away from zero in the form d.dddddddddd, "E", the
// exponent's sign and two digits (three beyond 99): " 0.0000000000E+00", " 1.2300000000E+03".
struct RealText17 {
  char chars[24] = {};
  uint8_t length = 0;
  std::string_view view() const { return {chars, length}; }
};
RealText17 ExponentText(double value);

// The attribute query of the disk operating system: the attributes of the file's name, or DosError set
// to the error (2 not found, 3 no such folder, 5 access denied). It never ends the program.
extern int DosError;
void GetFAttr(TextFile& file, uint16_t& attributes);
constexpr uint16_t ReadOnly = kAttributeReadOnly, Directory = kAttributeDirectory, Archive = kAttributeArchive;

}  // namespace zelmor
