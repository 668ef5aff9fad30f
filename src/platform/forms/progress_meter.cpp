/*
 * Decides, by the toolkit's clock, when a progress report reaches the screen. Reports that are not
 * due are dropped before the box is changed, and show records the time from which the next period
 * counts. The destructor takes the box down only if it was shown.
 */
#include "platform/forms/progress_meter.h"

#include "platform/forms/toolkit.h"

namespace fp::forms {

ProgressMeter::ProgressMeter(Toolkit& toolkit, std::string_view text)
    : toolkit_(toolkit), box_(text), started_(toolkit.now()) {}

ProgressMeter::~ProgressMeter() {
  if (shown_) toolkit_.closeProgress(box_);
}

// With the start at 0 ms, a report at 240 is dropped, one at 260 shows, 330 is too soon and 360
// passes.
bool ProgressMeter::due(bool atTheEnd, terminal::Clock::time_point now) const {
  // Once shown, the end is shown whenever it comes: the box may stay while the work is made
  // durable.
  return shown_ ? now - lastShown_ >= kProgressPeriod || atTheEnd
                : now - started_ >= kProgressDelay;
}

void ProgressMeter::update(std::int64_t done, std::int64_t total) {
  const terminal::Clock::time_point now = toolkit_.now();
  if (!due(done >= total, now)) return;
  box_.setDone(done, total);
  show(now);
}

void ProgressMeter::count(std::int64_t count, std::string_view unit) {
  const terminal::Clock::time_point now = toolkit_.now();
  if (!due(false, now)) return;
  box_.setCount(count, unit);
  show(now);
}

void ProgressMeter::showAllDone() {
  box_.setDone(1, 1);
  show(toolkit_.now());
}

void ProgressMeter::show(terminal::Clock::time_point now) {
  lastShown_ = now;
  shown_ = true;
  toolkit_.showProgress(box_);
}

}  // namespace fp::forms
