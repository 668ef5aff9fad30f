#include "app/run.h"

#include "app/filepurge.h"
#include "conditions/program_end.h"
#include "platform/forms/toolkit.h"

namespace fp::app {

int runFilepurge(terminal::Backend& backend, forms::ListSource& listSource,
                 FileServices& fileServices) {
  return runProgram(
      [&] {
        forms::Toolkit toolkit(backend, listSource);
        Filepurge filepurge(toolkit, fileServices);
        filepurge.start();
        filepurge.run();
      },
      [&] { backend.restore(); });
}

}  // namespace fp::app
