// The real program on the names and directories of a Linux disk: a directory the user may not
// read is reported and the program goes on; a long name that has gone is not found again, never
// cut to the name of another file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

using disk::testing::readAll;
using disk::testing::TempDir;

constexpr const char* kSetpriv = "/usr/bin/setpriv";
const std::vector<std::string> kAsNobody = {"--reuid=nobody", "--regid=nogroup", "--clear-groups"};

// Why the program cannot run here as a user who is not root; empty when it can (already not
// root, or root with setpriv and a program that nobody may run).
std::string whyNoUnprivilegedRun() {
  if (::geteuid() != 0) return {};
  if (::access(kSetpriv, X_OK) != 0) return "setpriv is missing";
  std::string check = std::string(kSetpriv);
  for (const auto& arg : kAsNobody) check += " " + arg;
  check += " test -x " FILEPURGE_PROGRAM;
  // A fixed command on the build's own program.
  if (std::system(check.c_str()) != 0)  // NOLINT(cert-env33-c)
    return "the user nobody cannot run the built program";
  return {};
}

Pty startUnprivilegedToMainForm(const fs::path& cwd) {
  Pty app = ::geteuid() != 0 ? Pty::start(FILEPURGE_PROGRAM, {.cwd = cwd})
                             : Pty::start(kSetpriv, {.cwd = cwd, .args = [] {
                                                       auto args = kAsNobody;
                                                       args.push_back(FILEPURGE_PROGRAM);
                                                       return args;
                                                     }()});
  closeCautionBox(app);
  return app;
}

TEST(NamesAndListsOnTheRealProgram, ADirectoryTheUserMayNotReadIsReportedAndDir1StaysInPlace) {
  if (const std::string why = whyNoUnprivilegedRun(); !why.empty()) GTEST_SKIP() << why;
  TempDir tmp("fp-e2e-dirs-");
  ::chmod(tmp.path().c_str(), 0755);
  const auto locked = tmp.mkdir("locked");
  tmp.write("open/inside.txt", "x");
  fs::permissions(tmp.path() / "open", fs::perms(0755));
  fs::permissions(tmp.path() / "open/inside.txt", fs::perms(0644));
  // Root's own 0700 directory for the user nobody; for any other user, one it may not read
  // (readable again at the end, so that the temporary tree can be removed).
  ::chmod(locked.c_str(), ::geteuid() == 0 ? 0700 : 0000);
  struct Unlock {
    fs::path dir;
    ~Unlock() { ::chmod(dir.c_str(), 0700); }
  } unlock{locked};

  Pty app = startUnprivilegedToMainForm(tmp.path());
  ASSERT_TRUE(app.screen().contains("LOCKED") && app.screen().contains("OPEN")) << app.dump();
  // Dir1 (selwipe, Drive1, Dir1) on the working directory; LOCKED is the entry below it.
  app.key(Key::kTab);
  app.key(Key::kTab);
  app.key(Key::kDown);
  const Screen before = app.screen();
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("PATH NOT FOUND")) << app.dump();
  app.key(Key::kEnter);  // OK
  ASSERT_TRUE(app.waitFor([&](const Screen& s) {
    for (int row = 0; row < 25; ++row)
      if (s.rowText(row) != before.rowText(row)) return false;
    return true;
  })) << "the form as it was\n"
      << app.dump();

  app.key(Key::kDown);  // OPEN
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("INSIDE.TXT")) << app.dump();
  exitThroughTheClosingBox(app);
}

// WIPE, OK; the confirmation's OK; then the box's own report.
void wipeTyped(Pty& app) {
  app.alt('w');
  ASSERT_TRUE(app.waitForText("WARNING!")) << app.dump();
  app.pause(kReadingTime);
  app.key(Key::kEnter);
}

TEST(NamesAndListsOnTheRealProgram, ALongNameWipedIsNotFoundAgainAndItsCutIsLeftAlone) {
  TempDir tmp("fp-e2e-names-");
  const auto docx = tmp.write("report.docx", "the long one");
  const auto doc = tmp.write("report.doc", "the short one");
  Pty app = startToMainForm(tmp.path());
  ASSERT_TRUE(app.screen().contains("REPORT.DOC")) << app.dump();
  app.text("report.docx");
  ASSERT_TRUE(app.waitForText("report.docx")) << app.dump();

  wipeTyped(app);
  ASSERT_TRUE(app.waitForText("REPORT.DOCX HAS BEEN REMOVED")) << app.dump();
  EXPECT_FALSE(fs::exists(docx));
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("HAS BEEN REMOVED"); }))
      << app.dump();

  // The path box still holds the name: the second WIPE finds nothing.
  wipeTyped(app);
  ASSERT_TRUE(app.waitForText("FILE NOT FOUND OPERATION TERMINATED")) << app.dump();
  EXPECT_EQ(readAll(doc), "the short one");
  app.key(Key::kEnter);
  exitThroughTheClosingBox(app);
}

}  // namespace
}  // namespace fp::e2e
