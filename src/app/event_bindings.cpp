/*
 * Joins the events of Form1 and its controls to the handler functions through one constant table.
 * Each row names a control, an event and a plain function that takes the Form1Context, and most
 * rows just pass the matching part of that context to a handler library. Binding first checks the
 * whole table against the form, then installs one closure per row, which calls the row's function
 * with the shared context.
 */
#include "app/event_bindings.h"

#include <stdexcept>

#include "app/lifecycle_handlers.h"
#include "selection/list_handlers.h"
#include "selection/pattern_buttons.h"
#include "wipe/wipe_request.h"

namespace fp::app {
namespace {

using forms::Event;

// The click of a pattern button: its row of the table of pattern buttons.
template <std::size_t Button>
void patternButtonClick(Form1Context& c) {
  // EventBinding::handler is a plain function pointer and can carry no data, so the row number is
  // a template argument and each button gets a function of its own.
  selection::patternButtonClick(c.selection, Button);
}

// Events not listed have no handler. The rows of file selection, wiping and help join here.
constexpr EventBinding kForm1Bindings[] = {
    {"Form1", Event::kLoad, &form1Load},
    {"exitbuttn", Event::kClick, &exitbuttnClick},
    {"helptext", Event::kChange, [](Form1Context& c) { help::helptextChange(c.help); }},
    {"helptext", Event::kGotFocus, [](Form1Context& c) { help::helptextGotFocus(c.help); }},
    {"helptext", Event::kLostFocus, [](Form1Context& c) { help::helptextLostFocus(c.help); }},
    {"aboutvkmnu", Event::kClick, [](Form1Context& c) { help::aboutvkmnuClick(c.help); }},
    {"interfacemnu", Event::kClick, [](Form1Context& c) { help::interfacemnuClick(c.help); }},
    {"purgemnu", Event::kClick, [](Form1Context& c) { help::purgemnuClick(c.help); }},
    {"othermnu", Event::kClick, [](Form1Context& c) { help::othermnuClick(c.help); }},
    {"mnuclosehelp", Event::kClick, [](Form1Context& c) { help::mnuclosehelpClick(c.help); }},
    {"Drive1", Event::kChange, [](Form1Context& c) { selection::drive1Change(c.selection); }},
    {"Dir1", Event::kChange, [](Form1Context& c) { selection::dir1Change(c.selection); }},
    {"File1", Event::kClick, [](Form1Context& c) { selection::file1Click(c.selection); }},
    {selection::kPatternButtons[0].control, Event::kClick, &patternButtonClick<0>},
    {selection::kPatternButtons[1].control, Event::kClick, &patternButtonClick<1>},
    {selection::kPatternButtons[2].control, Event::kClick, &patternButtonClick<2>},
    {selection::kPatternButtons[3].control, Event::kClick, &patternButtonClick<3>},
    {selection::kPatternButtons[4].control, Event::kClick, &patternButtonClick<4>},
    {selection::kPatternButtons[5].control, Event::kClick, &patternButtonClick<5>},
    {"wipebuttn", Event::kClick, [](Form1Context& c) { wipe::wipebuttnClick(c.wipe); }},
};

// Tells the rows for the form's own events, such as kLoad, from those for a control: they carry
// the form's name in the control column.
bool isForm(const forms::Form& form, std::string_view name) {
  return name == form.name();
}

}  // namespace

std::span<const EventBinding> form1Bindings() {
  return kForm1Bindings;
}

std::vector<std::string> unknownBindings(const forms::Form& form,
                                         std::span<const EventBinding> bindings) {
  std::vector<std::string> unknown;
  // A missing control is listed once per row that names it, so without helptext the name would
  // appear three times.
  for (const EventBinding& row : bindings)
    if (!isForm(form, row.control) && form.find(row.control) == nullptr)
      unknown.emplace_back(row.control);
  return unknown;
}

void bindEvents(forms::Form& form, Form1Context& context, std::span<const EventBinding> bindings) {
  // The check runs before the first handler is installed, so a faulty table leaves the form with
  // no binding made here.
  const auto unknown = unknownBindings(form, bindings);
  if (!unknown.empty())
    throw std::logic_error("the event table of " + form.name() + " binds " + unknown.front() +
                           ", which the form does not have");
  for (const EventBinding& row : bindings) {
    // The closure copies the function pointer but holds the context by reference, so the context
    // must stay at its address for as long as the form can deliver events.
    forms::Handler handler = [&context, call = row.handler] { call(context); };
    if (isForm(form, row.control)) {
      form.on(row.event, std::move(handler));
    } else {
      // The check above makes sure that find() is not null here.
      form.find(row.control)->on(row.event, std::move(handler));
    }
  }
}

}  // namespace fp::app
