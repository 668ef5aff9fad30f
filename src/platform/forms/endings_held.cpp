/*
 * Puts off the program's endings for the life of one object and keeps the toolkit's ending note
 * current; held_ makes sure the hold is given back once, by release() or by the destructor.
 */
#include "platform/forms/endings_held.h"

#include <exception>
#include <utility>

#include "platform/forms/toolkit.h"

namespace fp::forms {

EndingsHeld::EndingsHeld(Toolkit& toolkit)
    : toolkit_(toolkit), exceptionsAtStart_(std::uncaught_exceptions()) {
  toolkit_.holdEndings();
}

EndingsHeld::~EndingsHeld() {
  // A different count means an exception thrown since construction is passing through.
  if (std::uncaught_exceptions() == exceptionsAtStart_) toolkit_.setEndingNote({});
  if (held_) toolkit_.releaseEndings();
}

void EndingsHeld::noteFrom(NoteSource source) {
  source_ = std::move(source);
  refreshNote();
}

void EndingsHeld::refreshNote() {
  const std::optional<std::string> note = source_ ? source_() : std::nullopt;
  toolkit_.setEndingNote(note.value_or(std::string()));
}

void EndingsHeld::release() {
  refreshNote();
  if (held_) toolkit_.releaseEndings();
  // Cleared before endIfEnding(), which may not return normally, so the destructor does not
  // release again.
  held_ = false;
  toolkit_.endIfEnding();
}

}  // namespace fp::forms
