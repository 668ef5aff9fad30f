// The warning's lines beyond the five: the host path, the other names and the old copies; and
// every line fitted to the box, keeping the drive and the file name in view.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/latin1_names.h"
#include "warning_lines.h"
#include "wipe/warning_notes.h"
#include "wipe/wipe_request.h"

namespace fp::wipe {
namespace {

using testing::warningLines;

TEST(WarningText, EachNoteAddsItsLineInItsPlace) {
  const WarningNotes all{"/home/ann/report-final-v2.docx", 2, true};
  EXPECT_EQ(warningText("C:\\HOME\\ANN\\REPORT~2.DOC", all),
            "  PRESSING O.K. WILL PERMANENTLY REMOVE\r"
            "        C:\\HOME\\ANN\\REPORT~2.DOC\r"
            "    (/home/ann/report-final-v2.docx)\r"
            "FROM YOUR DISK. OLD COPIES MAY STAY ON IT.\r"
            "ITS OTHER NAMES (2)\r"
            "LOSE THEIR CONTENT TOO.\r"
            "    PRESS CANCEL TO ABORT PROCEDURE.\r"
            "             OK TO CONTINUE.");
  // No notes: the five lines as they always were.
  EXPECT_EQ(warningLines(warningText("C:\\A.TXT", {})).size(), 5u);
  EXPECT_EQ(warningLines(warningText("C:\\A.TXT", {"", 1, false}))[4], "LOSE THEIR CONTENT TOO.");
  EXPECT_EQ(warningLines(warningText("C:\\A.TXT", {"", 0, true}))[2],
            "FROM YOUR DISK. OLD COPIES MAY STAY ON IT.");
}

TEST(WarningText, LongLinesAreCutSoThatNothingWrapsAndWhatMattersStays) {
  const std::string deep = "C:\\" + std::string(3000, 'A') + "\\" + "LETTER.TXT";
  const std::string longHost = "/srv/" + std::string(200, 'x') + "/letter to bob.txt";
  const auto lines = warningLines(warningText(deep, {longHost, 1, false}));
  ASSERT_EQ(lines.size(), 7u);
  for (const auto& line : lines) EXPECT_LE(line.size(), kWarningWidth) << line;
  EXPECT_EQ(lines[1].size(), kWarningWidth);
  EXPECT_TRUE(lines[1].starts_with("C:\\AAA")) << lines[1];
  EXPECT_TRUE(lines[1].ends_with("A...\\LETTER.TXT")) << lines[1];
  EXPECT_EQ(lines[2].size(), kWarningWidth);
  EXPECT_TRUE(lines[2].starts_with("(...xxx")) << lines[2];
  EXPECT_TRUE(lines[2].ends_with("x/letter to bob.txt)")) << lines[2];
}

// A note wider than the warning's own lines would widen the box and leave the lines centred in
// it off centre: it is wrapped to their width, into as few and as even lines as it can be.
TEST(WarningText, ANoteWiderThanTheWarningsOwnLinesIsWrappedToThem) {
  const WarningNotes notes{"", 1, false, LeftoverNote::stopsTheWipe, WarnedAgain::anotherFile};
  const auto lines = warningLines(warningText("C:\\DOCS\\A.TXT", notes));
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[0], "THIS IS ANOTHER FILE THAN");
  EXPECT_EQ(lines[1], "THE ONE YOU WERE WARNED OF.");
  EXPECT_EQ(lines[5], "ITS OTHER NAMES (1)");
  EXPECT_EQ(lines[6], "LOSE THEIR CONTENT TOO.");
  EXPECT_EQ(lines[7], "SCRIVOLD.BFR HERE CANNOT");
  EXPECT_EQ(lines[8], "GO: IT STOPS THE WIPE.");
  // So the box is as wide as its third line, the one its centred lines are centred for.
  EXPECT_EQ(widestLine(warningText("C:\\DOCS\\A.TXT", notes)), 41u);
  // A wider path widens the lines the notes keep to.
  const std::string wide = "C:\\" + std::string(60, 'A') + "\\A.TXT";
  const auto wideLines = warningLines(warningText(wide, notes));
  EXPECT_EQ(wideLines[0], "THIS IS ANOTHER FILE THAN THE ONE YOU WERE WARNED OF.");
  EXPECT_EQ(wideLines[5], "SCRIVOLD.BFR HERE CANNOT GO: IT STOPS THE WIPE.");

  const struct {
    std::string note;
    std::size_t width;
    std::string wrapped;
  } cases[] = {
      {"FITS AS IT STANDS.", 18, "FITS AS IT STANDS."},
      {"SCRIVOLD.BFR HERE CANNOT GO: IT STOPS THE WIPE.", 41,
       "SCRIVOLD.BFR HERE CANNOT\rGO: IT STOPS THE WIPE."},
      {"ONE TWO THREE FOUR FIVE SIX SEVEN", 12, "ONE TWO\rTHREE\rFOUR FIVE\rSIX SEVEN"},
      {"A WORD TOO-LONG-FOR-THE-WIDTH STANDS ALONE", 10,
       "A WORD\rTOO-LONG-FOR-THE-WIDTH\rSTANDS\rALONE"},
  };
  for (const auto& c : cases) EXPECT_EQ(wrappedNote(c.note, c.width), c.wrapped) << c.note;
}

TEST(FittedPath, KeepsTheDriveAndTheFileNameOfAPathTooLongForTheBox) {
  const struct {
    std::string path;
    std::size_t width;
    std::string fitted;
  } cases[] = {
      {"C:\\DOCS\\A.TXT", 13, "C:\\DOCS\\A.TXT"},        // fits as it stands
      {"C:\\DOCS\\OLD\\A.TXT", 14, "C:\\DO...\\A.TXT"},  // the middle goes
      {"C:\\DOCS\\OLD\\A.TXT", 12, "C:\\...\\A.TXT"},    // all of the middle
      {"C:\\DOCS\\LONGNAME.TXT", 12, "C:\\...ME.TXT"},   // the end of a long name
      {"DOCS\\OLD\\MORE\\A.TXT", 12, "DOC...\\A.TXT"},   // no drive typed
      {"C:/DOCS/OLD/A.TXT", 14, "C:/DO.../A.TXT"},       // slashes separate too
      {"   C:\\A.TXT   ", 14, "   C:\\A.TXT   "},        // spaces as typed
      {"   C:\\A.TXT   ", 10, "C:\\A.TXT"},              // spaces go before a cut
      {"   C:\\DOCS\\OLD\\A.TXT ", 14, "C:\\DO...\\A.TXT"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fittedPath(c.path, c.width), c.fitted) << c.path;
  }
}

TEST(ShownHostPath, WhatTheScreenCannotShowBecomesAQuestionMark) {
  const struct {
    std::string host;
    std::string shown;
  } cases[] = {
      {"/home/ann/caf\xC3\xA9.txt", "/home/ann/caf\x82.txt"},  // é is in code page 850
      {"/tmp/\xE6\x97\xA5\xE8\xAA\x9E.txt", "/tmp/??.txt"},    // two characters it lacks
      {"/tmp/bad\xFF\xC3.txt", "/tmp/bad??.txt"},              // bytes of no character
      {"/tmp/two\rlines\n.txt", "/tmp/two?lines?.txt"},        // controls would break lines
  };
  for (const auto& c : cases) EXPECT_EQ(shownHostPath(c.host, {}), c.shown) << c.host;
  // In a Latin-1 locale each name reads in its own way: one in UTF-8, the next in Latin-1.
  EXPECT_EQ(shownHostPath("/home/jos\xC3\xA9/r\xE9sum\xE9.txt", fp::testing::latin1Names()),
            "/home/jos\x82/r\x82sum\x82.txt");
  EXPECT_EQ(shownHostPath("/home/jos\xC3\xA9/r\xE9sum\xE9.txt", {}), "/home/jos\x82/r?sum?.txt");
}

}  // namespace
}  // namespace fp::wipe
