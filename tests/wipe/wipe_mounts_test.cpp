// A real write-protected disk, met as root in a private mount namespace: the wipe says so, and
// once the disk is writable again OK carries the wipe through for real.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/private_mounts.h"
#include "support/run_with_mounts.h"
#include "support/temp_dir.h"
#include "wipe/wipe_request.h"
#include "wipe_form.h"

namespace fp::wipe {
namespace {

namespace fs = std::filesystem;
using disk::testing::readAll;
using testing::Answer;
using testing::WipeForm;

// Findings are gathered as text and returned from the lambda; an empty string means that nothing
// went wrong.
TEST(WipeOnAMount, AReadOnlyMountIsReportedAndOkAfterARemountCompletesTheWipe) {
  WipeForm w({{disk::DriveKind::removable, ""}});
  testing::runWithMounts([&]() -> std::string {
    const std::string root = w.drives().root('D').string();
    if (!testing::mountTmpfs(root, "size=1m")) return "skip: tmpfs cannot be mounted";
    // Written before the read-only remount, which would refuse it.
    const auto target = w.drives().write('D', "a.txt", "secret on the medium");
    const auto witness = w.drives().root('D') / "witness";
    // A second name of the same file keeps its content readable once the wipe has removed the
    // first; it lies on the mount because a hard link cannot cross file systems.
    fs::create_hard_link(target, witness);
    // Passing 0 leaves MS_RDONLY out of the remount, which makes the disk writable again.
    const auto remount = [&](unsigned long readOnly) {
      return ::mount(nullptr, root.c_str(), nullptr, MS_REMOUNT | readOnly, nullptr) == 0;
    };
    if (!remount(MS_RDONLY)) return "cannot remount read-only";
    w.drives().table().refresh();

    bool writableAgain = false;
    w.form().whenBoxShows([&](const forms::MessageBoxShown& box) {
      // The warning box comes first and does not match, so the disk stays read-only until the wipe
      // has been refused.
      if (box.text.starts_with("PERMISSION DENIED")) writableAgain = remount(0);
    });
    w.start();
    const std::string warning = w.warning("D:\\A.TXT");
    // One OK each for the warning, the refusal and the removal message.
    w.pressWipe("D:\\A.TXT", {Answer::kOk, Answer::kOk, Answer::kOk});

    std::ostringstream out;
    out << w.unexpectedBoxes({warning,
                              "PERMISSION DENIED CHECK DISK FOR WRITE PROTECTION\n\rTHEN PRESS OK",
                              "D:\\A.TXT HAS BEEN REMOVED"});
    if (!writableAgain) out << "the remount while the box was open failed\n";
    // The secret is 20 characters long, so a full overwrite leaves exactly 20 spaces.
    if (readAll(witness) != std::string(20, ' ')) out << "the content was not overwritten\n";
    if (fs::exists(target) || fs::exists(w.drives().root('D') / "SCRIVOLD.BFR")) {
      out << "a name is left on the medium\n";
    }
    return out.str();
  });
}

}  // namespace
}  // namespace fp::wipe
