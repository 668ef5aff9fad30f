#pragma once
// The condition a step raises, 0 when it raises none.

#include "conditions/condition.h"

namespace fp::testing {

template <class Step>
ConditionNumber conditionOf(Step&& step) {
  try {
    step();
  } catch (const Condition& condition) {
    return condition.number;
  }
  return 0;
}

}  // namespace fp::testing
