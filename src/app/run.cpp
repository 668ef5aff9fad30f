#include "app/run.h"

#include "app/filepurge.h"
#include "conditions/program_end.h"
#include "platform/forms/toolkit.h"

namespace fp::app {

int runFilepurge(terminal::Backend& backend, forms::ListSource& listSource,
                 FileServices& fileServices, disk::BackgroundCloser* closer) {
  return runProgram(
      [&] {
        forms::Toolkit toolkit(backend, listSource);
        Filepurge filepurge(toolkit, fileServices, form1Bindings(), closer);
        filepurge.start();
        filepurge.run();
      },
      // Every end of the program passes here but that of a signal which could not wait (it
      // gives the terminal back in its handler): what must be done before the process exits
      // goes here too.
      [&] {
        backend.restore();
        if (closer != nullptr) closer->waitForAll();
      });
}

}  // namespace fp::app
