// The host's files under the run-time's text files (text_files.h): opening a file for reading, saving a
// file's new contents, and the attribute query. Each operation returns 0 or the disk operating system's
// error number, and never ends the program itself. This is the only place that knows the host's file
// calls; host_files_posix.cpp is the half for POSIX systems (and the web page's file system).
//
// Only ordinary files are read and written: a folder, a device, a FIFO or a socket under the name is
// refused (error 5) and left as it is, and opening never waits for another program (a FIFO's writer).
//
// A save puts the new contents in the old one's place in one step where it can: the new contents go into
// a new file beside the old one, which is then renamed over it, so the name holds the old or the new
// contents whole, also when the disk fills up or the program is stopped midway. That needs an old file
// with one name (no other hard link), that the saver owns (or any when the saver is root), in a folder
// where the new file can be made, and whose owner, group, mode and extended attributes (its access
// control list among them) the new file can take over; through a symbolic link the file it points to is
// replaced and the link stays. In every other case, and where the new file cannot be made or renamed for
// a reason that writing into the old one does not meet (the name is a mount point of its own, the folder
// has no room for another file, the new file's longer name is too long), the save writes through the
// name into the file itself: the whole contents in one write from its start, then the file cut to their
// length, then flushed to the disk.
//
// A save where there was no file makes one only where there is still none: a file that another program
// made under the name meanwhile (another game starting at the same moment) stays, and the save is done.
//
// A lock on a file (LockHostFile) lets a program read, change and save it while another program that
// takes the same lock waits: it is held on the file the name stands for, also across the saves that
// replace that file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelmor {

// The disk operating system's error numbers, as the run-time reports them.
constexpr int kFileNotFound = 2, kPathNotFound = 3, kTooManyOpenFiles = 4, kAccessDenied = 5;
constexpr int kCannotRenameAcrossDrives = 17;
constexpr int kDiskReadError = 100, kDiskWriteError = 101, kWriteProtected = 150;

constexpr std::size_t kHostPathLimit = 4096;

struct HostFile {
  int handle = -1;
};

// Opens an ordinary file for reading.
int OpenForReading(const char* name, HostFile& file);
// Reads up to `capacity` bytes; `got` 0 at the end of the file.
int ReadSome(HostFile& file, uint8_t* into, std::size_t capacity, std::size_t& got);
void CloseFile(HostFile& file);

struct HostSave {
  int handle = -1;
  int old = -1;                       // the old file, for writing in place when the new one cannot take its place
  bool replacing = false;             // the new contents go into newName, renamed over target at the end
  bool fresh = false;                 // there was no file under the name: the new one may take only an empty place
  char target[kHostPathLimit] = {};   // the file the name stands for (through a link, the file it points to)
  char newName[kHostPathLimit + 32] = {};
};

// Begins a save under `name`: a new, empty file made, or the old file opened to be written in place. The
// old contents stay as they are until FinishSave.
int BeginSave(const char* name, HostSave& save);
// Writes the whole new contents and puts them on the disk, and (when replacing) in the old file's place.
int FinishSave(HostSave& save, const char* bytes, std::size_t count);
// Lets go of a save that did not finish: a new file not yet in place is removed.
void AbandonSave(HostSave& save);

struct HostLock {
  int handle = -1;
  void* mutex = nullptr;  // Windows: the named mutex of the file, held
};
// Waits for the lock on the file under `name` and takes it; false, holding nothing, where there is no
// ordinary file under the name, the file system keeps no locks, or another program keeps the lock for
// longer than any save takes (some seconds).
bool LockHostFile(const char* name, HostLock& lock);
void UnlockHostFile(HostLock& lock);

// The attributes of the name (ReadOnly: the running program may not write it, Directory, Archive), or
// the error number of the query.
int QueryAttributes(const char* name, uint16_t& attributes);
constexpr uint16_t kAttributeReadOnly = 0x01, kAttributeDirectory = 0x10, kAttributeArchive = 0x20;

}  // namespace zelmor
