#pragma once
// The one narrow door through which the program reaches host files. Everything works relative
// to directory descriptors, so a name is always looked up in the directory it was found in and
// never walked again through a path that may have changed. Each operation answers with a
// refusal (never an errno, never a condition number); tests put a fault wrapper in its place
// to make any call fail.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/host/refusal.h"

namespace fp::disk {

// A host file descriptor; kNoFd where there is none.
using Fd = int;
inline constexpr Fd kNoFd = -1;

template <class T>
struct [[nodiscard]] Answer {
  Refusal refusal = Refusal::none;
  T value{};
  bool ok() const { return refusal == Refusal::none; }
};

template <class T>
Answer<T> refused(Refusal refusal) {
  return Answer<T>{refusal, T{}};
}

enum class EntryKind : std::uint8_t {
  file,       // a regular file
  directory,  // a real directory, not a link to one
  other,      // symbolic link, FIFO, socket, device node: never a file of the system
};

// A directory's names as one block of bytes, each name followed by a NUL, so that a listing of
// many entries costs little more than its names.
struct HostListing {
  struct Entry {
    std::uint32_t offset;
    std::uint16_t length;
    EntryKind kind;
  };
  std::string names;
  std::vector<Entry> entries;
  // Told from time to time, while a long directory is read and its names are given, how many
  // entries have been read so far: what a progress box shows.
  std::function<void(std::size_t entries)> progress;

  std::string_view name(const Entry& entry) const {
    return {names.data() + entry.offset, entry.length};
  }
};

// What identifies a directory or file on the host: the drive table compares a drive root's
// identity with the one it recorded, so that a mount point whose medium has gone is not mistaken
// for the medium, and the wipe compares the file it finds with the one it was told of.
//
// A device and an inode number alone do not tell two files apart: a file system reuses the
// number of a deleted file, and a copy of a stick, put in its place, has the same numbers for
// other files. So the file's birth time and its generation (a number the file system gives each
// new inode) count too, wherever both readings know them: a look at a name tells the birth time
// where the file system keeps one, and only an open descriptor tells the generation.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t bornNanoseconds = 0;  // since the epoch; 0 where the file system keeps none
  std::uint64_t generation = 0;      // 0 where it could not be read
  // The same file, as far as both readings can tell.
  bool operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode &&
           (bornNanoseconds == 0 || other.bornNanoseconds == 0 ||
            bornNanoseconds == other.bornNanoseconds) &&
           (generation == 0 || other.generation == 0 || generation == other.generation);
  }
};

struct EntryStat {
  EntryKind kind = EntryKind::other;
  FileIdentity identity;
  std::uint64_t links = 1;  // hard links, this name included
  // Something is mounted on the name (a file system, or a file bind-mounted over it): what the
  // name shows is not the directory's own entry.
  bool mountPoint = false;
};

// What the host knows of a regular file that the DOS view cannot show: how many names it has,
// what kind of file system holds it and whether that file system keeps its content elsewhere
// too (file_system_kinds.h says what that means for its old content). The last three are read
// only where the file system has them; one that cannot be read counts as the answer that makes
// the warning the more careful.
struct FileFacts {
  FileIdentity identity;
  std::uint64_t links = 1;       // hard links, this name included
  std::uint32_t fileSystem = 0;  // the file system's magic number (statfs f_type)
  bool noCopyOnWrite = false;    // the No_COW attribute
  // Its data is written to the journal before it is written in place: ext3/ext4 mounted with
  // data=journal (or journalling data by its superblock's default), or the file's journal-data
  // attribute.
  bool journalsData = false;
  // Another file shares some of its blocks (a reflink copy, a snapshot): an overwrite gives
  // the file new blocks and leaves the shared ones to the other.
  bool sharesExtents = false;
  // Some of its data lies inline in the file system's metadata, which ext4 journals and btrfs
  // copies on write, whatever the file's own attributes.
  bool inlineData = false;
};

// A stretch of a file in host offsets (0-based): the bytes from `offset` on, `length` of them.
struct DataRange {
  std::int64_t offset;
  std::int64_t length;
  bool operator==(const DataRange&) const = default;
};

// readExclusive: reading, but refused as sharing when another program holds a lock of any kind
// on the file, runs it or has it open for writing; what a file about to be destroyed is checked
// for before anything happens to it.
enum class Access { read, write, readWrite, readExclusive };

// What a read of a file's bytes past the page cache found on its device.
enum class ReadBack : std::uint8_t {
  spaces,     // every byte read is a space
  notSpaces,  // a byte read is not, or is gone: the device did not keep what was written
  // Nothing can be read past the cache: no device behind it (tmpfs and the like), a file
  // system that refuses direct reads of the file (ext4 journalling its data), or a descriptor
  // open only for writing.
  notReadable,
};

struct WriteRequest {
  std::int64_t offset;  // 0-based host offset
  std::size_t length;
  const void* data;
};

struct WriteResult {
  Refusal refusal = Refusal::none;
  std::size_t written = 0;
};

class HostIo {
 public:
  virtual ~HostIo() = default;

  // Opens a directory without following a symbolic link in its last component. With
  // parent == kNoFd, name is an absolute host path (a drive's root), which may be a mount point.
  virtual Answer<Fd> openDirectory(Fd parent, const char* name) = 0;

  virtual Answer<FileIdentity> identify(Fd fd) = 0;

  // Every entry but "." and ".."; entry kinds from the directory itself where the file system
  // gives them, so that a listing needs no stat per entry.
  virtual Refusal readDirectory(Fd directory, HostListing& out) = 0;

  // The kind and identity of one entry (not following a symbolic link); notFound when it is
  // gone.
  virtual Answer<EntryStat> lookup(Fd directory, const char* name) = 0;

  // The facts of a regular file, not following a symbolic link (anything else is refused as
  // access); nothing is opened that could block or change the file.
  virtual Answer<FileFacts> fileFacts(Fd directory, const char* name) = 0;

  // Whether the program may write the file: the read-only attribute.
  virtual Answer<bool> writable(Fd directory, const char* name) = 0;

  // Opens an existing regular file. Anything else (link, FIFO, socket, device, directory) is
  // refused as access before it is opened, and an open never blocks. A lock or lease that
  // another program holds against this access is a sharing refusal.
  virtual Answer<Fd> openFile(Fd directory, const char* name, Access access) = 0;

  // Creates an empty regular file (no attributes) and closes it; exists when the name is taken.
  virtual Refusal createFile(Fd directory, const char* name) = 0;

  // A descriptor that only holds on to a regular file, whatever names it gets later: it reads
  // and writes nothing, needs no right to the file and wakes no other program that watches it.
  // identify() and linkCount() answer for it. Anything but a regular file is refused as access.
  virtual Answer<Fd> holdFile(Fd directory, const char* name) = 0;

  virtual Answer<std::int64_t> length(Fd file) = 0;
  // How many names the file open on the descriptor has now (0 once its last one has gone).
  virtual Answer<std::uint64_t> linkCount(Fd file) = 0;

  // Where the first `size` bytes of an open file lie on its disk: the stretches that the file
  // system holds blocks for, written or only allocated (unwritten, preallocated), in ascending
  // order, apart from each other and within [0, size). What lies between them is a hole, which
  // holds nothing. A file system that cannot tell answers the whole [0, size).
  virtual Answer<std::vector<DataRange>> dataRanges(Fd file, std::int64_t size) = 0;

  // Writes the requests in order, straight to the host, each result in `results` (as long as
  // `requests`), stopping after the first refusal or short write: nothing is written behind
  // it. Answers how many requests were carried out (the failed or short one included).
  virtual std::size_t writeBatch(Fd file, std::span<const WriteRequest> requests,
                                 std::span<WriteResult> results) = 0;

  // Makes written data durable.
  virtual Refusal sync(Fd file) = 0;
  // Reads back, past the page cache, what the device holds of the first `size` bytes of the
  // open file after a sync, on the descriptor itself: another open of the file, the program's
  // own too, would break the lease that keeps other programs out of it. The whole of them up to
  // 1 MiB, otherwise the first and last block of every extent and at least 64 blocks spread
  // over the rest; holes hold nothing and are not read.
  virtual Answer<ReadBack> readBack(Fd file, std::int64_t size) = 0;
  // Makes the directory's entries durable: a rename or a deletion in it survives a power cut.
  virtual Refusal syncDirectory(Fd directory) = 0;

  virtual Refusal close(Fd fd) = 0;

  // Renames without ever replacing: exists when the new name is taken.
  virtual Refusal rename(Fd fromDirectory, const char* from, Fd toDirectory, const char* to) = 0;

  // Deletes a regular file; a read-only file is refused as access.
  virtual Refusal removeFile(Fd directory, const char* name) = 0;
};

// Closes a directory descriptor when it goes out of scope. Closing a directory that was only
// read cannot lose anything, so its answer is not needed.
class DirectoryFd {
 public:
  DirectoryFd() = default;
  DirectoryFd(HostIo& io, Fd fd) : io_(&io), fd_(fd) {}
  DirectoryFd(DirectoryFd&& other) noexcept : io_(other.io_), fd_(other.fd_) { other.fd_ = kNoFd; }
  DirectoryFd& operator=(DirectoryFd&& other) noexcept {
    if (this != &other) {
      reset();
      io_ = other.io_;
      fd_ = other.fd_;
      other.fd_ = kNoFd;
    }
    return *this;
  }
  DirectoryFd(const DirectoryFd&) = delete;
  DirectoryFd& operator=(const DirectoryFd&) = delete;
  ~DirectoryFd() { reset(); }

  Fd get() const { return fd_; }

 private:
  void reset() {
    // A directory is only read and synced through its descriptor, each checked where it is
    // done: closing it loses nothing whatever the host answers.
    if (fd_ != kNoFd) (void)io_->close(fd_);
    fd_ = kNoFd;
  }
  HostIo* io_ = nullptr;
  Fd fd_ = kNoFd;
};

}  // namespace fp::disk
