/*
 * Connects the HELP menu and the help panel's own events to the topic composer. The four topic
 * handlers differ only in the topic they hand to showTopic, which fills the shared buffer and
 * copies it to the panel. The change handler later restores the panel from that same buffer, so
 * the buffer must hold whatever the panel is meant to show.
 */
#include "help/help_panel.h"

namespace fp::help {
namespace {

void setWipeDriveAndPatternEnabled(const Controls& c, bool enabled) {
  c.wipebuttn.setEnabled(enabled);
  c.Drive1.setEnabled(enabled);
  c.Frame1.setEnabled(enabled);
}

}  // namespace

void showTopic(Panel& panel, Topic topic) {
  forms::TextBox& helptext = panel.controls.helptext;
  helptext.setVisible(true);
  helptext.setFocus();
  // "PURGING FILES" blanks the panel before composing; the others leave it until the end.
  composeTopic(topic, panel.buffer, [&](const std::string& buffer) { helptext.setText(buffer); });
  // Set after the last step, because composing changes only the buffer: without this the purging
  // topic would stay blank.
  helptext.setText(panel.buffer);
}

void aboutvkmnuClick(Panel& panel) {
  showTopic(panel, Topic::kAbout);
}

void interfacemnuClick(Panel& panel) {
  showTopic(panel, Topic::kInterface);
}

void purgemnuClick(Panel& panel) {
  showTopic(panel, Topic::kPurging);
}

void othermnuClick(Panel& panel) {
  showTopic(panel, Topic::kOtherProducts);
}

void mnuclosehelpClick(Panel& panel) {
  panel.controls.helptext.setVisible(false);
}

void helptextChange(Panel& panel) {
  panel.controls.helptext.setText(panel.buffer);
}

void helptextGotFocus(Panel& panel) {
  setWipeDriveAndPatternEnabled(panel.controls, false);
}

void helptextLostFocus(Panel& panel) {
  setWipeDriveAndPatternEnabled(panel.controls, true);
}

}  // namespace fp::help
