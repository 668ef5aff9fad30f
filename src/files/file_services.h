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

#include "platform/codepage/name_charset.h"
#include "platform/dos/dos_disk.h"
#include "platform/host/background_closer.h"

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

class FileServices {
 public:
  // `closer`: where closeLater() hands descriptors; without one they are closed at once.
  explicit FileServices(disk::DosDisk& disk, disk::BackgroundCloser* closer = nullptr)
      : disk_(disk), closer_(closer) {}
  FileServices(const FileServices&) = delete;
  FileServices& operator=(const FileServices&) = delete;
  // Files still open are closed; what that answers can no longer be reported.
  ~FileServices();

  void openForReading(int number, std::string_view name);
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

  // How the host's names read as code page 850 text (the locale's charset): what shows a host
  // path to the user reads it so.
  const cp850::NameCharset& nameCharset() const { return disk_.drives().names(); }

 private:
  // The known-file protocol (files/known_files.h) opens files by what they are, not by a name,
  // under these numbers: the one door by which the wipe reaches a file it holds.
  friend class KnownFiles;

  enum class Mode { reading, readingAndWriting };
  disk::DosDisk& disk() { return disk_; }
  // Whether any number holds the file open.
  bool heldOpen(const disk::FileIdentity& identity) const;
  // Makes what was written under the number durable now; the number stays open.
  void sync(int number);
  // Frees the number at once and closes its descriptor away from the caller, unsynced: for a
  // file whose data is durable and whose names have gone (see disk::BackgroundCloser).
  void closeLater(int number);
  // Closes after a failure, unsynced and without a word, so that the number is free before
  // the condition is raised.
  void abandon(int number);
  // Opens `number` for reading and writing on a descriptor the protocol opened (its own second
  // descriptor of a file it holds): the number's close closes it.
  void adopt(int number, disk::Fd fd, const disk::FileIdentity& identity);
  // Closes a descriptor of a file whose data is durable and whose names have gone away from the
  // caller, as closeLater() does a number's.
  void closeAway(disk::Fd fd);

  struct OpenFile {
    disk::Fd fd = disk::kNoFd;
    Mode mode = Mode::reading;
    disk::FileIdentity identity;
    bool written = false;
  };

  void open(int number, std::string_view name, Mode mode);
  // Opens the name in the directory as `number`; for reading and writing a missing file is
  // created under it.
  void openIn(int number, disk::DosDirectory& directory, const disk::DosName& name, Mode mode);
  OpenFile& openFile(int number);  // 52 when not open
  // Whether a write stays between position 1 and the end of the range.
  static bool inRange(std::int64_t position, std::size_t length, PositionRange range);

  disk::DosDisk& disk_;
  disk::BackgroundCloser* closer_;
  std::array<std::optional<OpenFile>, 256> files_;
  // The host's view of a batch of writes, kept from one batch to the next.
  std::vector<disk::WriteRequest> requests_;
  std::vector<disk::WriteResult> results_;
};

}  // namespace fp
