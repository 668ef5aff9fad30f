#include "app/lifecycle_handlers.h"

#include <chrono>

#include "app/event_bindings.h"
#include "platform/forms/long_wait.h"

namespace fp::app {

void form1Load(Form1Context& context) {
  using forms::Setting;
  forms::Toolkit& toolkit = context.toolkit;
  toolkit.setAppearance(Setting::kDesktopBackColour, 8);
  toolkit.setAppearance(Setting::kDesktopForeColour, 8);
  toolkit.setAppearance(Setting::kDesktopFillCharacter, 32);
  toolkit.setAppearance(Setting::kMenuBackColour, 1);
  toolkit.setAppearance(Setting::kMenuTextColour, 11);
  toolkit.messageBox(kCautionText, forms::Buttons::kOk, kCautionTitle);
}

void exitbuttnClick(Form1Context& context) {
  context.toolkit.messageBox(kClosingText, forms::Buttons::kOk);
  // A wiped file's last close may still be freeing its blocks (a disk mounted with discard
  // tells the device of each): the program ends once it is done, and says what it waits for.
  if (context.closer != nullptr) {
    forms::waitWithBox(context.toolkit, kLastClosesText, [&](std::chrono::milliseconds within) {
      return context.closer->waitForAll(within);
    });
  }
  context.toolkit.unload(context.ui.form);
  context.toolkit.endProgram(0);
}

}  // namespace fp::app
