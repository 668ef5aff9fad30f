#pragma once
// Loads the real Form1 on the headless back end and plays the user: keys, clicks, and the
// answers to message boxes, recording every box's title, text and buttons.
//
//   Form1Fixture f;                          // over an in-memory disk with drive C: (C:\)
//   f.disk().addFile("C:\\LETTER.TXT");      // set the disk up before start()
//   f.start();                               // load handler; the caution box answered OK
//   f.user().answer(Answer::kOk);            // for the next box
//   f.clickOn(f.ui().File1, 1);              // a click on the first row inside File1's border
//   f.user().alt('W');                       // Alt+W
//   EXPECT_EQ(f.user().boxes().back().title, "WARNING!");
//   EXPECT_EQ(f.ui().selwipe.text(), "C:\\LETTER.TXT");
//
// Or over a disk of your own (a ListSource over temporary directories), with the file
// services of that disk for the wipe (without them the wipe finds no drive):
//   Form1Fixture f(myDisk);
//   Form1Fixture f(myDisk, myFiles);
//   f.whenBoxShows([&](const forms::MessageBoxShown& box) { ... });   // acts while it is open
//
// The handlers are those of the real event table; a test may pass another table to start().
// Every play call (press, type, click, alt, ...) runs until the input is used up. A box that
// opens without a scripted answer fails the test. After EXIT (or a condition that reached no
// failure handler) user().exitStatus() holds the status, and ui() must not be used any more.

#include <functional>
#include <memory>
#include <vector>

#include "app/event_bindings.h"
#include "app/filepurge.h"
#include "files/file_services.h"
#include "platform/dos/dos_disk.h"
#include "platform/drives/drive_table.h"
#include "platform/forms/fake_list_services.h"
#include "platform/forms/scripted_user.h"
#include "platform/forms/toolkit.h"
#include "platform/host/posix_host_io.h"
#include "support/fixed_drive_source.h"
#include "support/headless_backend.h"

namespace fp::testing {

// File services over a disk without drives, for a form over an in-memory disk: every file
// operation finds no drive.
struct DrivelessFiles {
  disk::PosixHostIo io;
  disk::FixedDriveSource source{{}, "/"};
  disk::DriveTable drives{source, io};
  disk::DosDisk dos{drives, io};
  FileServices files{dos};
};

class Form1Fixture {
 public:
  Form1Fixture()
      : ownDisk_(std::make_unique<FakeListServices>()),
        disk_(*ownDisk_),
        ownFiles_(std::make_unique<DrivelessFiles>()),
        files_(ownFiles_->files) {
    ownDisk_->addDrive("C:", "C:\\");
  }
  explicit Form1Fixture(forms::ListSource& disk)
      : disk_(disk), ownFiles_(std::make_unique<DrivelessFiles>()), files_(ownFiles_->files) {}
  Form1Fixture(forms::ListSource& disk, FileServices& files) : disk_(disk), files_(files) {}

  // Shows Form1: the load handler runs, the caution box gets `caution`, the form appears.
  void start(Answer caution = Answer::kOk,
             std::span<const app::EventBinding> bindings = app::form1Bindings()) {
    filepurge_ = std::make_unique<app::Filepurge>(toolkit_, files_, bindings);
    user_.answer(caution);
    // Plays run the application's loop, which ends the program when no form is loaded.
    user_.setLoop([this] { filepurge_->run(); });
    user_.run([&] { filepurge_->start(); });
  }

  ScriptedUser& user() { return user_; }
  forms::Toolkit& toolkit() { return toolkit_; }
  terminal::HeadlessBackend& backend() { return backend_; }
  const app::Form1& ui() const { return filepurge_->ui(); }
  // The in-memory disk (only when the fixture made it).
  FakeListServices& disk() { return *ownDisk_; }

  // A click on a control: on a row counted from its top (its middle row when not given) and
  // a column counted from its left.
  void clickOn(const forms::Control& control, int row = -1, int col = 1) {
    const auto r = control.screenRect();
    user_.click(r.top + (row < 0 ? r.height / 2 : row), r.left + col);
  }
  // Called once for each message box, when it first stands on the screen and before it gets its
  // answer: the test may change the world while the user reads the box.
  void whenBoxShows(std::function<void(const forms::MessageBoxShown&)> act) {
    backend_.user = &user_;
    backend_.act = std::move(act);
  }

  // Keeps every screen the back end is given from now on, for a test of what the user saw
  // between two waits (the progress of a wipe).
  void recordScreens() { backend_.recording = true; }
  const std::vector<screen::ScreenBuffer>& screensPresented() const { return backend_.presented; }

  void doubleClickOn(const forms::Control& control, int row, int col = 1) {
    const auto r = control.screenRect();
    user_.doubleClick(r.top + row, r.left + col);
  }

 private:
  // The headless back end, which sees each box when it is first presented.
  struct BoxWatchingBackend : terminal::HeadlessBackend {
    void present(const screen::ScreenBuffer& screen) override {
      terminal::HeadlessBackend::present(screen);
      if (recording) presented.push_back(screen);
      if (!act || user == nullptr || user->boxes().size() <= acted) return;
      acted = user->boxes().size();
      act(user->boxes().back());
    }
    std::function<void(const forms::MessageBoxShown&)> act;
    const ScriptedUser* user = nullptr;
    std::size_t acted = 0;
    bool recording = false;
    std::vector<screen::ScreenBuffer> presented;
  };

  std::unique_ptr<FakeListServices> ownDisk_;
  forms::ListSource& disk_;
  std::unique_ptr<DrivelessFiles> ownFiles_;
  FileServices& files_;
  BoxWatchingBackend backend_;
  forms::Toolkit toolkit_{backend_, disk_};
  ScriptedUser user_{backend_, toolkit_};
  std::unique_ptr<app::Filepurge> filepurge_;
};

}  // namespace fp::testing
