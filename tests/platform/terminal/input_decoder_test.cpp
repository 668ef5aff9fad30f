#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace fp::terminal {
namespace {

using namespace std::chrono_literals;
using Kind = MouseEvent::Kind;

const Clock::time_point t0 = Clock::time_point{} + 1h;

KeyEvent key(Key k, bool alt = false) {
  return KeyEvent{k, 0, alt};
}
KeyEvent chr(std::uint8_t c, bool alt = false) {
  return KeyEvent{Key::kChar, c, alt};
}
MouseEvent mouse(Kind kind, int button, int row, int col) {
  return MouseEvent{kind, button, row, col, t0};
}

KeyEvent flooded(KeyEvent k) {
  k.flood = true;
  return k;
}

// What is left to take by `now`, whether a flood or not (the flood has tests of its own).
std::vector<InputEvent> decodeRest(InputDecoder& d, Clock::time_point now) {
  std::vector<InputEvent> out;
  while (std::optional<InputEvent> e = d.next(now)) {
    if (auto* k = std::get_if<KeyEvent>(&*e)) k->flood = false;
    out.push_back(*e);
  }
  return out;
}

// Everything the decoder makes of some bytes fed at t0, once the escape delay is over.
std::vector<InputEvent> decodeAll(std::string_view bytes) {
  InputDecoder d;
  d.feed(bytes, t0);
  return decodeRest(d, t0 + kEscapeDelay);
}

struct Case {
  std::string bytes;
  std::vector<InputEvent> events;
};

TEST(InputDecoder, ReadsKeysTextAndMouseReports) {
  const Case cases[] = {
      {"\t", {key(Key::kTab)}},
      {"\x1b[Z", {key(Key::kBackTab)}},
      {"\r", {key(Key::kEnter)}},
      {"\n", {key(Key::kEnter)}},
      {"\x7f", {key(Key::kBackspace)}},
      {"\b", {key(Key::kBackspace)}},
      {" a~", {chr(' '), chr('a'), chr('~')}},
      // Cursor keys in normal and in application mode, and with a modifier.
      {"\x1b[A\x1b[B\x1b[C\x1b[D",
       {key(Key::kUp), key(Key::kDown), key(Key::kRight), key(Key::kLeft)}},
      {"\x1bOA\x1bOD", {key(Key::kUp), key(Key::kLeft)}},
      {"\x1b[1;5C", {key(Key::kRight)}},
      {"\x1b[H\x1bOH\x1b[1~\x1b[7~",
       {key(Key::kHome), key(Key::kHome), key(Key::kHome), key(Key::kHome)}},
      {"\x1b[F\x1bOF\x1b[4~\x1b[8~",
       {key(Key::kEnd), key(Key::kEnd), key(Key::kEnd), key(Key::kEnd)}},
      {"\x1b[5~\x1b[6~\x1b[3~", {key(Key::kPageUp), key(Key::kPageDown), key(Key::kDelete)}},
      {"\x1b[21~", {key(Key::kF10)}},
      // Keys this toolkit has no use for are swallowed whole, not typed as text.
      {"\x1b[2~\x1b[15~\x1bOP\x1b[[A\x03", {}},
      // Alt: the letter in upper case, other characters as they are.
      {"\x1bw\x1bH\x1b"
       "5",
       {chr('W', true), chr('H', true), chr('5', true)}},
      {"\x1b\xc3\xa9", {chr(0x90, true)}},  // Alt+é: É
      {"\x1b\x1b", {key(Key::kEscape), key(Key::kEscape)}},
      {"\x1bO\x1b[A", {key(Key::kUp)}},  // ESC O cut short by the next sequence
      // UTF-8 into code page 850; what the code page lacks, or is no character, is dropped.
      {"\xc3\xa9\xe2\x96\x91", {chr(0x82), chr(176)}},
      {"\xe2\x82\xac"
       "a\xff"
       "b\xc3"
       "c",
       {chr('a'), chr('b'), chr('c')}},
      {"\xe0\x83\xa9x", {chr('x')}},  // an overlong é is no character
      // SGR mouse reports: 1-based column and row become 0-based cells.
      {"\x1b[<0;11;6M\x1b[<0;11;6m",
       {mouse(Kind::kPress, 0, 5, 10), mouse(Kind::kRelease, 0, 5, 10)}},
      {"\x1b[<2;80;25M", {mouse(Kind::kPress, 2, 24, 79)}},
      {"\x1b[<64;3;4M\x1b[<65;3;4M",
       {mouse(Kind::kWheelUp, 0, 3, 2), mouse(Kind::kWheelDown, 0, 3, 2)}},
      {"\x1b[<32;5;5M\x1b[<35;6;6M", {mouse(Kind::kDrag, 0, 4, 4)}},
      {"\x1b[<0;0;0M", {}},
      // The older mouse report.
      {"\x1b[M !!\x1b[M#!!", {mouse(Kind::kPress, 0, 0, 0), mouse(Kind::kRelease, 0, 0, 0)}},
  };
  for (const Case& c : cases) {
    std::vector<InputEvent> got = decodeAll(c.bytes);
    EXPECT_EQ(got, c.events) << "bytes: " << testing::PrintToString(c.bytes);
  }
}

TEST(InputDecoder, LoneEscapeWaitsForTheDelay) {
  InputDecoder d;
  d.feed("\x1b", t0);
  EXPECT_EQ(d.next(t0 + 24ms), std::nullopt);
  EXPECT_EQ(d.deadline(), t0 + kEscapeDelay);
  EXPECT_EQ(d.next(t0 + kEscapeDelay), InputEvent(key(Key::kEscape)));
  EXPECT_EQ(d.deadline(), std::nullopt);

  // A letter after the delay is a letter of its own, not Alt+letter.
  d.feed("w", t0 + 40ms);
  EXPECT_EQ(d.next(t0 + 40ms), InputEvent(chr('w')));
}

TEST(InputDecoder, JoinsSequencesAndCharactersSplitAcrossReads) {
  InputDecoder d;
  d.feed("\x1b[", t0);
  d.feed("<0;2", t0 + 1ms);
  EXPECT_EQ(d.next(t0 + 2ms), std::nullopt);
  d.feed(";3M\xc3", t0 + 2ms);
  EXPECT_EQ(d.next(t0 + 2ms), InputEvent(MouseEvent{Kind::kPress, 0, 2, 1, t0 + 2ms}));
  d.feed("\xa9", t0 + 3ms);
  EXPECT_EQ(d.next(t0 + 3ms), InputEvent(chr(0x82)));
}

// Over a slow link the pieces of one sequence come far apart: only a lone ESC is settled after
// the short delay; anything begun waits for its end up to a second, and its tail is never text.
TEST(InputDecoder, ASequenceBegunWaitsForItsEndLongerThanALoneEscape) {
  const struct {
    const char* name;
    std::string first, rest;
    InputEvent event;
  } cases[] = {
      {"a cursor key", "\x1b[", "A", key(Key::kUp)},
      {"a cursor key in application mode", "\x1bO", "D", key(Key::kLeft)},
      {"a key with a number", "\x1b[2", "1~", key(Key::kF10)},
      {"a mouse report cut in its numbers", "\x1b[<0;10;", "10M",
       MouseEvent{Kind::kPress, 0, 9, 9, t0 + 100ms}},
      {"an older mouse report", "\x1b[M ", "!!", MouseEvent{Kind::kPress, 0, 0, 0, t0 + 100ms}},
      {"a character in UTF-8", "\xc3", "\xa9", chr(0x82)},
      {"Alt with a character in UTF-8", "\x1b\xc3", "\xa9", chr(0x90, true)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputDecoder d;
    d.feed(c.first, t0);
    EXPECT_EQ(d.deadline(), t0 + kSequenceDelay);
    EXPECT_EQ(d.next(t0 + kEscapeDelay), std::nullopt);
    EXPECT_EQ(d.next(t0 + 99ms), std::nullopt);
    d.feed(c.rest, t0 + 100ms);
    EXPECT_EQ(d.next(t0 + 100ms), c.event);
    EXPECT_EQ(d.next(t0 + 100ms), std::nullopt) << "nothing of it typed as text";
    EXPECT_EQ(d.deadline(), std::nullopt);
  }
}

TEST(InputDecoder, DropsASequenceLeftUnfinishedOnlyOnceItsDelayIsOver) {
  InputDecoder d;
  d.feed("\x1b[1;", t0);
  EXPECT_EQ(d.next(t0 + kSequenceDelay - 1ms), std::nullopt);
  EXPECT_EQ(d.deadline(), t0 + kSequenceDelay);
  EXPECT_EQ(d.next(t0 + kSequenceDelay), std::nullopt);
  EXPECT_EQ(d.deadline(), std::nullopt) << "dropped";
  d.feed("5Ax", t0 + kSequenceDelay + 1ms);
  EXPECT_EQ(decodeRest(d, t0 + 2s), (std::vector<InputEvent>{chr('5'), chr('A'), chr('x')}));

  // The delay counts from the sequence's own first byte, not from the input before it.
  d.feed("ab\x1b[", t0 + 3s);
  d.feed("<", t0 + 3s + 800ms);
  EXPECT_EQ(d.next(t0 + 3s + 999ms), InputEvent(flooded(chr('a'))));
  EXPECT_EQ(d.next(t0 + 3s + 999ms), InputEvent(flooded(chr('b'))));
  EXPECT_EQ(d.next(t0 + 3s + 999ms), std::nullopt);
  EXPECT_EQ(d.deadline(), t0 + 3s + kSequenceDelay);
}

TEST(InputDecoder, ASequenceLongerThanAnyTerminalSendsIsDroppedToItsEnd) {
  const std::string digits(200, '1');
  InputDecoder d;
  d.feed("\x1b[" + digits.substr(0, 150), t0);
  d.feed(digits.substr(150) + "Ab", t0 + 10ms);
  EXPECT_EQ(decodeRest(d, t0 + 10ms), std::vector<InputEvent>{chr('b')});

  // Unfinished, it is forgotten once nothing of it has come for a sequence's delay.
  d.feed("\x1b[" + digits, t0 + 1s);
  d.feed("1", t0 + 3s);
  EXPECT_EQ(decodeRest(d, t0 + 3s), std::vector<InputEvent>{chr('1')});
}

TEST(InputDecoder, ReadsTheBytesOfASingleByteCharacterSet) {
  // Latin-1 as a terminal in such a locale sends it: one byte a character, the C1 controls
  // none.
  std::array<char32_t, 128> latin1{};
  for (int b = 0xA0; b <= 0xFF; ++b) latin1[b - 0x80] = static_cast<char32_t>(b);
  InputDecoder d(InputCharset::singleByte(latin1));
  d.feed("\xe9\x9b\x85\xc9z\x1b\xe9\x1b[A", t0);
  EXPECT_EQ(decodeRest(d, t0), (std::vector<InputEvent>{chr(0x82), chr(0x90), chr('z'),
                                                        chr(0x90, true), key(Key::kUp)}));
}

TEST(InputDecoder, APasteIsOneEventOfItsTextControlCharactersAndAllAndNoKeys) {
  const Case cases[] = {
      {"\x1b[200~LETTER.TXT\t2 KB\rNOTES.TXT\t1 KB\r\n\x1b[201~",
       {PasteEvent{"LETTER.TXT\t2 KB\rNOTES.TXT\t1 KB\r\n"}}},
      // What the code page lacks is left out, as when it is typed.
      {"\x1b[200~caf\xc3\xa9\xe2\x82\xac!\x1b[201~", {PasteEvent{"caf\x82!"}}},
      // What looks like keys within it is text: no Esc, no Alt+W, no cursor key.
      {"\x1b[200~\x1bw\x1b[A\x1b[200~\x0c\x1b[201~", {PasteEvent{"\x1bw\x1b[A\x1b[200~\x0c"}}},
      {"\x1b[200~\x1b[201~", {}},
      {"a\x1b[200~b\x1b[201~\r", {chr('a'), PasteEvent{"b"}, key(Key::kEnter)}},
  };
  for (const Case& c : cases) {
    InputDecoder d;
    d.feed(c.bytes, t0);
    EXPECT_EQ(decodeRest(d, t0), c.events) << "bytes: " << testing::PrintToString(c.bytes);
    EXPECT_FALSE(d.takeRepaintRequest());
  }

  // Cut anywhere, its marks too, it is the same one paste.
  const std::string paste = "\x1b[200~caf\xc3\xa9\t\x1b[201~";
  for (std::size_t cut = 1; cut < paste.size(); ++cut) {
    SCOPED_TRACE(cut);
    InputDecoder d;
    d.feed(paste.substr(0, cut), t0);
    EXPECT_EQ(d.next(t0 + 1ms), std::nullopt);
    d.feed(paste.substr(cut), t0 + 2ms);
    EXPECT_EQ(decodeRest(d, t0 + 2ms), std::vector<InputEvent>{PasteEvent{"caf\x82\t"}});
  }
}

TEST(InputDecoder, APasteWithoutItsEndOrClearedOrTooLongIsNeverTakenForTyping) {
  // Its end lost: what came is the paste once nothing more has come for a sequence's delay.
  InputDecoder lost;
  lost.feed("\x1b[200~ab", t0);
  lost.feed("c\r", t0 + 500ms);
  EXPECT_EQ(lost.next(t0 + 500ms + kSequenceDelay - 1ms), std::nullopt);
  EXPECT_EQ(lost.deadline(), t0 + 500ms + kSequenceDelay);
  EXPECT_EQ(lost.next(t0 + 500ms + kSequenceDelay), InputEvent(PasteEvent{"abc\r"}));
  lost.feed("d", t0 + 3s);
  EXPECT_EQ(decodeRest(lost, t0 + 3s), std::vector<InputEvent>{chr('d')});

  // Cleared (a box opened) while it came: the rest of it goes too, and its end ends it.
  InputDecoder cleared;
  cleared.feed("\x1b[200~ab\x1b[20", t0);
  cleared.clear();
  cleared.feed("1~", t0 + 1ms);
  cleared.feed("x", t0 + 1s);
  EXPECT_EQ(decodeRest(cleared, t0 + 1s), std::vector<InputEvent>{chr('x')});
  cleared.feed("\x1b[200~ab", t0 + 2s);
  cleared.clear();
  cleared.feed("\rcd\r\x1b[201~", t0 + 2s + 1ms);
  EXPECT_EQ(decodeRest(cleared, t0 + 4s), std::vector<InputEvent>{});

  // Text past the longest paste is dropped.
  InputDecoder longest;
  longest.feed("\x1b[200~" + std::string(kLongestPaste + 10, 'x') + "\x1b[201~y", t0);
  const std::optional<InputEvent> pasted = longest.next(t0);
  ASSERT_TRUE(pasted && std::holds_alternative<PasteEvent>(*pasted));
  EXPECT_EQ(std::get<PasteEvent>(*pasted).text.size(), kLongestPaste);
  EXPECT_EQ(decodeRest(longest, t0), std::vector<InputEvent>{chr('y')});
}

// Which keys are a flood: two or more in one read, and the keys after them until a pause that
// the caller saw; a person's keys, one a read, are none.
TEST(InputDecoder, KeysFasterThanTypingAreAFloodUntilAPauseIsSeen) {
  struct Feed {
    std::string bytes;
    std::chrono::milliseconds at;
    bool watched = true;
  };
  const struct {
    const char* name;
    std::vector<Feed> feeds;
    std::vector<bool> flood;  // of each key, in order
  } cases[] = {
      {"keys typed one a read", {{"a", 0ms}, {"\t", 150ms}, {"\r", 300ms}}, {false, false, false}},
      {"keys in one read", {{"ab\t\r", 0ms}}, {true, true, true, true}},
      {"a read of one key right after them", {{"ab", 0ms}, {"\r", 10ms}}, {true, true, true}},
      {"a key after a pause", {{"ab", 0ms}, {"\r", kFloodPause}}, {true, true, false}},
      {"a key that was there at once, the pause unseen",
       {{"ab", 0ms}, {"\r", 500ms, false}},
       {true, true, true}},
      {"a key that was there at once after a person's key",
       {{"a", 0ms}, {"\r", 1ms, false}},
       {false, false}},
      {"an Esc left alone at the end of a flood", {{"ab\x1b", 0ms}}, {true, true, true}},
      {"a key glued to a paste", {{"\x1b[200~x\x1b[201~", 0ms}, {"\r", 20ms}}, {true}},
      {"a key read with the start of a paste whose rest is still coming",
       {{"\r\x1b[200~ab", 0ms}, {"c\x1b[201~", 5ms}},
       {true}},
      {"a key after a pause after a paste", {{"\x1b[200~x\x1b[201~", 0ms}, {"\r", 300ms}}, {false}},
      {"a click and a key", {{"\x1b[<0;3;4M\x1b[<0;3;4m", 0ms}, {"\r", 5ms}}, {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InputDecoder d;
    std::vector<bool> flood;
    const auto take = [&](Clock::time_point now) {
      while (std::optional<InputEvent> e = d.next(now))
        if (const auto* k = std::get_if<KeyEvent>(&*e)) flood.push_back(k->flood);
    };
    for (const Feed& feed : c.feeds) {
      d.feed(feed.bytes, t0 + feed.at, feed.watched);
      take(t0 + feed.at);
    }
    take(t0 + 10s);
    EXPECT_EQ(flood, c.flood);
  }
}

}  // namespace
}  // namespace fp::terminal
