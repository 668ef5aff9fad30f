/*
 * Checks a form description against constant tables and returns a line of text for each breach, so
 * an empty result means these rules found none. It takes the form's own values first, then each
 * control's settings, values and container, and last the claims that only one control may make.
 * Sets of control kinds are bit masks, which lets one table row cover several kinds. Checking goes
 * on after a breach, so a single run reports them together.
 */
#include "platform/forms/form_settings.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace fp::forms {
namespace {

using Kinds = std::uint16_t;

// One bit per kind by its place in the enumeration: the frame, at 3, gives 8. Kinds has 16 bits,
// so a kind at place 16 or above would be cut to 0 and match no rule.
constexpr Kinds kind(ControlKind k) {
  return static_cast<Kinds>(1U << static_cast<unsigned>(k));
}

// The kinds in the order of their enumeration, the menu item last.
constexpr std::string_view kKindNames[] = {
    "command button", "label",          "text box",  "frame",      "option button",
    "drive list",     "directory list", "file list", "menu title", "menu item",
};
// Stops the build when a kind is put in before the menu item without a name here. The order of the
// names is not checked and must follow the enumeration by hand.
static_assert(std::size(kKindNames) == static_cast<std::size_t>(ControlKind::kMenuItem) + 1);

constexpr Kinds kMenuEntries = kind(ControlKind::kMenuTitle) | kind(ControlKind::kMenuItem);
// The menu item, at 9, gives 512; doubled, less one, that is 1023, the ten lowest bits. This holds
// only while the menu item is the last kind. Taking out the menu entries, 256 and 512, leaves 255
// for kPlaced.
constexpr Kinds kEvery = static_cast<Kinds>((kind(ControlKind::kMenuItem) << 1) - 1);
// Everything drawn in the form's client area: the menu bar places its own entries.
constexpr Kinds kPlaced = kEvery & ~kMenuEntries;
// What takes the focus: labels, frames and menu entries never do, so they are no tab stops.
constexpr Kinds kTakingFocus = kPlaced & ~kind(ControlKind::kLabel) & ~kind(ControlKind::kFrame);

// A row with nothing written supplies the defaults, so a default changed in the description is
// followed here by itself.
constexpr ControlDescription kUnset{};

// The member is a template argument so that each setting gets its own plain function of one
// signature, which the table can point to. A default written out counts as unset: width = 1 on a
// menu item passes.
template <auto Member>
constexpr bool unset(const ControlDescription& d) {
  return d.*Member == kUnset.*Member;
}

// Which kinds have each setting; any other kind must leave it at the description's default.
// A label's or a frame's tab index places its access key in the tab order.
struct Setting {
  std::string_view name;
  Kinds kinds;
  bool (*isUnset)(const ControlDescription&);
};

// A setting without a row here, such as caption, visible or enabled, is not refused on any kind by
// this table. A new setting that belongs to some kinds only needs its row.
constexpr Setting kSettings[] = {
    {"top", kPlaced, &unset<&ControlDescription::top>},
    {"left", kPlaced, &unset<&ControlDescription::left>},
    {"height", kPlaced, &unset<&ControlDescription::height>},
    {"width", kPlaced, &unset<&ControlDescription::width>},
    {"tabIndex", kPlaced, &unset<&ControlDescription::tabIndex>},
    {"backColour", kPlaced, &unset<&ControlDescription::backColour>},
    {"foreColour", kPlaced, &unset<&ControlDescription::foreColour>},
    {"tabStop", kTakingFocus, &unset<&ControlDescription::tabStop>},
    {"value", kind(ControlKind::kOptionButton), &unset<&ControlDescription::value>},
    {"multiLine", kind(ControlKind::kTextBox), &unset<&ControlDescription::multiLine>},
    {"borderStyle", kind(ControlKind::kTextBox) | kind(ControlKind::kLabel),
     &unset<&ControlDescription::borderStyle>},
    {"scrollBars", kind(ControlKind::kTextBox), &unset<&ControlDescription::scrollBars>},
    {"defaultButton", kind(ControlKind::kCommandButton),
     &unset<&ControlDescription::defaultButton>},
    {"cancelButton", kind(ControlKind::kCommandButton), &unset<&ControlDescription::cancelButton>},
    {"alignment", kind(ControlKind::kLabel), &unset<&ControlDescription::alignment>},
    {"autoSize", kind(ControlKind::kLabel), &unset<&ControlDescription::autoSize>},
    {"pattern", kind(ControlKind::kFileList), &unset<&ControlDescription::pattern>},
    {"normalFiles", kind(ControlKind::kFileList), &unset<&ControlDescription::normalFiles>},
    {"archiveFiles", kind(ControlKind::kFileList), &unset<&ControlDescription::archiveFiles>},
    {"readOnlyFiles", kind(ControlKind::kFileList), &unset<&ControlDescription::readOnlyFiles>},
    {"hiddenFiles", kind(ControlKind::kFileList), &unset<&ControlDescription::hiddenFiles>},
    {"systemFiles", kind(ControlKind::kFileList), &unset<&ControlDescription::systemFiles>},
    {"separator", kind(ControlKind::kMenuItem), &unset<&ControlDescription::separator>},
    {"checked", kind(ControlKind::kMenuItem), &unset<&ControlDescription::checked>},
};

// The values the toolkit acts on where a kind has the setting; another value is refused with
// what the toolkit would do with it. Settings not named here are acted on whatever their value.
struct Values {
  // A rule is tried only on these kinds, so one setting can have several rules: borderStyle has
  // one for text boxes and a stricter one for labels.
  Kinds kinds;
  // True when the value is accepted; false adds a line built from the three texts below.
  bool (*actedOn)(const ControlDescription&);
  std::string_view setting;
  std::string_view accepted;
  std::string_view why;
};

// Both ends count: 15 passes and 16 does not.
constexpr bool isColour(int value) {
  return value >= 0 && value <= 15;
}

// These rules come on top of kSettings: a label may have a borderStyle, so 1 passes there, and it
// is refused here. The lambdas capture nothing, which lets them convert to the plain function
// pointers of the table.
constexpr Values kValues[] = {
    {kPlaced, [](const ControlDescription& d) { return isColour(d.backColour); }, "backColour",
     "0 to 15", "the colours of the palette"},
    {kPlaced, [](const ControlDescription& d) { return isColour(d.foreColour); }, "foreColour",
     "0 to 15", "the colours of the palette"},
    {kind(ControlKind::kDriveList), [](const ControlDescription& d) { return d.caption.empty(); },
     "caption", "empty", "a drive list starts on the current drive"},
    {kind(ControlKind::kTextBox),
     [](const ControlDescription& d) { return d.borderStyle == 0 || d.borderStyle == 1; },
     "borderStyle", "0 or 1", "none or a single-lined border"},
    {kind(ControlKind::kLabel), [](const ControlDescription& d) { return d.borderStyle == 0; },
     "borderStyle", "0", "a label is one line of text and draws no border"},
    {kind(ControlKind::kTextBox),
     [](const ControlDescription& d) {
       // kBoth fails on either branch; kVertical passes only with multiLine on and kHorizontal
       // only with it off.
       if (d.multiLine)
         return d.scrollBars == ScrollBars::kNone || d.scrollBars == ScrollBars::kVertical;
       return d.scrollBars == ScrollBars::kNone || d.scrollBars == ScrollBars::kHorizontal;
     },
     "scrollBars", "none or vertical in a multi-line box, none or horizontal in a single line",
     "a multi-line box wraps its lines, and a single line scrolls sideways under the caret"},
};

// The same as Values but for the form itself, so it needs no kinds.
struct FormValues {
  bool (*actedOn)(const FormDescription&);
  std::string_view setting;
  std::string_view accepted;
  std::string_view why;
};

// controlBox, minButton and maxButton have no rule: they are on by default, and
// Form::finishCreation switches them off for a borderless form.
constexpr FormValues kFormValues[] = {
    {[](const FormDescription& f) { return f.borderStyle == 0; }, "borderStyle", "0",
     "this toolkit draws borderless forms only"},
    {[](const FormDescription& f) { return f.caption.empty(); }, "caption", "empty",
     "a borderless form has no title bar to show it"},
    {[](const FormDescription& f) { return f.visible; }, "visible", "on",
     "a form stays hidden until it is shown, whatever its description says"},
    {[](const FormDescription& f) { return f.enabled; }, "enabled", "on",
     "a disabled form could take no input, and nothing enables a form"},
    {[](const FormDescription& f) { return isColour(f.backColour); }, "backColour", "0 to 15",
     "the colours of the palette"},
    {[](const FormDescription& f) { return isColour(f.foreColour); }, "foreColour", "0 to 15",
     "the colours of the palette"},
};

// What only one control of a form, or of a group of option buttons, may claim.
struct OnlyOne {
  ControlKind kind;
  bool (*claims)(const ControlDescription&);
  // False compares across the whole form. True compares only within one container, so two frames
  // may each have a selected option button.
  bool perContainer;
  // Completes the sentence "only one control may be the ...".
  std::string_view what;
};

constexpr OnlyOne kOnlyOne[] = {
    {ControlKind::kCommandButton, [](const ControlDescription& d) { return d.defaultButton; },
     false, "default button (defaultButton)"},
    {ControlKind::kCommandButton, [](const ControlDescription& d) { return d.cancelButton; }, false,
     "cancel button (cancelButton)"},
    {ControlKind::kOptionButton, [](const ControlDescription& d) { return d.value; }, true,
     "selected option button of its container (value)"},
};

// Gives the first row of that name, or null. The pointer leads into the description's own table
// and is good only as long as that table.
const ControlDescription* findRow(const FormDescription& form, std::string_view name) {
  for (const ControlDescription& row : form.controls)
    if (row.name == name) return &row;
  return nullptr;
}

bool inForm(const FormDescription& form, const ControlDescription& row) {
  return row.container.empty() || row.container == form.name;
}

// Menu items go in a menu title, menu titles on the form's menu bar, everything else on the
// form or in a frame. Empty when the container is right, or does not exist (loading says so).
std::string_view wrongContainer(const FormDescription& form, const ControlDescription& row,
                                const ControlDescription* container) {
  // The container pointer is null both for the form and for a name that no row has. This line
  // takes out the second case, so from here on null means the form.
  if (!inForm(form, row) && container == nullptr) return {};
  switch (row.kind) {
    case ControlKind::kMenuItem:
      // A menu item placed straight on the form has a null container and so gets the reason below.
      if (container != nullptr && container->kind == ControlKind::kMenuTitle) return {};
      return "a menu item's container is a menu title";
    case ControlKind::kMenuTitle:
      if (container == nullptr) return {};
      return "a menu title's container is the form";
    default:
      // A button inside a frame or on the form passes; one inside a menu title or another button
      // does not.
      if (container == nullptr || container->kind == ControlKind::kFrame) return {};
      return "a control's container is the form or a frame";
  }
}

// The container a row names, the form's own name and none both meaning the form.
std::string_view containerOf(const FormDescription& form, const ControlDescription& row) {
  // Gives both spellings one value, so an option button with no container and one that names the
  // form fall into the same group.
  return inForm(form, row) ? form.name : row.container;
}

// Gives "form Main, Ok: " for a control Ok of a form Main, and "form Main: " when the control name
// is empty, as for the form's own rules.
std::string prefix(const FormDescription& form, std::string_view control) {
  std::string line = "form " + std::string(form.name);
  if (!control.empty()) line += ", " + std::string(control);
  return line + ": ";
}

}  // namespace

// The kind must be one of the enumerators, as it indexes the names directly.
std::string_view kindName(ControlKind k) {
  return kKindNames[static_cast<std::size_t>(k)];
}

std::vector<std::string> refusedSettings(const FormDescription& form) {
  std::vector<std::string> refused;
  for (const FormValues& rule : kFormValues)
    if (!rule.actedOn(form))
      refused.push_back(prefix(form, {}) + std::string(rule.setting) + " must be " +
                        std::string(rule.accepted) + " (" + std::string(rule.why) + ")");

  for (const ControlDescription& row : form.controls) {
    const Kinds its = kind(row.kind);
    // No shared bit means the kind lacks the setting: a label is 2 and multiLine belongs to 4, so
    // a label with multiLine on is refused.
    for (const Setting& setting : kSettings)
      if ((setting.kinds & its) == 0 && !setting.isUnset(row))
        refused.push_back(prefix(form, row.name) + "sets " + std::string(setting.name) +
                          ", which a " + std::string(kindName(row.kind)) + " does not have");
    // Here the kind must be in the mask, the opposite of the test above. A menu item with
    // backColour 20 therefore gets one line, for a setting it does not have, and not a second for
    // the range.
    for (const Values& rule : kValues)
      if ((rule.kinds & its) != 0 && !rule.actedOn(row))
        refused.push_back(prefix(form, row.name) + std::string(rule.setting) + " must be " +
                          std::string(rule.accepted) + " (" + std::string(rule.why) + ")");
    const ControlDescription* container =
        inForm(form, row) ? nullptr : findRow(form, row.container);
    // An unknown container gives an empty reason and no line, so a null container in the message
    // can safely be worded as the form.
    if (const std::string_view why = wrongContainer(form, row, container); !why.empty())
      refused.push_back(prefix(form, row.name) + "its container " +
                        std::string(containerOf(form, row)) + " is " +
                        (container ? "a " + std::string(kindName(container->kind)) : "the form") +
                        " (" + std::string(why) + ")");
  }

  for (const OnlyOne& rule : kOnlyOne) {
    for (std::size_t i = 0; i < form.controls.size(); ++i) {
      const ControlDescription& row = form.controls[i];
      if (row.kind != rule.kind || !rule.claims(row)) continue;
      // Only earlier rows are searched, so the first claimant is never reported and each later one
      // is reported once. With default buttons in rows 2, 5 and 9, rows 5 and 9 each get a line,
      // both naming row 2, because the search stops at the first match.
      for (std::size_t j = 0; j < i; ++j) {
        const ControlDescription& earlier = form.controls[j];
        if (earlier.kind == rule.kind && rule.claims(earlier) &&
            (!rule.perContainer || containerOf(form, earlier) == containerOf(form, row))) {
          refused.push_back(prefix(form, row.name) + "only one control may be the " +
                            std::string(rule.what) + ", and " + std::string(earlier.name) + " is");
          break;
        }
      }
    }
  }
  return refused;
}

}  // namespace fp::forms
