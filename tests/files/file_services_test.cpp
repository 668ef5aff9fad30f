#include "files/file_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "conditions/condition_of.h"
#include "support/immutable_file.h"
#include "support/other_process.h"
#include "support/temp_drives.h"

namespace fp {
namespace {

using disk::DriveKind;
using disk::HostOperation;
using disk::Refusal;
using disk::testing::readAll;
using disk::testing::TempDrives;
using testing::conditionOf;

// A file the program may not write: as root, whom permission bits do not stop, it is marked
// immutable; otherwise its write permissions are taken away.
class ReadOnly {
 public:
  // Root ignores mode 0444, so only the immutable flag can make a write fail there.
  explicit ReadOnly(const std::filesystem::path& file) {
    if (::geteuid() == 0) {
      immutable_ = std::make_unique<testing::ImmutableFile>(file);
      ok_ = immutable_->ok();
    } else {
      ok_ = ::chmod(file.c_str(), 0444) == 0;
    }
  }
  // False when the file system or the permissions do not allow the marking; the test must then be
  // skipped, as the file would still be writable.
  bool ok() const { return ok_; }

 private:
  // Empty unless running as root; it keeps the immutable marking's object alive as long as this
  // one.
  std::unique_ptr<testing::ImmutableFile> immutable_;
  bool ok_ = false;
};

class FileServicesTest : public ::testing::Test {
 protected:
  FileServicesTest() : drives_({{DriveKind::fixed, "DATA"}}), files_(drives_.disk()) {}

  // Gives 0 when the file opened, and the number then stays in use until the test closes it.
  ConditionNumber openReading(int number, const std::string& name) {
    return conditionOf([&] { files_.openForReading(number, name); });
  }
  ConditionNumber openReadWrite(int number, const std::string& name) {
    return conditionOf([&] { files_.openForReadingAndWriting(number, name); });
  }
  // Positions count from 1, so position 1 is the file's first byte. The range sets how far a write
  // may reach, up to 2147483647 by default.
  ConditionNumber write(int number, std::int64_t position, std::string_view bytes,
                        PositionRange range = PositionRange::signed32) {
    return conditionOf([&] { files_.write(number, position, bytes, range); });
  }

  // Declared before files_, which is built on its disk and must be destroyed first.
  TempDrives drives_;
  FileServices files_;
};

TEST_F(FileServicesTest, OpensReadsWritesAndClosesByNumber) {
  const auto file = drives_.write('C', "docs/letter.txt", "hello world");
  ASSERT_EQ(openReading(2, "C:\\DOCS\\LETTER.TXT"), 0);
  EXPECT_EQ(files_.length(2), 11);
  EXPECT_EQ(write(2, 1, "x"), 54) << "a file open for reading takes no positioned write";
  files_.close(2);
  EXPECT_FALSE(files_.isOpen(2));

  ASSERT_EQ(openReadWrite(3, "c:/docs/letter.txt"), 0);
  EXPECT_EQ(write(3, 1, "J"), 0);
  // In "Jello world" position 7 is the w and position 11 the d, which gives "Jello WorlD".
  const PositionedWrite plan[] = {{7, "W"}, {11, "D"}};
  EXPECT_EQ(conditionOf([&] { files_.writeAll(3, plan); }), 0);
  EXPECT_EQ(conditionOf([&] { files_.close(3); }), 0);
  EXPECT_EQ(readAll(file), "Jello WorlD");
  // One sync for the two files closed so far: closing number 2, open only for reading, added none.
  EXPECT_EQ(drives_.faults().calls(HostOperation::sync), 1) << "written data is made durable";
  EXPECT_EQ(conditionOf([&] { files_.close(3); }), 0) << "a number not open: nothing";
}

TEST_F(FileServicesTest, OpeningFailsWithTheConditionsOfItsChecks) {
  drives_.write('C', "a.txt", "a");
  // Number 1 stays open through the whole table, so that the row using it again gets 55.
  ASSERT_EQ(openReading(1, "C:\\A.TXT"), 0);
  // The rows also fix the order of the checks. 256 with a wildcard gives 52, so the range of the
  // number comes before the name; 0 with a wildcard gives 64, so the name comes before the refusal
  // of 0. A missing file is 53 for reading but is created for reading and writing.
  const struct {
    int number;
    const char* name;
    ConditionNumber reading;
    ConditionNumber readWrite;
  } cases[] = {
      {256, "C:\\A.TXT", 52, 52}, {-1, "C:\\A.TXT", 52, 52},     {4, "", 52, 52},
      {0, "C:\\A.TXT", 52, 52},   {0, "C:\\*.TXT", 64, 64},      {4, "Q:\\A.TXT", 68, 68},
      {1, "C:\\A.TXT", 55, 55},   {4, "C:\\MISSING.TXT", 53, 0}, {4, "C:\\NODIR\\A.TXT", 76, 76},
      {4, "C:\\A?.TXT", 64, 64},  {256, "C:\\*.TXT", 52, 52},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(openReading(c.number, c.name), c.reading) << c.number << " " << c.name;
    EXPECT_EQ(openReadWrite(c.number, c.name), c.readWrite) << c.number << " " << c.name;
    // The MISSING.TXT row succeeds in its second open, and number 4 has to be free again for the
    // rows after it.
    files_.close(4);
  }
}

TEST_F(FileServicesTest, AMissingFileOpenedForReadingAndWritingIsCreatedEmpty) {
  ASSERT_EQ(openReadWrite(1, "C:\\NEW.TXT"), 0);
  EXPECT_EQ(files_.length(1), 0);
  files_.close(1);
  // The host file gets the upper-case name that was given, and lower case finds it again below.
  EXPECT_EQ(std::filesystem::file_size(drives_.root('C') / "NEW.TXT"), 0u);
  EXPECT_EQ(openReading(2, "C:\\new.txt"), 0) << "the new file is found by its short name";
}

TEST_F(FileServicesTest, AReadOnlyFileOpensForReadingOnlyAndRefusesTheFirstWrite) {
  const auto file = drives_.write('C', "ro.txt", "keep");
  ReadOnly readOnly(file);
  if (!readOnly.ok()) GTEST_SKIP() << "this file system cannot mark a file read-only";
  // The open succeeds because it falls back to reading only, so the refusal shows up at the first
  // write.
  ASSERT_EQ(openReadWrite(3, "C:\\RO.TXT"), 0);
  EXPECT_EQ(write(3, 1, "X"), 75);
  EXPECT_EQ(files_.length(3), 4) << "a refused write leaves the file open";
  files_.close(3);
  EXPECT_EQ(readAll(file), "keep");
  // On POSIX, removing a file needs write permission on its directory, not on the file. With mode
  // 0444 the refusal must therefore come from a look at the file itself.
  EXPECT_EQ(conditionOf([&] { files_.deleteFiles("C:\\RO.TXT"); }), 75);
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST_F(FileServicesTest, WhenReadingAndWritingIsRefusedWritingOnlyAndThenReadingOnlyAreTried) {
  drives_.write('C', "a.txt", "a");
  auto& faults = drives_.faults();
  // The first two attempts are refused and the third, for reading only, succeeds, hence three host
  // calls and a write that fails with 75.
  faults.failCall(HostOperation::openFile, 1, Refusal::access);
  faults.failCall(HostOperation::openFile, 2, Refusal::access);
  ASSERT_EQ(openReadWrite(1, "C:\\A.TXT"), 0);
  EXPECT_EQ(faults.calls(HostOperation::openFile), 3);
  EXPECT_EQ(write(1, 1, "b"), 75) << "opened for reading only";
  files_.close(1);

  // With every attempt refused for access, the open itself fails.
  faults.failFrom(HostOperation::openFile, 1, Refusal::access);
  EXPECT_EQ(openReadWrite(1, "C:\\A.TXT"), 75);
  faults.clearFaults();
  // The first refusal decides the condition: sharing gives 70, although the two later access
  // refusals would give 75.
  faults.failCall(HostOperation::openFile, 1, Refusal::sharing);
  faults.failCall(HostOperation::openFile, 2, Refusal::access);
  faults.failCall(HostOperation::openFile, 3, Refusal::access);
  EXPECT_EQ(openReadWrite(1, "C:\\A.TXT"), 70);
}

TEST_F(FileServicesTest, PositionsBelowOneOrBeyondTheRangeAreBadRecordNumbers) {
  drives_.write('C', "big.bin");
  ASSERT_EQ(openReadWrite(1, "C:\\BIG.BIN"), 0);
  EXPECT_EQ(write(1, 0, "x"), 63);
  EXPECT_EQ(write(1, -5, "x"), 63);
  // One byte at 2147483647 ends exactly on the limit. Two bytes from there would end at
  // 2147483648, so the next write is refused although its start is in range.
  EXPECT_EQ(write(1, 2147483647, "x"), 0) << "the last byte of the range";
  EXPECT_EQ(write(1, 2147483647, "xy"), 63);
  EXPECT_EQ(write(1, 2147483648, "x"), 63);
  const std::int64_t beyond = 5'000'000'000;
  EXPECT_EQ(write(1, beyond, "z", PositionRange::signed64), 0);
  // The byte at position 5,000,000,000 lies at offset 4,999,999,999, so the length equals the
  // position.
  EXPECT_EQ(files_.length(1), beyond);
  EXPECT_EQ(write(2, 1, "x"), 52);
  files_.close(1);

  // In a batch the writes before a bad position are carried out.
  ASSERT_EQ(openReadWrite(1, "C:\\BIG.BIN"), 0);
  // Drops the writes made above, so that the record holds the batch alone.
  drives_.faults().clearRecord();
  const PositionedWrite plan[] = {{1, "a"}, {2, "b"}, {0, "c"}, {3, "d"}};
  EXPECT_EQ(conditionOf([&] { files_.writeAll(1, plan); }), 63);
  // The record counts offsets from 0: positions 1 and 2 appear as 0 and 1, one byte each. The
  // write to position 3, after the bad one, is not made.
  EXPECT_EQ(drives_.faults().writes(), (std::vector<disk::RecordedWrite>{{0, 1}, {1, 1}}));
  files_.close(1);
}

TEST_F(FileServicesTest, AShortWriteFreesTheNumberBeforeDiskFull) {
  drives_.write('C', "a.txt", "0123456789");
  // Both ways of writing must end alike. The second round can open number 1 again only because the
  // failed write of the first round freed it.
  for (bool batch : {false, true}) {
    ASSERT_EQ(openReadWrite(1, "C:\\A.TXT"), 0);
    // The second write stores nothing, so "ab" lands and "cd" does not.
    drives_.faults().shortWrite(2, 0);
    const PositionedWrite plan[] = {{1, "ab"}, {3, "cd"}, {5, "ef"}};
    const auto condition =
        batch ? conditionOf([&] { files_.writeAll(1, plan); }) : conditionOf([&] {
          files_.write(1, 1, "ab");
          files_.write(1, 3, "cd");
        });
    EXPECT_EQ(condition, 61);
    EXPECT_FALSE(files_.isOpen(1));
    EXPECT_EQ(conditionOf([&] { files_.close(1); }), 0);
  }
  // The batch's third write would have put "ef" at position 5; the 4 and 5 still there show it was
  // not made.
  EXPECT_EQ(readAll(drives_.root('C') / "a.txt"), "ab23456789");
}

TEST_F(FileServicesTest, AShortCountInTheMiddleOfAVectoredWriteIsDiskFullAtItsBlock) {
  const std::string original(5000, 'x');
  drives_.write('C', "a.bin", original);
  ASSERT_EQ(openReadWrite(1, "C:\\A.BIN"), 0);
  const std::string block(1000, ' ');
  std::vector<PositionedWrite> plan;
  // The blocks start at positions 1, 1001, 2001, 3001 and 4001 and cover the 5000 bytes without a
  // gap.
  for (std::int64_t k = 0; k < 5; ++k) plan.push_back({1 + 1000 * k, block});
  drives_.faults().clearRecord();
  drives_.faults().shortWrite(3, 500);  // the host stores half of the third block
  EXPECT_EQ(conditionOf([&] { files_.writeAll(1, plan); }), 61);
  EXPECT_FALSE(files_.isOpen(1));
  // Two whole blocks and 500 bytes of the third make 2500 spaces; nothing is recorded at offsets
  // 3000 or 4000.
  EXPECT_EQ(drives_.faults().writes(),
            (std::vector<disk::RecordedWrite>{{0, 1000}, {1000, 1000}, {2000, 500}}));
  EXPECT_EQ(readAll(drives_.root('C') / "a.bin"), std::string(2500, ' ') + original.substr(2500))
      << "a write behind the short one was made";
}

TEST_F(FileServicesTest, HostFailuresBecomeTheirConditions) {
  drives_.write('C', "a.txt", "a");
  // Several refusals share a condition: write protection and sharing both give 70.
  const struct {
    HostOperation operation;
    Refusal refusal;
    ConditionNumber condition;
  } openCases[] = {
      {HostOperation::openFile, Refusal::notReady, 71},
      {HostOperation::openFile, Refusal::unknownMedium, 72},
      {HostOperation::openFile, Refusal::deviceError, 57},
      {HostOperation::openFile, Refusal::writeProtected, 70},
      {HostOperation::openFile, Refusal::sharing, 70},
      {HostOperation::openFile, Refusal::noHandles, 67},
      {HostOperation::openFile, Refusal::unknownUnit, 68},
      {HostOperation::openDirectory, Refusal::notReady, 71},
  };
  for (const auto& c : openCases) {
    drives_.faults().failCall(c.operation, 1, c.refusal);
    EXPECT_EQ(openReading(1, "C:\\A.TXT"), c.condition) << disk::refusalName(c.refusal);
    // A fault that was not used up must not strike in the next row.
    drives_.faults().clearFaults();
    files_.close(1);
  }
  const struct {
    HostOperation operation;
    Refusal refusal;
    ConditionNumber condition;
  } writeCases[] = {
      {HostOperation::write, Refusal::writeProtected, 70},
      {HostOperation::write, Refusal::sharing, 70},
      {HostOperation::write, Refusal::notReady, 71},
      {HostOperation::write, Refusal::deviceError, 57},
      {HostOperation::write, Refusal::badPosition, 63},
      {HostOperation::write, Refusal::access, 75},
  };
  for (const auto& c : writeCases) {
    ASSERT_EQ(openReadWrite(1, "C:\\A.TXT"), 0);
    drives_.faults().failCall(c.operation, 1, c.refusal);
    EXPECT_EQ(write(1, 1, "x"), c.condition) << disk::refusalName(c.refusal);
    // Frees the number for the next row's open, which has to succeed before the write can fail.
    files_.close(1);
  }
  // Creation: a full directory, and any other refusal.
  drives_.faults().failCall(HostOperation::createFile, 1, Refusal::directoryFull);
  // A full directory gives the same condition as running out of handles.
  EXPECT_EQ(openReadWrite(1, "C:\\NEW1.TXT"), 67);
  drives_.faults().failCall(HostOperation::createFile, 1, Refusal::access);
  EXPECT_EQ(openReadWrite(1, "C:\\NEW2.TXT"), 75);
  // The fault is set before the open but strikes the length call, so opening must not ask for the
  // length itself.
  drives_.faults().failCall(HostOperation::length, 1, Refusal::badPosition);
  ASSERT_EQ(openReading(1, "C:\\A.TXT"), 0);
  EXPECT_EQ(conditionOf([&] { files_.length(1); }), 63);
  files_.close(1);
}

TEST_F(FileServicesTest, AFailedSyncOrCloseIsAFailureAndFreesTheNumber) {
  drives_.write('C', "a.txt", "a");
  const struct {
    HostOperation operation;
    Refusal refusal;
    ConditionNumber condition;
  } cases[] = {
      {HostOperation::sync, Refusal::deviceError, 57},
      {HostOperation::sync, Refusal::diskFull, 61},
      {HostOperation::close, Refusal::deviceError, 57},
      {HostOperation::close, Refusal::notReady, 71},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(openReadWrite(1, "C:\\A.TXT"), 0);
    // Gives the close written data to sync; without it the sync faults might have nothing to
    // strike.
    ASSERT_EQ(write(1, 1, "b"), 0);
    drives_.faults().failCall(c.operation, 1, c.refusal);
    EXPECT_EQ(conditionOf([&] { files_.close(1); }), c.condition) << disk::refusalName(c.refusal);
    // The number is free even though the close failed, and the next round relies on that to open
    // it again.
    EXPECT_FALSE(files_.isOpen(1));
  }
}

TEST_F(FileServicesTest, DeletesEveryMatchingFileAndNothingElse) {
  drives_.write('C', "d/a.txt");
  drives_.write('C', "d/b.txt");
  drives_.write('C', "d/c.doc");
  drives_.write('C', "d/.hidden.txt");
  ASSERT_EQ(::symlink("a.txt", (drives_.root('C') / "d/link.txt").c_str()), 0);
  EXPECT_EQ(conditionOf([&] { files_.deleteFiles("C:\\D\\*.TXT"); }), 0);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(drives_.root('C') / "d")) {
    left.push_back(e.path().filename().string());
  }
  // A directory iterator promises no order.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".hidden.txt", "c.doc", "link.txt"}));
  // The hidden file and the link still end in .txt, yet neither counts as a match, so the pattern
  // finds nothing.
  EXPECT_EQ(conditionOf([&] { files_.deleteFiles("C:\\D\\*.TXT"); }), 53);
  EXPECT_EQ(conditionOf([&] { files_.deleteFiles("C:\\D\\GONE.DOC"); }), 53);
  // A wildcard is accepted in the last part of a path only.
  EXPECT_EQ(conditionOf([&] { files_.deleteFiles("C:\\D\\*\\A"); }), 64);

  ASSERT_EQ(openReading(1, "C:\\D\\C.DOC"), 0);
  // C.DOC is the one file left that the pattern can match, and being open it stops the deletion
  // with 55.
  EXPECT_EQ(conditionOf([&] { files_.deleteFiles("C:\\D\\*.*"); }), 55);
  EXPECT_TRUE(std::filesystem::exists(drives_.root('C') / "d/c.doc"));
  files_.close(1);
  EXPECT_EQ(conditionOf([&] { files_.deleteFiles("C:\\D\\C.DOC"); }), 0);
}

TEST_F(FileServicesTest, RenamesWithinADriveOnly) {
  drives_.write('C', "a.txt", "a");
  drives_.write('C', "b.txt", "b");
  drives_.mkdir('C', "sub");
  // An existing target gives 58 whether it is a file or a directory, while a directory as the
  // source counts as not found. The successful move comes last because the rows before it need
  // A.TXT in place.
  const struct {
    const char* from;
    const char* to;
    ConditionNumber condition;
  } cases[] = {
      {"C:\\A.TXT", "C:\\B.TXT", 58},         {"C:\\A.TXT", "C:\\SUB", 58},
      {"C:\\A.TXT", "D:\\A.TXT", 74},         {"C:\\MISSING", "C:\\X.TXT", 53},
      {"C:\\A.TXT", "C:\\NODIR\\X", 76},      {"C:\\*.TXT", "C:\\X.TXT", 64},
      {"C:\\A.TXT", "C:\\X?.TXT", 64},        {"C:\\SUB", "C:\\X", 53},
      {"C:\\A.TXT", "C:\\SUB\\MOVED.TXT", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(conditionOf([&] { files_.rename(c.from, c.to); }), c.condition)
        << c.from << " " << c.to;
  }
  EXPECT_EQ(readAll(drives_.root('C') / "sub/MOVED.TXT"), "a");
  EXPECT_EQ(readAll(drives_.root('C') / "b.txt"), "b");
  // An open file cannot be renamed, just as it cannot be deleted.
  ASSERT_EQ(openReading(1, "C:\\B.TXT"), 0);
  EXPECT_EQ(conditionOf([&] { files_.rename("C:\\B.TXT", "C:\\C.TXT"); }), 55);
  files_.close(1);
  drives_.faults().failCall(HostOperation::rename, 1, Refusal::other);
  EXPECT_EQ(conditionOf([&] { files_.rename("C:\\B.TXT", "C:\\C.TXT"); }), 5);
  // Refused for want of permission (immutable, append-only, a sticky directory): an access
  // error, for the new name is not taken.
  drives_.faults().failCall(HostOperation::rename, 1, Refusal::access);
  EXPECT_EQ(conditionOf([&] { files_.rename("C:\\B.TXT", "C:\\C.TXT"); }), 75);
  // Only root can set the flag, so the real refusal is tried there; other users have the injected
  // one above.
  if (::geteuid() == 0) {
    testing::ImmutableFile immutable(drives_.root('C') / "b.txt");
    if (immutable.ok()) {
      EXPECT_EQ(conditionOf([&] { files_.rename("C:\\B.TXT", "C:\\C.TXT"); }), 75);
    }
  }
}

TEST_F(FileServicesTest, AFileLockedByAnotherProgramIsRefused) {
  const auto file = drives_.write('C', "locked.txt", "data");
  // The lock belongs to another process and must last through both opens, so the holder lives to
  // the end of the test.
  disk::testing::LockHolder holder(file.string(), disk::testing::LockKind::flockExclusive);
  ASSERT_TRUE(holder.locked());
  EXPECT_EQ(openReading(1, "C:\\LOCKED.TXT"), 70);
  EXPECT_EQ(openReadWrite(1, "C:\\LOCKED.TXT"), 70);
}

TEST_F(FileServicesTest, SpecialFilesAreNeverOpenedForWriting) {
  // Opening a FIFO for reading normally blocks until a writer comes, so it has to be refused
  // without waiting.
  ASSERT_EQ(::mkfifo((drives_.root('C') / "FIFO.TXT").c_str(), 0600), 0);
  drives_.write('C', "target.txt", "keep");
  ASSERT_EQ(::symlink("target.txt", (drives_.root('C') / "LINK.TXT").c_str()), 0);
  drives_.mkdir('C', "DIR.TXT");
  for (const char* name : {"C:\\FIFO.TXT", "C:\\LINK.TXT", "C:\\DIR.TXT"}) {
    EXPECT_EQ(openReadWrite(1, name), 75) << name;
    EXPECT_EQ(openReading(1, name), 75) << name;
    EXPECT_FALSE(files_.isOpen(1));
    // Named in full, a link or FIFO is there but refused; a directory is no file to delete.
    EXPECT_EQ(conditionOf([&] { files_.deleteFiles(name); }),
              std::string_view(name) == "C:\\DIR.TXT" ? 53 : 75)
        << name;
  }
  // The link's target keeps its content, so neither an open nor a deletion went through the link.
  EXPECT_EQ(readAll(drives_.root('C') / "target.txt"), "keep");
  EXPECT_TRUE(std::filesystem::is_symlink(drives_.root('C') / "LINK.TXT"));
  EXPECT_TRUE(std::filesystem::is_fifo(drives_.root('C') / "FIFO.TXT"));
}

TEST_F(FileServicesTest, AnAliasWhoseFileWentNeverLeadsToAnotherFile) {
  drives_.write('C', "Long name one.txt", "one");
  auto root = drives_.disk().openRoot('C');
  // Listing the directory is what ties LONGNA~1.TXT to the first file.
  ASSERT_EQ(drives_.disk().fileNames(root.value, disk::NamePattern("*.*")).value,
            std::vector<std::string>{"LONGNA~1.TXT"});
  std::filesystem::remove(drives_.root('C') / "Long name one.txt");
  // The new name shortens to the same LONGNA letters. If aliases were worked out afresh, the old
  // one would now open or delete this file.
  drives_.write('C', "Long name uno.txt", "other");
  EXPECT_EQ(openReading(1, "C:\\LONGNA~1.TXT"), 53);
  EXPECT_EQ(conditionOf([&] { files_.deleteFiles("C:\\LONGNA~1.TXT"); }), 53);
  EXPECT_EQ(readAll(drives_.root('C') / "Long name uno.txt"), "other");
}

}  // namespace
}  // namespace fp

namespace fp {
namespace {

// The sequence the wipe runs, on a long-named target beside an old buffer file: the target's
// content, reachable through a second hard link, ends up all spaces, and nothing else changes.
TEST_F(FileServicesTest, TheWipeSequenceReachesOnlyTheTarget) {
  const auto target = drives_.write('C', "docs/My letter.txt", "private text");
  drives_.write('C', "docs/SCRIVOLD.BFR", "old buffer");
  drives_.write('C', "docs/other.txt", "other");
  // The second hard link keeps the content reachable after the target's own name is deleted.
  const auto witness = drives_.root('C') / "witness";
  std::filesystem::create_hard_link(target, witness);
  auto root = drives_.disk().openRoot('C');
  auto docs = drives_.disk().openDirectory('C', std::vector<disk::NamePart>{{"DOCS", "DOCS"}});
  // The listing gives the long name its alias, which the sequence below uses as the target's path.
  ASSERT_EQ(drives_.disk().fileNames(docs.value, disk::NamePattern("*.*")).value,
            (std::vector<std::string>{"MYLETT~1.TXT", "OTHER.TXT", "SCRIVOLD.BFR"}));

  const auto condition = conditionOf([&] {
    files_.openForReading(2, "C:\\DOCS\\MYLETT~1.TXT");
    files_.close(2);
    // Opening for reading and writing creates the buffer file if it is missing, so the deletion
    // that follows finds one either way. The deletion then frees the name, since renaming onto an
    // existing file fails with 58.
    files_.openForReadingAndWriting(1, "C:\\DOCS\\SCRIVOLD.BFR");
    files_.close(1);
    files_.deleteFiles("C:\\DOCS\\SCRIVOLD.BFR");
    files_.rename("C:\\DOCS\\MYLETT~1.TXT", "C:\\DOCS\\SCRIVOLD.BFR");
    files_.openForReadingAndWriting(3, "C:\\DOCS\\SCRIVOLD.BFR");
    const auto size = files_.length(3);
    // One space per byte, from position 1 to the length, 12 for "private text"; an empty file
    // would skip the loop.
    for (std::int64_t position = 1; position <= size; ++position) files_.write(3, position, " ");
    // The file must be closed first, as deleting an open one fails with 55.
    files_.close(3);
    files_.deleteFiles("C:\\DOCS\\SCRIVOLD.BFR");
  });
  ASSERT_EQ(condition, 0);
  EXPECT_EQ(readAll(witness), std::string(12, ' '));
  EXPECT_EQ(readAll(drives_.root('C') / "docs/other.txt"), "other");
  EXPECT_EQ(drives_.disk().fileNames(docs.value, disk::NamePattern("*.*")).value,
            std::vector<std::string>{"OTHER.TXT"});
}

}  // namespace
}  // namespace fp
