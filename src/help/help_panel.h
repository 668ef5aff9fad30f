#pragma once
// The HELP menu's handlers and the help panel `helptext`.
//
// A topic command shows the panel, gives it the focus and composes the topic in the help text
// buffer, then puts the buffer into the panel. The panel cannot be edited: its change handler
// writes the buffer back over whatever the user altered (the nested change that this raises
// finds the panel already holding the buffer and does nothing). While the panel holds the
// focus, WIPE, the drive list and the PATTERN frame are disabled; CLOSE HELP only hides it.
//
// The event table binds them (app/event_bindings.cpp):
//   {"purgemnu", Event::kClick, [](Form1Context& c) { help::purgemnuClick(c.help); }},

#include <string>

#include "help/topic_texts.h"
#include "platform/forms/command_button.h"
#include "platform/forms/drive_list.h"
#include "platform/forms/frame.h"
#include "platform/forms/text_box.h"

namespace fp::help {

struct Controls {
  forms::TextBox& helptext;
  forms::CommandButton& wipebuttn;
  forms::DriveList& Drive1;
  forms::Frame& Frame1;
};

// The controls the help handlers reach, and the help text buffer: the text of the topic
// composed last, empty until the first. It lives as long as the panel, which is the whole run.
struct Panel {
  Controls controls;
  std::string buffer;
};

// Shows a topic: the panel visible, then focused (a hidden control cannot take the focus), then
// the topic composed in the buffer, then the buffer set as the panel's text.
void showTopic(Panel& panel, Topic topic);

void aboutvkmnuClick(Panel& panel);
void interfacemnuClick(Panel& panel);
void purgemnuClick(Panel& panel);
void othermnuClick(Panel& panel);

// Hides the panel and nothing else: the buffer and the panel's text keep the last topic. When
// the panel held the focus the toolkit moves it on, and the lost-focus handler runs.
void mnuclosehelpClick(Panel& panel);

// Undoes any edit: the panel's text becomes the buffer again, the caret at its start.
void helptextChange(Panel& panel);

// Disables, in this order, WIPE, the drive list and the PATTERN frame (and with it the six
// pattern buttons); the lost-focus handler enables them again in the same order.
void helptextGotFocus(Panel& panel);
void helptextLostFocus(Panel& panel);

}  // namespace fp::help
