#pragma once
// The progress of a long piece of work as the user sees it: nothing while it is short (a
// quarter of a second), then the progress box, brought up to date at most ten times a second,
// and gone, at once, when the meter is. The work runs on the one thread, so the user's keys and
// clicks meanwhile are dropped at each update: the work is modal and cannot be interrupted.

#include <chrono>
#include <cstdint>
#include <string_view>

#include "platform/forms/progress_box.h"
#include "platform/terminal/backend.h"

namespace fp::forms {

class Toolkit;

inline constexpr std::chrono::milliseconds kProgressDelay{250};
inline constexpr std::chrono::milliseconds kProgressPeriod{100};

class ProgressMeter {
 public:
  // Starts timing now, by the toolkit's clock.
  ProgressMeter(Toolkit& toolkit, std::string_view text);
  ~ProgressMeter();
  ProgressMeter(const ProgressMeter&) = delete;
  ProgressMeter& operator=(const ProgressMeter&) = delete;

  // `done` of `total` is done; shows or updates the box when it is due (all of it done, at once).
  void update(std::int64_t done, std::int64_t total);
  // For work whose size is known only at its end: `count` of `unit` are done; shows or updates
  // the box when it is due.
  void count(std::int64_t count, std::string_view unit);
  // Shows the work all done at once, however short it was: for a last step that cannot report
  // its progress and may be long (making a large file's writes durable).
  void showAllDone();
  bool shown() const { return shown_; }

 private:
  bool due(bool atTheEnd, terminal::Clock::time_point now) const;
  void show(terminal::Clock::time_point now);

  Toolkit& toolkit_;
  ProgressBox box_;
  terminal::Clock::time_point started_;
  terminal::Clock::time_point lastShown_{};
  bool shown_ = false;
};

}  // namespace fp::forms
