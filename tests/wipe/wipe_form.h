#pragma once
// The real Form1 over temporary-directory drives (C:, and D: when asked for), with the real list
// and file services behind a fault-injecting host door, for tests of the WIPE button:
//
//   WipeForm w;
//   w.drives().write('C', "a.txt", "secret");
//   w.start();
//   const std::string warning = w.warning("C:\\A.TXT");      // before the file goes
//   w.pressWipe("C:\\A.TXT", {Answer::kOk, Answer::kOk});   // the warning, then the report
//   EXPECT_EQ(w.shown(), (std::vector<std::string>{warning, "C:\\A.TXT HAS..."}));

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/disk_list_source.h"
#include "app/form1_fixture.h"
#include "files/file_services.h"
#include "files/known_files.h"
#include "platform/host/background_closer.h"
#include "support/temp_drives.h"
#include "test_content.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_request.h"

namespace fp::testing {

class WipeForm {
 public:
  // workingDirectory: C:'s current directory under its root (the root when empty); names: the
  // charset the host's names are read in.
  explicit WipeForm(const std::vector<disk::testing::TempDrives::Extra>& extras = {},
                    const std::string& workingDirectory = "", cp850::NameCharset names = {})
      : drives_(extras, workingDirectory, names) {}

  // Shows Form1 (the caution box answered OK).
  void start() { form_.start(); }

  // Puts the path into selwipe as it stands and presses WIPE, answering the boxes in order.
  void pressWipe(std::string_view path, const std::vector<Answer>& answers) {
    form_.ui().selwipe.setText(path);
    for (Answer a : answers) form_.user().answer(a);
    const std::size_t before = form_.user().boxes().size();
    form_.user().alt('W');
    pressedAt_ = before;
  }

  // The texts of the boxes that the last press of WIPE showed, in order.
  std::vector<std::string> shown() {
    std::vector<std::string> texts;
    const auto& boxes = form_.user().boxes();
    for (std::size_t i = pressedAt_; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
    return texts;
  }
  // "" when shown() is `expected`, else a line that lists what was shown: for the tests that
  // gather their findings as text in a private mount namespace.
  std::string unexpectedBoxes(const std::vector<std::string>& expected) {
    const std::vector<std::string> texts = shown();
    if (texts == expected) return "";
    std::string out = "boxes:";
    for (const auto& text : texts) out += " [" + text + "]";
    return out + "\n";
  }
  const forms::MessageBoxShown& box(std::size_t i) {
    return form_.user().boxes().at(pressedAt_ + i);
  }

  // The warning that WIPE shows for the path while the disk is as it is now, notes and all, for
  // tests about what follows it.
  std::string warning(std::string_view path) {
    return wipe::warningText(path, wipe::warningNotes(KnownFiles(files_).pin(wipe::trimSpaces(path),
                                                                             wipe::kBufferFileName),
                                                      files_.nameCharset()));
  }

  // The items of File1 as it shows them now.
  std::vector<std::string> listed() const {
    std::vector<std::string> items;
    for (int i = 0; i < form_.ui().File1.listCount(); ++i)
      items.push_back(form_.ui().File1.item(i));
    return items;
  }

  disk::testing::TempDrives& drives() { return drives_; }
  disk::FaultyHostIo& faults() { return drives_.faults(); }
  FileServices& files() { return files_; }
  disk::BackgroundCloser& closer() { return closer_; }
  Form1Fixture& form() { return form_; }
  const app::Form1& ui() const { return form_.ui(); }

 private:
  disk::testing::TempDrives drives_;
  // The descriptor kept across the delete is closed as the program closes it: on a thread of
  // its own, through the real door (the fault-injecting one belongs to the test's thread).
  disk::BackgroundCloser closer_{drives_.realIo()};
  app::DiskListSource lists_{drives_.disk()};
  FileServices files_{drives_.disk(), &closer_};
  Form1Fixture form_{lists_, files_};
  std::size_t pressedAt_ = 0;
};

// The file most wipe tests destroy: C:\D\A.TXT with 5000 bytes of content and, where asked for,
// a witness, a second name of it beside C:\D that reads it back after the wipe took its name.
struct WitnessedTarget {
  explicit WitnessedTarget(bool witnessed = true) {
    target = w.drives().write('C', "d/a.txt", secret(5000));
    if (witnessed) std::filesystem::create_hard_link(target, witness());
  }
  std::filesystem::path dir() { return w.drives().root('C') / "d"; }
  std::filesystem::path witness() { return w.drives().root('C') / "witness"; }
  std::filesystem::path buffer() { return dir() / "SCRIVOLD.BFR"; }
  // Every byte of the content spaces, and no name of the file left in C:\D.
  bool wiped() {
    return disk::testing::readAll(witness()) == std::string(5000, ' ') && !isThere(target);
  }

  WipeForm w;
  std::filesystem::path target;
};

// Every file under a directory, by its path relative to it, with a hash of its content.
inline std::map<std::string, std::size_t> contentHashes(const std::filesystem::path& dir) {
  std::map<std::string, std::size_t> hashes;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    hashes[std::filesystem::relative(entry.path(), dir).string()] =
        std::hash<std::string>{}(disk::testing::readAll(entry.path()));
  }
  return hashes;
}

}  // namespace fp::testing
