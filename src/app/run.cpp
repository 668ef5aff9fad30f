#include "app/run.h"

#include "app/filepurge.h"
#include "conditions/program_end.h"
#include "platform/forms/toolkit.h"

namespace fp::app {

int runFilepurge(terminal::Backend& backend, ListServices& listServices) {
  return runProgram(
      [&] {
        forms::Toolkit toolkit(backend, listServices);
        Filepurge filepurge(toolkit);
        filepurge.start();
        filepurge.run();
      },
      [&] { backend.restore(); });
}

}  // namespace fp::app
