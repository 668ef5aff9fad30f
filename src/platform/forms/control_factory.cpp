/*
 * Picks the control class for the kind in a description row and returns the new control as its
 * common base type, owned by the caller. Callers thus need none of the concrete classes. A new
 * kind needs its header and a case here.
 */
#include "platform/forms/control_factory.h"

#include "platform/forms/command_button.h"
#include "platform/forms/directory_list.h"
#include "platform/forms/drive_list.h"
#include "platform/forms/file_list.h"
#include "platform/forms/frame.h"
#include "platform/forms/label.h"
#include "platform/forms/menu.h"
#include "platform/forms/option_button.h"
#include "platform/forms/text_box.h"

namespace fp::forms {

// The form and the container are kept by reference and by pointer, not owned, so both must outlive
// any use the control makes of them.
std::unique_ptr<Control> createControl(Form& form, const ControlDescription& d,
                                       Control* container) {
  switch (d.kind) {
    case ControlKind::kCommandButton:
      return std::make_unique<CommandButton>(form, d, container);
    case ControlKind::kLabel:
      return std::make_unique<Label>(form, d, container);
    case ControlKind::kTextBox:
      return std::make_unique<TextBox>(form, d, container);
    case ControlKind::kFrame:
      return std::make_unique<Frame>(form, d, container);
    case ControlKind::kOptionButton:
      return std::make_unique<OptionButton>(form, d, container);
    case ControlKind::kDriveList:
      return std::make_unique<DriveList>(form, d, container);
    case ControlKind::kDirectoryList:
      return std::make_unique<DirectoryList>(form, d, container);
    case ControlKind::kFileList:
      return std::make_unique<FileList>(form, d, container);
    case ControlKind::kMenuTitle:
      return std::make_unique<MenuTitle>(form, d, container);
    case ControlKind::kMenuItem:
      return std::make_unique<MenuItem>(form, d, container);
  }
  // A kind without a case yields null. The switch has no default, so a compiler that warns about
  // unhandled enumerators can point to one that was forgotten.
  return nullptr;
}

}  // namespace fp::forms
