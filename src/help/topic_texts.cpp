/*
 * Describes each help topic as a list of steps and runs that list on a text buffer. topicSteps
 * picks the list, composeTopic carries it out, and topicText does the same on a string of its own
 * with no panel involved. The steps refer to the constant pieces of the header and copy no text
 * until they run.
 */
#include "help/topic_texts.h"

namespace fp::help {
namespace {

constexpr Step kEmpty{StepKind::kEmptyBuffer, {}};
constexpr Step kShow{StepKind::kShowBuffer, {}};
// Ends a line; two in a row leave a blank line, as kAboutSteps does between A[4] and A[5].
constexpr Step kNewLine{StepKind::kAppend, kCr};

// The step keeps only a view, so the text must outlive it; the constant pieces last for the whole
// run.
constexpr Step replace(std::string_view text) {
  return {StepKind::kReplaceBuffer, text};
}
constexpr Step append(std::string_view text) {
  return {StepKind::kAppend, text};
}

constexpr const auto& I = kInterfacePieces;
constexpr const auto& P = kPurgingPieces;
constexpr const auto& O = kOtherProductLines;
constexpr const auto& A = kAboutPieces;

constexpr std::array kInterfaceSteps = {
    kEmpty,       append(I[0]),  append(I[1]),  append(I[2]),  append(I[3]),
    append(I[4]), append(I[5]),  append(I[6]),  append(I[7]),  append(I[8]),
    append(I[9]), append(I[10]), append(I[11]), append(I[12]), append(I[13]),
};

// The one topic that blanks the panel before it is composed.
constexpr std::array kPurgingSteps = {
    kEmpty,        kShow,         append(P[0]),  append(P[1]),  append(P[2]),  append(P[3]),
    append(P[4]),  append(P[5]),  append(P[6]),  append(P[7]),  append(P[8]),  append(P[9]),
    append(P[10]), append(P[11]), append(P[12]), append(P[13]), append(P[14]), kNewLine,
    append(P[15]), append(P[16]), append(P[17]), append(P[18]),
};

// Every line ends with a CR, the last one too, so the panel's last line is empty.
constexpr std::array kOtherProductsSteps = {
    kEmpty,   append(O[0]), kNewLine, append(O[1]), kNewLine, append(O[2]),
    kNewLine, append(O[3]), kNewLine, append(O[4]), kNewLine, append(O[5]),
    kNewLine, append(O[6]), kNewLine, append(O[7]), kNewLine,
};

// Not emptied first: its first step replaces whatever the buffer held.
constexpr std::array kAboutSteps = {
    replace(A[0]), kNewLine,      append(A[1]),  kNewLine,      append(A[2]),  kNewLine,
    append(A[3]),  kNewLine,      append(A[4]),  kNewLine,      kNewLine,      append(A[5]),
    append(A[6]),  append(A[7]),  kNewLine,      kNewLine,      append(A[8]),  append(A[9]),
    kNewLine,      kNewLine,      append(A[10]), append(A[11]), append(A[12]), kNewLine,
    kNewLine,      append(A[13]),
};

}  // namespace

std::span<const Step> topicSteps(Topic topic) {
  switch (topic) {
    case Topic::kAbout:
      return kAboutSteps;
    case Topic::kInterface:
      return kInterfaceSteps;
    case Topic::kPurging:
      return kPurgingSteps;
    case Topic::kOtherProducts:
      return kOtherProductsSteps;
  }
  // Reached only by a value outside the four topics; the empty list makes composeTopic leave the
  // buffer as it was.
  return {};
}

void composeTopic(Topic topic, std::string& buffer,
                  const std::function<void(const std::string&)>& showBuffer) {
  for (const Step& step : topicSteps(topic)) {
    switch (step.kind) {
      case StepKind::kEmptyBuffer:
        buffer.clear();
        break;
      case StepKind::kShowBuffer:
        // topicText passes no callback, yet the purging topic has a show step: calling an empty
        // std::function would throw.
        if (showBuffer) showBuffer(buffer);
        break;
      case StepKind::kReplaceBuffer:
        // Discards the previous topic, which is why the about steps need no kEmpty in front.
        buffer.assign(step.text);
        break;
      case StepKind::kAppend:
        buffer.append(step.text);
        break;
    }
  }
}

std::string topicText(Topic topic) {
  // Starts empty and is local, so the text shown in the panel is not disturbed.
  std::string text;
  composeTopic(topic, text, nullptr);
  return text;
}

}  // namespace fp::help
