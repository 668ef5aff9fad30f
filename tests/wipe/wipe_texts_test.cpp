// The texts the wipe shows and the names it forms, each byte as the user gets it.

#include <gtest/gtest.h>

#include <string>

#include "wipe/wipe_failures.h"
#include "wipe/wipe_names.h"
#include "wipe/wipe_request.h"

namespace fp::wipe {
namespace {

// The third line is 41 characters long, so the indent is (41 - length) / 2, with halves going to
// the even number: length 2 gives 19.5, so 20, and length 4 gives 18.5, so 18. Paths too long to
// centre get 0, not a negative indent.
TEST(WarningIndent, CentresThePathUnderTheThirdLineAndRoundsHalvesToEven) {
  const struct {
    std::size_t length;
    int indent;
  } cases[] = {{0, 20},  {1, 20},  {2, 20}, {3, 19}, {4, 18}, {5, 18}, {6, 18}, {10, 16}, {12, 14},
               {13, 14}, {14, 14}, {38, 2}, {39, 1}, {40, 0}, {41, 0}, {42, 0}, {200, 0}};
  for (const auto& c : cases) EXPECT_EQ(warningIndent(c.length), c.indent) << c.length;
}

TEST(WarningText, FiveLinesEndedByCarriageReturnsAroundTheIndentedPath) {
  // The whole text is compared, which also fixes that no carriage return follows the last line.
  EXPECT_EQ(warningText("C:\\DOCS\\A.TXT"),  // 13 characters: 14 spaces
            "  PRESSING O.K. WILL PERMANENTLY REMOVE\r"
            "              C:\\DOCS\\A.TXT\r"
            "FROM YOUR DISK. IT WILL BE UNRECOVERABLE.\r"
            "    PRESS CANCEL TO ABORT PROCEDURE.\r"
            "             OK TO CONTINUE.");
  // The path goes in as it stands, spaces and all.
  EXPECT_NE(warningText("  x ").find("\r" + std::string(18, ' ') + "  x \r"), std::string::npos);
}

TEST(WipeFailures, EveryRowOfTheTableInItsOrder) {
  // In the four retry texts the line break is a line feed followed by a carriage return, and rows
  // 56 and 76 keep their lower-case letters; the comparison is exact, so a change to either fails
  // here.
  const struct {
    ConditionNumber number;
    const char* message;
    bool retry;
  } rows[] = {
      {51, "INTERNAL ERROR OPERATION TERMINATED", false},
      {52, "BAD FILE NAME OR NUMBER OPERATION TERMINATED", false},
      {53, "FILE NOT FOUND OPERATION TERMINATED", false},
      {54, "BAD FILE MODE OPERATION TERMINATED", false},
      {55, "FILE ALREADY OPEN OPERATION TERMINATED", false},
      {56, "FIELD statement active OPERATION TERMINATED", false},
      {57, "DEVICE I/O ERROR OPERATION TERMINATED", false},
      {61, "DISK FULL INSERT FORMATTED DISK\n\rTHEN PRESS OK", true},
      {64, "BAD FILE NAME OPERATION TERMINATED", false},
      {67, "TOO MANY FILES OPERATION TERMINATED", false},
      {68, "DEVICE UNAVAILABLE OPERATION TERMINATED", false},
      {70, "PERMISSION DENIED CHECK DISK FOR WRITE PROTECTION\n\rTHEN PRESS OK", true},
      {71, "DISK NOT READY CHECK DRIVE DOOR\n\rTHEN PRESS OK", true},
      {72, "DISK-MEDIA ERROR INSERT NEW DISK\n\rTHEN PRESS OK", true},
      {75, "PATH/FILE ACCESS ERROR OPERATION TERMINATED", false},
      {76, "Path not found OPERATION TERMINATED", false},
  };
  const auto table = wipeFailureTable();
  // The loop below runs to the table's size, so a mismatch has to stop the test here, before rows
  // is read past its end.
  ASSERT_EQ(table.size(), std::size(rows));
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(table[i].number, rows[i].number) << "row " << i;
    // The decision is looked up by condition number, not by row. With the second argument left
    // out, the retry conditions still offer a retry.
    const FailureDecision decision = decideOnFailure(rows[i].number);
    EXPECT_EQ(decision.message, rows[i].message) << rows[i].number;
    EXPECT_EQ(decision.retry, rows[i].retry) << rows[i].number;
  }
}

TEST(WipeFailures, AConditionOutsideTheTableIsItsTextUpperCasedAloneAndEndsTheWipe) {
  // None of these numbers has a table row, so the message is the condition's own text without the
  // OPERATION TERMINATED ending.
  const struct {
    ConditionNumber number;
    const char* message;
  } cases[] = {{74, "RENAME ACROSS DISKS"},
               {58, "FILE ALREADY EXISTS"},
               {5, "ILLEGAL FUNCTION CALL"},
               {63, "BAD RECORD NUMBER"},
               {1, "UNPRINTABLE ERROR"}};
  for (const auto& c : cases) {
    const FailureDecision decision = decideOnFailure(c.number);
    EXPECT_EQ(decision.message, c.message) << c.number;
    EXPECT_FALSE(decision.retry) << c.number;
  }
}

TEST(WipeFailures, PastTheRetryBoundARetryConditionEndsTheWipe) {
  const struct {
    ConditionNumber number;
    const char* message;
  } cases[] = {{61, "DISK FULL OPERATION TERMINATED"},
               {70, "PERMISSION DENIED OPERATION TERMINATED"},
               {71, "DISK NOT READY OPERATION TERMINATED"},
               {72, "DISK-MEDIA ERROR OPERATION TERMINATED"}};
  for (const auto& c : cases) {
    // False means no retry is left: for 61, the request to insert a formatted disk and press OK
    // gives way to OPERATION TERMINATED after the same DISK FULL.
    const FailureDecision decision = decideOnFailure(c.number, false);
    EXPECT_EQ(decision.message, c.message) << c.number;
    EXPECT_FALSE(decision.retry) << c.number;
  }
  // The bound changes nothing for the conditions that end the wipe anyway.
  EXPECT_EQ(decideOnFailure(76, false).message, "Path not found OPERATION TERMINATED");
  EXPECT_EQ(decideOnFailure(74, false).message, "RENAME ACROSS DISKS");
}

TEST(WipeNames, TrimmingTakesSpacesOnlyAndBothSeparatorsSplitTheName) {
  EXPECT_EQ(trimSpaces("  C:\\DOCS\\A.TXT "), "C:\\DOCS\\A.TXT");
  EXPECT_EQ(trimSpaces("   "), "");
  // Only the last space goes, because the tabs stop the trimming at both ends.
  EXPECT_EQ(trimSpaces("\tA B\t "), "\tA B\t");
  // The split falls after the last separator of either kind and the directory keeps that
  // separator, so directory plus bare name gives back the target. A colon does not split. The last
  // two rows end on different separators, so a search for one kind alone would fail one of them.
  const struct {
    const char* target;
    const char* bare;
    const char* directory;
  } cases[] = {
      {"C:\\DOCS\\LETTER.TXT", "LETTER.TXT", "C:\\DOCS\\"},
      {"C:\\LETTER.TXT", "LETTER.TXT", "C:\\"},
      {"LETTER.TXT", "LETTER.TXT", ""},
      {"D:A.TXT", "D:A.TXT", ""},
      {"C:\\DOCS\\", "", "C:\\DOCS\\"},
      {"", "", ""},
      {"C:/DOCS/SEC/X.TXT", "X.TXT", "C:/DOCS/SEC/"},
      {"C:\\DOCS/SEC\\X.TXT", "X.TXT", "C:\\DOCS/SEC\\"},
      {"C:\\DOCS\\SEC/X.TXT", "X.TXT", "C:\\DOCS\\SEC/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bareFileName(c.target), c.bare) << c.target;
    EXPECT_EQ(directoryPart(c.target), c.directory) << c.target;
  }
}

}  // namespace
}  // namespace fp::wipe
