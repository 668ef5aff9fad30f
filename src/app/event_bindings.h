#pragma once
// The binding of Form1's control events to the system's handlers, as a table.
//
// A handler takes the Form1Context: the toolkit (message boxes, appearance, unload, end) and
// typed references to the controls. The handler libraries below app each declare a small struct
// of the control references they need; Form1Context builds it once at load, and a row of the
// table hands it to the library's handler:
//
//   {"Drive1", Event::kChange, [](Form1Context& c) { selection::drive1Change(c.selection); }},

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/form1.h"
#include "files/file_services.h"
#include "help/help_panel.h"
#include "platform/forms/toolkit.h"
#include "platform/host/background_closer.h"
#include "selection/controls.h"
#include "wipe/controls.h"

namespace fp::app {

struct Form1Context {
  forms::Toolkit& toolkit;
  Form1 ui;
  FileServices& files;
  // Where the wiped files' last descriptors are closed, which EXIT waits for; none: nothing
  // to wait for.
  disk::BackgroundCloser* closer = nullptr;
  // The help handlers' controls and the help text buffer, which lives for the whole run.
  help::Panel help{{ui.helptext, ui.wipebuttn, ui.Drive1, ui.Frame1}, {}};
  selection::Controls selection{toolkit, ui.Drive1, ui.Dir1, ui.File1, ui.selwipe};
  // The WIPE button's toolkit, file services and controls.
  wipe::Controls wipe{toolkit, files, ui.selwipe, ui.File1};
};

struct EventBinding {
  std::string_view control;  // a control of Form1, or "Form1" for the form's own events
  forms::Event event;
  void (*handler)(Form1Context&);
};

// Form1's event table.
std::span<const EventBinding> form1Bindings();

// The controls that a table binds and the form does not have; empty when the table is sound.
std::vector<std::string> unknownBindings(const forms::Form& form,
                                         std::span<const EventBinding> bindings);

// Binds every row of the table to its control's event. A row that names a control the form
// does not have is a fault of the table (std::logic_error), found at load.
void bindEvents(forms::Form& form, Form1Context& context, std::span<const EventBinding> bindings);

}  // namespace fp::app
