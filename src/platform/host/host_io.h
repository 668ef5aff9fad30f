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
#include <optional>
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
// other files. So the file's birth time counts too, where the file system keeps one (every
// reading of one file system tells it alike, from a name or from a descriptor); the generation
// the file system gave the inode, which only an open descriptor tells, is asked for on its own
// (HostIo::generation) where a file is opened.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::optional<std::int64_t> bornNanoseconds;  // since the epoch; none where none is kept
  // The same file: nothing else is meant by it.
  bool operator==(const FileIdentity&) const = default;
};

struct EntryStat {
  EntryKind kind = EntryKind::other;
  FileIdentity identity;
  std::uint64_t links = 1;  // hard links, this name included
  // Something is mounted on the name (a file system, or a file bind-mounted over it): what the
  // name shows is not the directory's own entry.
  bool mountPoint = false;
  bool ownedByAnother = false;  // another user than the program's owns it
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

enum class Access { read, write, readWrite };

// What a read of a file's bytes past the page cache found on its device.
enum class ReadBack : std::uint8_t {
  spaces,     // every byte read is a space
  notSpaces,  // a byte read is not, or is gone: the device did not keep what was written
  // Nothing can be read past the cache: no device behind it (tmpfs and the like), a file
  // system that refuses direct reads of the file (ext4 journalling its data), or a descriptor
  // open only for writing.
  notReadable,
};

// What keeps every other program out of a file while it is destroyed: a write lease on the one
// descriptor the program has of it. The host grants one only while no other descriptor of the
// file is open anywhere, the program's own included; from then on another program's open of
// the file, or a cut of it, waits in the host until the lease goes, or until the host takes it
// back (its lease-break time, 45 s by default). Renaming and deleting the file's names break
// nothing.
enum class Lease : std::uint8_t {
  held,    // no other program is in the file (one may wait to get in)
  reader,  // another program was let in, or is to be let in, to read it only
  lost,    // taken back for a program that opens it for writing: that program may be in it
  none,    // no lease can be had (another owner's file, a file system without leases)
};

// Where a stretch of a file lies on its device: its `length` bytes from the file's `offset` on
// lie from the device's byte `physical` on.
struct PhysicalExtent {
  std::int64_t offset;
  std::int64_t length;
  std::uint64_t physical;
  bool operator==(const PhysicalExtent&) const = default;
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

  // ----- The one descriptor of a file that is to be destroyed, from the check to the delete.

  // The generation the file system gave the file open on the descriptor: what tells a file
  // from another that got its inode number later (a copy of a stick). None where the file
  // system keeps none.
  virtual Answer<std::optional<std::uint64_t>> generation(Fd file) = 0;
  // A second descriptor of the same open file: closing it keeps the file's lease.
  virtual Answer<Fd> duplicate(Fd file) = 0;
  // Takes the write lease on the descriptor: held, or none where none can be had; sharing when
  // another program (or another descriptor of the program's own) has the file open. A break
  // of it comes as a signal that ends nothing.
  virtual Answer<Lease> takeLease(Fd file) = 0;
  // The lease the descriptor has now. A program that asked to write and still waits leaves it
  // held: only one that the host let in is `lost`.
  virtual Answer<Lease> leaseNow(Fd file) = 0;
  // Gives the lease up: a program that waits for the file gets in now.
  virtual Refusal releaseLease(Fd file) = 0;
  // Where the directory open on the descriptor lies now, as an absolute host path: it follows a
  // move of the directory. notFound once it has been removed.
  virtual Answer<std::string> pathOf(Fd directory) = 0;
  // Where the first `size` bytes of the open file lie on its device, written out first so that
  // each has its place: its extents in ascending order, those that follow each other on the
  // device as in the file joined. Nothing where the file system keeps no such map, or cannot
  // say where some of the data lies (no device behind it, data kept inline or encoded).
  virtual Answer<std::optional<std::vector<PhysicalExtent>>> physicalMap(Fd file,
                                                                         std::int64_t size) = 0;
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
