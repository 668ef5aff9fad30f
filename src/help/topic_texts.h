#pragma once
// The texts of the four help topics, and the order in which a topic handler composes each of
// them in the help text buffer.
//
// Within a paragraph the pieces are joined with nothing between them: every piece after a
// paragraph's first begins with one blank, so the panel's word wrap lays out the joined text.
// The only line break is the carriage return; no topic text holds a line feed.
//
// A topic handler runs the steps of its topic in order:
//
//   for (const Step& step : topicSteps(topic)) {
//     switch (step.kind) {
//       case StepKind::kEmptyBuffer: buffer.clear(); break;
//       case StepKind::kShowBuffer: helptext.setText(buffer); break;   // blanks the panel
//       case StepKind::kReplaceBuffer: buffer.assign(step.text); break;
//       case StepKind::kAppend: buffer.append(step.text); break;
//     }
//   }
//
// composeTopic() does exactly that with a callback for kShowBuffer.

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace fp::help {

enum class Topic { kAbout, kInterface, kPurging, kOtherProducts };

inline constexpr std::string_view kCr = "\r";

// "USING THE INTERFACE": fourteen pieces, one paragraph.
inline constexpr std::array<std::string_view, 14> kInterfacePieces = {
    "This interface was designed to be as easy as possible to use, with",
    " as much flexibility for users as possible; drive, directory and file",
    " list boxes can all be worked with the mouse simply by double-clicking",
    " on the wanted drive first, then the directory, lastly the file.",
    " The focus can also be moved onto the wanted control with the Tab key,",
    " and once the wanted list box is chosen its items can be stepped through",
    " in order with the Up and Down arrow keys; once the wanted item is",
    " highlighted, Enter selects it. The command buttons can also be pressed",
    " with the mouse, or by moving to the button using the Tab key and pressing",
    " Enter, or by its own hot key (Alt together with the letter highlighted in its caption).",
    " The list boxes can also be bypassed altogether by typing the wanted file name",
    " into the top text box after choosing that box with the Tab key. When",
    " the file name is complete, tab to the WIPE button, or click on it with",
    " the mouse, or use ALT-W. For more information see PURGING FILES.",
};

// "PURGING FILES": two paragraphs, the first of fifteen pieces, the second of four.
inline constexpr std::array<std::string_view, 19> kPurgingPieces = {
    "Using this program is very simple. First, select the file",
    " to be purged with the help of the list boxes, then press the",
    " WIPE button (See USING THE INTERFACE). Look first at the",
    " drive list box (it is just below the EXIT button).",
    " The directory list box at the far left is then updated to",
    " show the newly chosen drive. Highlight the wanted directory",
    " and then choose among the files listed beside it. The",
    " kinds of files displayed in that box can be changed by",
    " choosing the matching pattern button off to the right",
    " of the file list box. Choosing a file changes the contents",
    " of the text box at the top of the form so that it now",
    " shows the choice made. Then press the WIPE button, answer",
    " the warning message with OK and the file is removed entirely",
    " from the system. To work with this interface without a mouse",
    " see USING THE INTERFACE.",
    "This program will not work on files",
    " that are already deleted; to purge a file deleted before,",
    " first restore it with any undelete utility you may have,",
    " and then use this program to remove it entirely from the system.",
};

// "OTHER PRODUCTS": eight lines, each of its own; the panel wraps the longer ones.
inline constexpr std::array<std::string_view, 8> kOtherProductLines = {
    "VESKARIN CRYPTEX 2.1 encodes a file with a password",
    "of up to 64 characters so that only you can read it again.",
    "VESKARIN LOCKDISK guards a whole disk with a password",
    "that is asked for every time the computer is started;",
    "without it, no file on the disk can be read, even if",
    "the disk is taken out and put into another machine. Every",
    "byte is encrypted as it is written, at full disk speed. ",
    "LOCKDISK will be delivered next October. For more information about these products, "
    "contact VESKARIN PROGRAMMING.",
};

// "ABOUT VESKARIN": fourteen pieces: heading, slogan, disclaimer, distribution, payment,
// signature.
inline constexpr std::array<std::string_view, 14> kAboutPieces = {
    "   VESKARIN PROGRAMMING",
    " 1207 LANTERN ROW, QUILLHAVEN",
    "        (555) 0123-4",
    "SPECIALIZING IN DATA ENCRYPTION",
    "SOLUTIONS FOR IBM COMPATIBLES.",
    "VESKARIN PROGRAMMING is not liable for any damage",
    " caused by use or improper use of this software, including but not",
    " limited to lost time, profits, or data. ",
    "This program may be copied and shared freely,",
    " as long as it is passed on unchanged and complete.",
    "If you find this program useful and keep it on your system, we",
    " ask that you send $25 to VESKARIN PROGRAMMING to help fund future",
    " VESKARIN products.",
    "   THANK YOU, ODRAN VESKARIN",
};

enum class StepKind {
  kEmptyBuffer,    // the buffer becomes empty
  kShowBuffer,     // the panel's text is set to the buffer as it stands
  kReplaceBuffer,  // the buffer becomes the step's text
  kAppend,         // the step's text is added at the buffer's end
};

struct Step {
  StepKind kind;
  std::string_view text;  // empty for kEmptyBuffer and kShowBuffer
};

// The steps that compose a topic in the help text buffer, in order.
std::span<const Step> topicSteps(Topic topic);

// Runs the steps of a topic on the buffer; showBuffer is called for each kShowBuffer step.
void composeTopic(Topic topic, std::string& buffer,
                  const std::function<void(const std::string&)>& showBuffer);

// The composed text of a topic.
std::string topicText(Topic topic);

}  // namespace fp::help
