#pragma once
// A toolkit on the headless back end over an in-memory disk with drive C:, a scripted user, and
// a trace that handlers write to.

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/fake_list_services.h"
#include "platform/forms/scripted_user.h"
#include "platform/forms/toolkit.h"
#include "support/headless_backend.h"

namespace fp::testing {

struct ToolkitHarness {
  ToolkitHarness() { disk.addDrive("C:", "C:\\"); }

  // Shows a form; its handlers are bound by `bind` before the load event.
  forms::Form& show(const forms::FormDescription& description, const forms::Binder& bind = {}) {
    forms::Form* form = nullptr;
    user.run([&] { form = &toolkit.show(description, bind); });
    return *form;
  }
  // A handler that writes a line to the trace.
  forms::Handler tracer(const std::string& line) {
    return [this, line] { trace.push_back(line); };
  }

  FakeListServices disk;
  terminal::HeadlessBackend backend;
  forms::Toolkit toolkit{backend, disk};
  ScriptedUser user{backend, toolkit};
  std::vector<std::string> trace;
};

}  // namespace fp::testing
