#pragma once
// Holds the real program still inside the sync of one file, as a slow disk would, until the
// test says go: for a test that must act while a wipe is under way, however fast the machine.
// The program runs with a small library preloaded (sync_holder_preload.cpp) whose first fsync
// or fdatasync of that file (named by its device and inode, which the wipe's rename keeps)
// tells the test it has been reached and waits for its word.
//
//   SyncHolder held(target);                                 // the file exists by now
//   Pty app = startToMainForm(dir, held.addTo({}));          // before the Pty, gone after it
//   ...                                                      // the wipe starts
//   ASSERT_TRUE(held.waitReached()) << app.dump();           // the program is in the sync
//   ...                                                      // what it shows meanwhile
//   held.release();                                          // and it goes on
//
// A holder that goes (or a test that ends) releases the sync too.

#include <chrono>
#include <filesystem>

#include "e2e/harness/pty.h"
#include "support/temp_dir.h"

namespace fp::e2e {

class SyncHolder {
 public:
  explicit SyncHolder(const std::filesystem::path& file);
  SyncHolder(const SyncHolder&) = delete;
  SyncHolder& operator=(const SyncHolder&) = delete;
  ~SyncHolder();

  // `options` with the library preloaded and told which file to hold.
  Options addTo(Options options) const;

  // Until the program has reached the sync and waits in it; false at the deadline.
  bool waitReached(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  void release();

 private:
  disk::testing::TempDir fifos_{"fp-sync-holder-"};
  std::string file_;  // "<device>:<inode>"
  int reached_ = -1;
  int go_ = -1;
};

}  // namespace fp::e2e
