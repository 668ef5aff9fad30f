#pragma once
// Typed references to the controls of a loaded Form1, resolved once when it loads. Handlers
// reach controls through these, never by looking names up. A missing control or one of another
// kind is a fault of the form description, found at load (std::logic_error).

#include "platform/forms/command_button.h"
#include "platform/forms/directory_list.h"
#include "platform/forms/drive_list.h"
#include "platform/forms/file_list.h"
#include "platform/forms/form.h"
#include "platform/forms/frame.h"
#include "platform/forms/label.h"
#include "platform/forms/menu.h"
#include "platform/forms/option_button.h"
#include "platform/forms/text_box.h"

namespace fp::app {

struct Form1 {
  forms::Form& form;
  forms::DriveList& Drive1;
  forms::DirectoryList& Dir1;
  forms::FileList& File1;
  forms::TextBox& selwipe;
  forms::CommandButton& wipebuttn;
  forms::CommandButton& exitbuttn;
  forms::Label& Label1;
  forms::TextBox& helptext;
  forms::Frame& Frame1;
  forms::OptionButton& Option1;
  forms::OptionButton& Option2;
  forms::OptionButton& Option3;
  forms::OptionButton& Option4;
  forms::OptionButton& Option5;
  forms::OptionButton& Option6;
  forms::MenuTitle& MNUHELPTITLE;
  forms::MenuItem& aboutvkmnu;
  forms::MenuItem& interfacemnu;
  forms::MenuItem& purgemnu;
  forms::MenuItem& othermnu;
  forms::MenuItem& mnusepbar;
  forms::MenuItem& mnuclosehelp;

  static Form1 resolve(forms::Form& form);
};

}  // namespace fp::app
