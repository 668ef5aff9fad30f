#pragma once
// The steps of one wipe on the disk, from the existence check to the durable deletion of the
// buffer file: what the wipe procedure runs, and resumes after a failure, around its messages.
// It checks that the file exists and is in no other program's hands, overwrites and deletes a
// file left under the name SCRIVOLD.BFR in the file's directory, renames the file to it, syncs
// the directory, overwrites every byte with a space, makes that durable, deletes the buffer file
// and syncs the directory again. After the rename it knows the file by its identity, so that it
// overwrites and deletes that file and no other, whatever name another program moves to where.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "files/file_services.h"
#include "wipe/overwrite.h"

namespace fp::wipe {

// The file numbers the steps open: the existence check's, the clearing of the buffer name's and
// the overwrite's. A condition may stop the steps with the last two open.
inline constexpr int kCheckFile = 2;
inline constexpr int kClearingFile = 1;
inline constexpr int kOverwriteFile = 3;
inline constexpr int kLeftOpenByAFailure[] = {kClearingFile, kOverwriteFile};

// The steps, in the order in which they run.
enum class Step {
  checkExistence,
  clearBufferName,
  renameToBuffer,
  syncRename,
  overwrite,
  removeBuffer,
  syncRemoval,
};

// What the caller is told of the overwrite of the target, so that it can show how far it has
// come: when its writes begin, after each batch of them, and when all are made (the size
// overwritten), before they are made durable.
struct OverwriteWatch {
  std::function<void()> begins;
  OverwriteProgress progress;
  std::function<void(std::int64_t size)> written;
};

class WipeRun {
 public:
  // `target`: the trimmed path; the buffer path is formed from it.
  WipeRun(FileServices& files, std::string target, const SpaceBytes& spaces,
          OverwriteWatch watch = {});

  // Runs the steps from `from` to the end; a condition stops them at the step that raised it.
  void runFrom(Step from);

  // Where a retry goes on. Once the target's content lies under the buffer name, at the
  // overwrite, from position 1 of the buffer file opened afresh; a failed sync after the
  // deletion only syncs again, as the file and its name have gone. Before the rename the buffer
  // file does not hold the target, so overwriting and deleting it would destroy nothing and
  // still report the target removed: the retry goes on at the step that failed instead.
  Step retryPoint() const;

  // Whether the target has been renamed, so that its content lies under the buffer name.
  bool renamed() const { return buffer_.has_value(); }
  const std::string& bufferPath() const { return bufferPath_; }
  // The buffer's path while the target's content lies under the buffer name: from the rename
  // until the buffer file has been deleted.
  std::optional<std::string> contentLiesUnder() const {
    if (!renamed() || reached_ >= Step::syncRemoval) return std::nullopt;
    return bufferPath_;
  }

 private:
  void run(Step step);

  FileServices& files_;
  const SpaceBytes& spaces_;
  const OverwriteWatch watch_;
  const std::string target_;
  const std::string bufferPath_;
  std::optional<KnownFile> buffer_;  // the target, known since the rename
  Step reached_ = Step::checkExistence;
};

}  // namespace fp::wipe
