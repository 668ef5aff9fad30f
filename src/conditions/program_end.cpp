#include "conditions/program_end.h"

#include "conditions/condition.h"
#include "conditions/error_texts.h"

namespace fp {
namespace {

int endWithCondition(ConditionNumber number, const std::function<void()>& giveBackTerminal,
                     std::FILE* textOut) {
  giveBackTerminal();
  std::fprintf(textOut, "%s\n", conditionText(number).c_str());
  std::fflush(textOut);
  return 255;
}

}  // namespace

int runProgram(const std::function<void()>& body, const std::function<void()>& giveBackTerminal,
               std::FILE* textOut) {
  try {
    body();
  } catch (const ProgramEnd& end) {
    giveBackTerminal();
    return end.status;
  } catch (const FatalCondition& fatal) {
    return endWithCondition(fatal.number, giveBackTerminal, textOut);
  } catch (const Condition& condition) {
    // Raised outside every event handler: the main routine and the load handler have none.
    return endWithCondition(condition.number, giveBackTerminal, textOut);
  }
  giveBackTerminal();
  return 0;
}

}  // namespace fp
