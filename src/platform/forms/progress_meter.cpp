#include "platform/forms/progress_meter.h"

#include "platform/forms/toolkit.h"

namespace fp::forms {

ProgressMeter::ProgressMeter(Toolkit& toolkit, std::string_view text)
    : toolkit_(toolkit), box_(text), started_(toolkit.now()) {}

ProgressMeter::~ProgressMeter() {
  if (shown_) toolkit_.closeProgress(box_);
}

void ProgressMeter::update(std::int64_t done, std::int64_t total) {
  const terminal::Clock::time_point now = toolkit_.now();
  // Once shown, the end is shown whenever it comes: the box may stay while the work is made
  // durable.
  const bool due = shown_ ? now - lastShown_ >= kProgressPeriod || done >= total
                          : now - started_ >= kProgressDelay;
  if (due) show(done, total, now);
}

void ProgressMeter::showAllDone() {
  show(1, 1, toolkit_.now());
}

void ProgressMeter::show(std::int64_t done, std::int64_t total, terminal::Clock::time_point now) {
  box_.setDone(done, total);
  lastShown_ = now;
  shown_ = true;
  toolkit_.showProgress(box_);
}

}  // namespace fp::forms
