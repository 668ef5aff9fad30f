#pragma once
// The file operations as the system uses them: files by number (1 to 255), opened for reading
// or for reading and writing (creating a missing file), positioned writes at 1-based
// positions, length, close, delete with wildcards and rename. Each applies the file-name rules
// and its checks in their fixed order, and every refusal of the host becomes the condition
// that the operation gives it; nothing is retried behind the caller's back, and a failed
// sync or close is a failure, never a success.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/named_file.h"
#include "platform/disk/dos_disk.h"

namespace fp {

// The range a positioned write must stay in. signed32: the system's own rule, the last byte
// written at most at position 2,147,483,647. signed64: files longer than that, overwritten
// whole with 64-bit host offsets.
enum class PositionRange { signed32, signed64 };

struct PositionedWrite {
  std::int64_t position;  // 1-based
  std::string_view bytes;
};

// A stretch of a file: `length` bytes from the 1-based `position` on.
struct FileRange {
  std::int64_t position;
  std::int64_t length;
  bool operator==(const FileRange&) const = default;
};

// A file known by what it is, not by its name: the directory it was found in (held open), its
// host name there, and its identity at that moment. The wipe keeps one for the file it renamed
// and for a leftover buffer file, so that it overwrites and deletes that file or nothing.
struct KnownFile {
  std::shared_ptr<disk::DosDirectory> directory;
  char drive = 'C';
  std::vector<disk::NamePart> directories;  // the walk to the directory, should it go stale
  std::string hostName;
  disk::FileIdentity identity;
  // The drive's medium when the file became known: a drive whose medium went and came back
  // holds the file again only when it is the same file system.
  disk::MediumId medium;
};

class FileServices {
 public:
  explicit FileServices(disk::DosDisk& disk) : disk_(disk) {}
  FileServices(const FileServices&) = delete;
  FileServices& operator=(const FileServices&) = delete;
  // Files still open are closed; what that answers can no longer be reported.
  ~FileServices();

  void openForReading(int number, std::string_view name);
  // Opens for reading, but refuses (70) a file that another program holds a lock of any kind on
  // or runs: a file that is to be destroyed.
  void openForReadingExclusively(int number, std::string_view name);
  // Creates a missing file (empty, no attributes) and opens it again; where reading and
  // writing is refused, tries writing only and then reading only.
  void openForReadingAndWriting(int number, std::string_view name);

  void write(int number, std::int64_t position, std::string_view bytes,
             PositionRange range = PositionRange::signed32);
  // The same as one write() after another, handed to the host as one batch: the writes
  // before a failing one have been carried out when its condition is raised.
  void writeAll(int number, std::span<const PositionedWrite> writes,
                PositionRange range = PositionRange::signed32);

  std::int64_t length(int number);
  // Where the first `size` bytes of the file open under `number` hold data on its disk,
  // written or only allocated, in ascending order: what lies between is a hole, with nothing
  // to overwrite. The whole where the disk cannot tell (file_data_ranges.cpp).
  std::vector<FileRange> dataRanges(int number, std::int64_t size);
  // Makes written data durable, then closes; the number is free afterwards whatever happened.
  // A number that is not open: nothing.
  void close(int number);
  bool isOpen(int number) const;

  // Deletes every file that the name (which may hold wildcards) matches.
  void deleteFiles(std::string_view name);
  void rename(std::string_view from, std::string_view to);

  // The regular file that a name for opening leads to, found as opening would find it;
  // nothing when it leads to none or cannot be read. Raises nothing (named_file.cpp).
  std::optional<NamedFile> namedFile(std::string_view name);

  // The same rename, answering the renamed file as it lies under its new name.
  KnownFile renameKnown(std::string_view from, std::string_view to);
  // The file open under `number`, as it is known now.
  KnownFile known(int number) const;
  // Opens the known file for reading and writing under its name, never creating one: 53 when
  // the name has gone, 75 when it leads to another file. A directory descriptor that went
  // stale (the medium went and came back) is replaced by walking the same DOS path again.
  void openKnown(int number, KnownFile& file);
  // Deletes the known file's name, and only while it still names that file: 53 when the name
  // has gone, 75 when it leads to another file.
  void deleteKnown(KnownFile& file);
  // Makes the last rename or deletion in the known file's directory durable, through the
  // descriptor it was made through.
  void syncDirectory(KnownFile& file);

 private:
  enum class Mode { reading, readingExclusively, readingAndWriting };
  struct OpenFile {
    disk::Fd fd = disk::kNoFd;
    Mode mode = Mode::reading;
    disk::FileIdentity identity;
    bool written = false;
    KnownFile name;  // where it was opened
  };

  void open(int number, std::string_view name, Mode mode);
  // Opens the host name in the directory as `number` (creating it for reading and writing).
  void openIn(int number, KnownFile where, Mode mode, const disk::DosName* creatable);
  // The one test of whether a file found is the file known.
  static bool sameFile(const KnownFile& known, const disk::FileIdentity& found);
  // Runs a host operation on the known file's directory; where the descriptor went stale, walks
  // the same DOS path again and runs it once more there.
  template <class Operation>
  auto inDirectory(KnownFile& file, Operation operation);
  OpenFile& openFile(int number);  // 52 when not open
  bool heldOpen(const disk::FileIdentity& identity) const;
  // Closes after a failed write, so that the number is free before the condition is raised.
  void abandon(int number);
  // Whether a write stays between position 1 and the end of the range.
  static bool inRange(std::int64_t position, std::size_t length, PositionRange range);

  disk::DosDisk& disk_;
  std::array<std::optional<OpenFile>, 256> files_;
  // The host's view of a batch of writes, kept from one batch to the next.
  std::vector<disk::WriteRequest> requests_;
  std::vector<disk::WriteResult> results_;
};

}  // namespace fp
