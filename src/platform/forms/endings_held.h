#pragma once
// Work that must not be cut half-way: a wipe, from the rename of the file to the end of its
// delete, where an end would leave the file's content under another name with nobody told.
// While an EndingsHeld lives, a signal sent to end the program (SIGTERM, SIGHUP, SIGINT,
// SIGQUIT and the like) waits, and so does the end of the terminal's input: the work runs on,
// its progress box showing, and the program ends by them, the terminal given back, at
// release(), or as soon as a box waits for the user meanwhile (the work is at rest there, and
// the box might never be answered). Should the program end while the work is held, by that or
// by a fatal condition, an exception or a fault, the note (where the content lies) is written
// on standard error after the terminal is given back.
//
//   forms::EndingsHeld held(toolkit);
//   held.noteFrom([&] { return whereTheContentLies(); });
//   ...                     // held.refreshNote() whenever that may have changed
//   held.release();         // may end the program (ProgramEnd)

#include <functional>
#include <optional>
#include <string>

namespace fp::forms {

class Toolkit;

class EndingsHeld {
 public:
  // What to write should the program end now; nothing: no note.
  using NoteSource = std::function<std::optional<std::string>()>;

  explicit EndingsHeld(Toolkit& toolkit);
  // Lets the endings go without acting on them: one that came meanwhile ends the program at
  // its next wait for input. The note stays while an exception passes (it is still true when
  // the program ends by it); otherwise it goes.
  ~EndingsHeld();
  EndingsHeld(const EndingsHeld&) = delete;
  EndingsHeld& operator=(const EndingsHeld&) = delete;

  // Takes the note from `source` from now on, and at once.
  void noteFrom(NoteSource source);
  void refreshNote();
  // Ends the hold; an ending that came meanwhile ends the program now.
  void release();

 private:
  Toolkit& toolkit_;
  NoteSource source_;
  bool held_ = true;
  int exceptionsAtStart_;
};

}  // namespace fp::forms
