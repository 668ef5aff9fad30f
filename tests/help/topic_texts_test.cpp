/*
 * Checks the help texts from the single piece up to the composed topic. The first tests hold each
 * piece to a length and some of them to exact words, so a slip is reported at its piece. Later
 * tests split what topicText() returns at the CRs and compare it with the same pieces joined by
 * hand, then walk topicSteps() for blanks and line ends. The last one runs composeTopic() on a
 * buffer that already holds text and compares the outcome with topicText().
 */
#include "help/topic_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using fp::help::kAboutPieces;
using fp::help::kInterfacePieces;
using fp::help::kOtherProductLines;
using fp::help::kPurgingPieces;
using fp::help::StepKind;
using fp::help::Topic;
using fp::help::topicText;

// The loops over characters and over handler steps run on this list, so a topic missing here goes
// unchecked there.
constexpr Topic kTopics[] = {Topic::kAbout, Topic::kInterface, Topic::kPurging,
                             Topic::kOtherProducts};

// Splits at CR and starts with one empty line, so the result is never empty: "" gives one empty
// string, and "a\rb\r" gives "a", "b" and "".
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result(1);
  for (char c : text) {
    if (c == '\r') {
      result.emplace_back();
    } else {
      result.back() += c;
    }
  }
  return result;
}

std::string joined(std::span<const std::string_view> pieces) {
  std::string text;
  for (auto piece : pieces) text += piece;
  return text;
}

// Every piece's fixed length; 0 where none is fixed.
TEST(TopicTexts, PieceLengths) {
  struct Case {
    const char* name;
    std::span<const std::string_view> pieces;
    std::vector<std::size_t> lengths;
  };
  const Case cases[] = {
      {"I", kInterfacePieces, {66, 69, 70, 64, 70, 72, 66, 71, 74, 88, 78, 69, 71, 65}},
      {"P",
       kPurgingPieces,
       {57, 61, 57, 51, 58, 60, 54, 55, 54, 59, 54, 58, 61, 61, 25, 35, 58, 57, 65}},
      {"O", kOtherProductLines, {51, 58, 53, 53, 52, 57, 56, 113}},
      {"A", kAboutPieces, {23, 29, 20, 31, 30, 0, 66, 41, 0, 0, 62, 0, 19, 28}},
  };
  for (const auto& c : cases) {
    // Stops the test on a mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(c.pieces.size(), c.lengths.size()) << c.name;
    for (std::size_t i = 0; i < c.pieces.size(); ++i) {
      if (c.lengths[i] == 0) {
        // Labels count from 1 while the arrays count from 0: a failure at "A6" means
        // kAboutPieces[5].
        EXPECT_FALSE(c.pieces[i].empty()) << c.name << i + 1;
      } else {
        EXPECT_EQ(c.pieces[i].size(), c.lengths[i]) << c.name << i + 1 << ": " << c.pieces[i];
      }
    }
  }
}

TEST(TopicTexts, FixedWording) {
  struct Case {
    std::string_view piece;
    std::string_view text;
    // How the text is compared with the piece: equal to it, at its end, anywhere in it, or at its
    // start. The last three pin only part of the wording.
    enum { kWhole, kEnd, kHolds, kStart } where;
  };
  const Case cases[] = {
      {kInterfacePieces[0], "This interface was designed to be as easy as possible to use, with",
       Case::kWhole},
      {kInterfacePieces[13], "For more information see PURGING FILES.", Case::kEnd},
      {kPurgingPieces[0], "Using this program is very simple. First, select the file",
       Case::kWhole},
      {kPurgingPieces[2], "(See USING THE INTERFACE).", Case::kHolds},
      {kPurgingPieces[14], " see USING THE INTERFACE.", Case::kWhole},
      {kPurgingPieces[15], "This program will not work on files", Case::kWhole},
      {kOtherProductLines[0], "VESKARIN ", Case::kStart},
      {kOtherProductLines[2], "VESKARIN ", Case::kStart},
      {kOtherProductLines[7], "VESKARIN PROGRAMMING", Case::kHolds},
      {kAboutPieces[0], "   VESKARIN PROGRAMMING", Case::kWhole},
      {kAboutPieces[2], "        (", Case::kStart},
      {kAboutPieces[3], "SPECIALIZING IN DATA ENCRYPTION", Case::kWhole},
      {kAboutPieces[4], "SOLUTIONS FOR IBM COMPATIBLES.", Case::kWhole},
      {kAboutPieces[12], " VESKARIN products.", Case::kWhole},
      {kAboutPieces[13], "   THANK YOU, ", Case::kStart},
  };
  for (const auto& c : cases) {
    switch (c.where) {
      case Case::kWhole:
        EXPECT_EQ(c.piece, c.text);
        break;
      case Case::kEnd:
        EXPECT_TRUE(c.piece.ends_with(c.text)) << c.piece;
        break;
      case Case::kHolds:
        EXPECT_NE(c.piece.find(c.text), std::string_view::npos) << c.piece;
        break;
      case Case::kStart:
        EXPECT_TRUE(c.piece.starts_with(c.text)) << c.piece;
        break;
    }
  }
  // Exactly one leading blank here and a trailing blank below: edges that are easily lost when a
  // text is edited.
  EXPECT_EQ(kAboutPieces[1][0], ' ');
  EXPECT_NE(kAboutPieces[1][1], ' ');
  EXPECT_TRUE(kOtherProductLines[6].ends_with(' '));
  EXPECT_TRUE(kAboutPieces[7].ends_with(' '));
}

TEST(TopicTexts, LineStructure) {
  // One element: the whole topic must be a single line, without any CR.
  const std::vector<std::string> interface = {joined(kInterfacePieces)};
  // Pieces 0 to 14 form the first paragraph and 15 to 18 the second, with one CR and no empty line
  // between them.
  const std::vector<std::string> purging = {
      joined(std::span(kPurgingPieces).first(15)),
      joined(std::span(kPurgingPieces).subspan(15)),
  };
  std::vector<std::string> other(kOtherProductLines.begin(), kOtherProductLines.end());
  other.emplace_back();  // the text ends with a CR
  const auto& a = kAboutPieces;
  // Joins count pieces from index first on: span(5, 3) is pieces 5, 6 and 7 as one line.
  const auto span = [&](std::size_t first, std::size_t count) {
    return joined(std::span(a).subspan(first, count));
  };
  // An empty string stands for two CRs in a row. The list ends with piece 13, so this topic must
  // not end with a CR.
  const std::vector<std::string> about = {
      std::string(a[0]),  std::string(a[1]),
      std::string(a[2]),  std::string(a[3]),
      std::string(a[4]),  "",
      span(5, 3),         "",
      span(8, 2),         "",
      span(10, 3),        "",
      std::string(a[13]),
  };
  EXPECT_EQ(lines(topicText(Topic::kInterface)), interface);
  EXPECT_EQ(lines(topicText(Topic::kPurging)), purging);
  EXPECT_EQ(lines(topicText(Topic::kOtherProducts)), other);
  EXPECT_EQ(lines(topicText(Topic::kAbout)), about);
}

// Plain printable ASCII and CR only; a paragraph's later pieces each bring exactly one blank,
// so the joined text has single word spacing.
TEST(TopicTexts, CharactersAndJoins) {
  for (Topic topic : kTopics) {
    const auto id = static_cast<int>(topic);
    for (char c : topicText(topic)) {
      // Bytes above 127 fail whether char is signed or not: they are either below ' ' or above
      // '~'.
      EXPECT_TRUE(c == '\r' || (c >= ' ' && c <= '~')) << id << ": code " << int(c);
    }
    bool lineStart = true;
    for (const auto& step : fp::help::topicSteps(topic)) {
      // These two kinds are passed over before the check for empty text, and they leave lineStart
      // as it was.
      if (step.kind == StepKind::kEmptyBuffer || step.kind == StepKind::kShowBuffer) continue;
      ASSERT_FALSE(step.text.empty()) << id;
      if (step.text == fp::help::kCr) {
        lineStart = true;
        continue;
      }
      // A CR has to be a step of its own. Inside a longer text it would start a line that
      // lineStart doesn't notice.
      EXPECT_EQ(step.text.find('\r'), std::string_view::npos) << step.text;
      if (!lineStart) {
        EXPECT_TRUE(step.text.starts_with(' ') && !step.text.starts_with("  ")) << step.text;
      }
      lineStart = false;
    }
    for (const auto& line : lines(topicText(topic))) {
      // Skips the indentation, so the three blanks before "THANK YOU" pass while a double blank
      // between words fails. An empty line has no words and is left out.
      const auto words = line.find_first_not_of(' ');
      if (words != std::string::npos) {
        EXPECT_EQ(line.find("  ", words), std::string::npos) << line;
      }
    }
  }
  // Pieces that open a paragraph. The loop above lets a piece at a line start be indented, so
  // these are checked by name.
  for (auto first : {kInterfacePieces[0], kPurgingPieces[0], kPurgingPieces[15], kAboutPieces[5],
                     kAboutPieces[8], kAboutPieces[10]}) {
    EXPECT_NE(first[0], ' ') << first;
  }
}

TEST(TopicTexts, HandlerSteps) {
  // Only PURGING FILES shows the buffer, once, right after emptying it.
  for (Topic topic : kTopics) {
    // Old text in the buffer makes a topic that appends without clearing it first fail the
    // comparison below.
    std::string buffer = "text of the topic shown before";
    std::vector<std::string> shown;
    // Stores a copy at each call, so later changes to the buffer don't alter what was recorded.
    fp::help::composeTopic(topic, buffer, [&](const std::string& text) { shown.push_back(text); });
    EXPECT_EQ(buffer, topicText(topic)) << static_cast<int>(topic);
    // One empty string means shown once while empty; an empty list means never shown.
    EXPECT_EQ(shown,
              topic == Topic::kPurging ? std::vector<std::string>{""} : std::vector<std::string>{})
        << static_cast<int>(topic);
  }
  // ABOUT VESKARIN does not empty the buffer: its first step replaces it.
  const auto about = fp::help::topicSteps(Topic::kAbout);
  EXPECT_EQ(about.front().kind, StepKind::kReplaceBuffer);
  for (Topic topic : {Topic::kInterface, Topic::kPurging, Topic::kOtherProducts}) {
    EXPECT_EQ(fp::help::topicSteps(topic).front().kind, StepKind::kEmptyBuffer);
  }
}

}  // namespace
