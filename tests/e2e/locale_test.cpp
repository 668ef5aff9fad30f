// The real program in a locale whose character set is not UTF-8 (C, Latin-1): nothing but that
// set reaches the terminal, the frames come from the terminal's line-drawing set, and the
// screen is the one a UTF-8 terminal shows, cell for cell, but for what the set lacks. The
// focused button shows in every set: the cursor stands on it, and Tab moves it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/harness/pty.h"
#include "e2e/main_form.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;
using disk::testing::readAll;

bool setHas(Charset charset, char32_t c) {
  if (c < 0x80) return true;
  return charset == Charset::kLatin1 && c >= 0xA0 && c <= 0xFF;
}

// What libvterm shows for the DEC line-drawing set's characters.
bool isLineDrawingGlyph(char32_t c) {
  static const std::u32string kGlyphs = U"◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│≤≥π≠£·";
  return kGlyphs.find(c) != std::u32string::npos;
}

// The single-lined frame character of the same shape as a double-lined one.
char32_t singleLined(char32_t c) {
  static const std::u32string kDouble = U"═║╔╗╚╝╠╣╦╩╬";
  static const std::u32string kSingle = U"─│┌┐└┘├┤┬┴┼";
  const std::size_t at = kDouble.find(c);
  return at == std::u32string::npos ? c : kSingle[at];
}

bool isFrame(char32_t c) {
  return c >= U'─' && c <= U'╬';
}

// Where the screen of a terminal of `charset` differs from the UTF-8 one other than the set
// allows: the same character where the set has it, a frame as the single-lined frame of its
// shape, anything else as some mark of the set or of the line-drawing set; colours and the
// cursor the same everywhere.
std::string differences(const Screen& utf8, const Screen& narrow, Charset charset) {
  std::string out;
  for (int row = 0; row < utf8.rows(); ++row)
    for (int col = 0; col < utf8.cols(); ++col) {
      const Cell& want = utf8.at(row, col);
      const Cell& got = narrow.at(row, col);
      bool fits = want.fg == got.fg && want.bg == got.bg;
      if (setHas(charset, want.ch))
        fits = fits && got.ch == want.ch;
      else if (isFrame(want.ch))
        fits = fits && got.ch == singleLined(want.ch);
      else
        fits = fits && got.ch != U' ' && (setHas(charset, got.ch) || isLineDrawingGlyph(got.ch));
      if (!fits)
        out += "cell " + std::to_string(row) + "," + std::to_string(col) + ": U+" +
               std::to_string(static_cast<unsigned>(want.ch)) + " shown as U+" +
               std::to_string(static_cast<unsigned>(got.ch)) + "\n";
    }
  if (utf8.cursorVisible != narrow.cursorVisible || utf8.cursorRow != narrow.cursorRow ||
      utf8.cursorCol != narrow.cursorCol)
    out += "the cursor\n";
  return out;
}

// The bytes of the output that the set does not have.
std::size_t bytesOutsideTheSet(const std::string& output, Charset charset) {
  std::size_t n = 0;
  for (char byte : output) {
    const auto b = static_cast<unsigned char>(byte);
    if (charset == Charset::kAscii ? b >= 0x80 : b >= 0x80 && b < 0xA0) ++n;
  }
  return n;
}

struct Screens {
  Screen caution, form, warning;
  Screen warningOnCancel;  // the warning after Tab
};

// Whether the cursor, the focus cue that every terminal shows, stands on the button of this
// caption: the double frame alone is drawn single where the line-drawing set has no double.
bool cursorOn(const Screen& s, std::string_view caption) {
  if (!s.cursorVisible) return false;
  const std::string row = s.rowCp850(s.cursorRow);
  const auto col = static_cast<std::size_t>(s.cursorCol);
  for (std::size_t at = row.find(caption); at != std::string::npos; at = row.find(caption, at + 1))
    if (col >= at && col < at + caption.size()) return true;
  return false;
}

class LocaleTest : public ::testing::Test {
 protected:
  // A Latin-1 locale of our own, made where the locale sources are, so that no locale of the
  // system is needed.
  static void SetUpTestSuite() {
    locales_ = new disk::testing::TempDir("fp-e2e-locales-");
    const std::string made = (locales_->path() / "de_DE.ISO-8859-1").string();
    latin1Made_ = testing::runProgram({"localedef", "-i", "de_DE", "-f", "ISO-8859-1", made},
                                      localedefSaid_) &&
                  fs::exists(made);
  }
  static void TearDownTestSuite() {
    delete locales_;
    locales_ = nullptr;
  }

  Options latin1() {
    return {.env = {{"LOCPATH", locales_->path().string()},
                    {"LANG", "de_DE.ISO-8859-1"},
                    {"LC_ALL", "de_DE.ISO-8859-1"}},
            .charset = Charset::kLatin1};
  }

  // The caution box, the main form with `typed` in the path box, and the warning for it.
  Screens screensOf(Options options, const std::string& typed, std::string* output = nullptr) {
    options.cwd = dir_.path();
    Pty app = Pty::start(FILEPURGE_PROGRAM, std::move(options));
    Screens shown;
    // The caution box is complete once its bottom right corner is drawn.
    EXPECT_TRUE(app.waitFor([](const Screen& s) {
      return s.contains("CAUTION!") && s.at(16, 62).ch == U'┘';
    })) << app.dump();
    shown.caution = app.screen();
    app.key(Key::kEnter);
    EXPECT_TRUE(app.waitFor(mainFormDrawn)) << app.dump();
    app.text(typed);
    const auto characters = std::count_if(typed.begin(), typed.end(), [](char c) {
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    });
    EXPECT_TRUE(app.waitFor([&](const Screen& s) {
      return s.cursorCol == kFormLeft + 2 + static_cast<int>(characters);
    })) << app.dump();
    shown.form = app.screen();
    app.alt('w');
    // The warning too: its bottom border is two rows below its buttons' captions, and the
    // cursor, placed last, on OK.
    EXPECT_TRUE(app.waitFor([](const Screen& s) {
      const auto cancel = s.find("Cancel");
      return cancel && cancel->first + 2 < s.rows() &&
             s.rowText(cancel->first + 2).find("┘") != std::string::npos && cursorOn(s, "OK");
    })) << app.dump();
    shown.warning = app.screen();
    app.pause(kReadingTime);
    app.key(Key::kTab);
    EXPECT_TRUE(app.waitFor([](const Screen& s) { return cursorOn(s, "Cancel"); }))
        << "Tab shows where the focus went\n"
        << app.dump();
    shown.warningOnCancel = app.screen();
    app.key(Key::kEscape);
    EXPECT_TRUE(app.waitFor([](const Screen& s) { return !s.contains("Cancel"); })) << app.dump();
    exitThroughTheClosingBox(app);
    if (output != nullptr) *output = app.output();
    return shown;
  }

  void expectLikeUtf8(Options options, const std::string& typed) {
    const Charset charset = options.charset;
    const Screens utf8 = screensOf({}, typed);
    std::string output;
    const Screens narrow = screensOf(std::move(options), typed, &output);
    EXPECT_EQ(bytesOutsideTheSet(output, charset), 0u);
    EXPECT_NE(output.find("\x1b(0"), std::string::npos) << "the line-drawing set in use";
    EXPECT_EQ(differences(utf8.caution, narrow.caution, charset), "") << narrow.caution.dump();
    EXPECT_EQ(differences(utf8.form, narrow.form, charset), "") << narrow.form.dump();
    EXPECT_EQ(differences(utf8.warning, narrow.warning, charset), "") << narrow.warning.dump();
    EXPECT_EQ(differences(utf8.warningOnCancel, narrow.warningOnCancel, charset), "")
        << narrow.warningOnCancel.dump();
    EXPECT_NE(narrow.warning, narrow.warningOnCancel) << "the focus on OK and on Cancel";
    EXPECT_TRUE(narrow.caution.contains("┌") && narrow.caution.contains("┐")) << "the frames";
    EXPECT_EQ(readAll(dir_.path() / "letter.txt"), "letter");
  }

  static disk::testing::TempDir* locales_;
  static std::string localedefSaid_;
  static bool latin1Made_;
  // A name that is its own 8.3 name, so that the directory list shows the same in every run,
  // whatever other directories come and go beside it meanwhile (they would renumber an alias).
  disk::testing::TempDir dir_{"FL"};
  const fs::path letter_ = dir_.write("letter.txt", "letter");
  const fs::path cafe_ = dir_.write("caf\xc3\xa9.txt", "caf\xc3\xa9");
};

disk::testing::TempDir* LocaleTest::locales_ = nullptr;
std::string LocaleTest::localedefSaid_;
bool LocaleTest::latin1Made_ = false;

TEST_F(LocaleTest, TheCLocaleGetsAsciiAndTheLineDrawingSet) {
  expectLikeUtf8({.env = {{"LANG", "C"}, {"LC_ALL", "C"}}, .charset = Charset::kAscii},
                 "letter.txt");
}

TEST_F(LocaleTest, TheCLocaleShowsALetterItLacksAsItsNearest) {
  Pty app = startToMainForm(dir_.path(),
                            {.env = {{"LANG", "C"}, {"LC_ALL", "C"}}, .charset = Charset::kAscii});
  // CAFÉ.TXT in the file list.
  EXPECT_TRUE(app.screen().contains("CAFE.TXT")) << app.dump();
}

TEST_F(LocaleTest, ALatin1LocaleGetsLatin1AndTheLineDrawingSet) {
  if (!latin1Made_) GTEST_SKIP() << "no Latin-1 locale could be made: " << localedefSaid_;
  // É in the file list and é typed into the path box, each one byte of Latin-1.
  expectLikeUtf8(latin1(), "caf\xc3\xa9.txt");
}

TEST_F(LocaleTest, ALatin1CharacterTypedNamesTheFileTheWipeRemoves) {
  if (!latin1Made_) GTEST_SKIP() << "no Latin-1 locale could be made: " << localedefSaid_;
  Pty app = startToMainForm(dir_.path(), latin1());
  showWarning(app, "caf\xc3\xa9.txt");
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("CAF\xc3\x89.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_FALSE(fs::exists(cafe_));
  EXPECT_EQ(readAll(letter_), "letter");
}

// A name of Latin-1 bytes reads as the locale says: listed as itself where it is an 8.3 name,
// shown so in the warning's host path, found by what is typed, and wiped.
TEST_F(LocaleTest, ALatin1NameIsListedAsItselfAndWipedByWhatIsTyped) {
  if (!latin1Made_) GTEST_SKIP() << "no Latin-1 locale could be made: " << localedefSaid_;
  const disk::testing::TempDir dir("FL");
  const fs::path resume = dir.write("r\xE9sum\xE9.txt", "my r\xE9sum\xE9");
  Pty app = startToMainForm(dir.path(), latin1());
  // The harness's screen is UTF-8: RÉSUMÉ.TXT.
  ASSERT_TRUE(app.waitForText("R\xC3\x89SUM\xC3\x89.TXT")) << app.dump();
  EXPECT_FALSE(app.screen().contains("R_SUM_")) << app.dump();
  app.text("r\xC3\xA9sum\xC3\xA9.txt");
  app.alt('w');
  // Typed relative to the current directory: the host path follows, read in Latin-1 too.
  ASSERT_TRUE(app.waitForText("/r\xC3\xA9sum\xC3\xA9.txt)")) << app.dump();
  app.pause(kReadingTime);
  app.key(Key::kEnter);
  ASSERT_TRUE(app.waitForText("R\xC3\x89SUM\xC3\x89.TXT HAS BEEN REMOVED")) << app.dump();
  EXPECT_FALSE(fs::exists(resume));
}

}  // namespace
}  // namespace fp::e2e
