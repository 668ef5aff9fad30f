#pragma once
// The system's life on a toolkit: start() shows Form1, which loads it (the load handler applies
// the screen settings and shows the caution box while the form is still hidden), makes it
// visible and gives the focus to selwipe; run() delivers the user's input until no form is
// loaded and then ends the program with exit status 0. EXIT ends it from inside run().

#include <optional>
#include <span>

#include "app/event_bindings.h"
#include "platform/forms/toolkit.h"

namespace fp::app {

class Filepurge {
 public:
  // `closer`: where the wiped files' last descriptors are closed, which EXIT waits for.
  Filepurge(forms::Toolkit& toolkit, FileServices& files,
            std::span<const EventBinding> bindings = form1Bindings(),
            disk::BackgroundCloser* closer = nullptr)
      : toolkit_(toolkit), files_(files), bindings_(bindings), closer_(closer) {}

  void start();
  // Returns only when the toolkit's observer ends the loop's wait (a script that plays the
  // user and is used up).
  void run();

  // The controls of Form1, from its load on; never used after EXIT has unloaded it.
  const Form1& ui() const { return context_->ui; }
  forms::Toolkit& toolkit() const { return toolkit_; }

 private:
  forms::Toolkit& toolkit_;
  FileServices& files_;
  std::span<const EventBinding> bindings_;
  disk::BackgroundCloser* closer_;
  std::optional<Form1Context> context_;
};

}  // namespace fp::app
