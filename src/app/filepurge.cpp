/*
 * Builds the form's context and binds its events while it loads, then delivers input until the
 * program ends.
 */
#include "app/filepurge.h"

#include "app/form1_description.h"

namespace fp::app {

void Filepurge::start() {
  toolkit_.show(form1Description(), [this](forms::Form& form) {
    // Filled before bindEvents, which takes the stored context by reference.
    context_.emplace(Form1Context{toolkit_, Form1::resolve(form), files_, closer_});
    bindEvents(form, *context_, bindings_);
  });
}

void Filepurge::run() {
  toolkit_.runEventLoop();
  // With a form still loaded, run() simply returns.
  if (toolkit_.loadedFormCount() == 0) toolkit_.endProgram(0);
}

}  // namespace fp::app
