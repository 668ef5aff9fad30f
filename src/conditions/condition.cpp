/*
 * Throws the number as a Condition, which FailureHandler::run() or callEventHandler() catches.
 */
#include "conditions/condition.h"

namespace fp {

void raise(ConditionNumber number) {
  throw Condition{number};
}

}  // namespace fp
