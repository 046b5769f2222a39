/*
 * Links a running job to Python: it passes stage and percent to the callable, polls for signals
 * such as Ctrl-C, and keeps an exception from either until RaiseStopped raises it after the job
 * has wound down.
 */
#include "PythonProgress.h"

#include "Interrupted.h"

namespace py = pybind11;

PythonProgress::PythonProgress(py::object progress) : Callback(std::move(progress)) {
  if (!Callback.is_none() && !PyCallable_Check(Callback.ptr())) {
    throw py::type_error("progress must be a callable taking (stage, percent), or None");
  }
}

PythonProgress::~PythonProgress() {
  // The callable and a stored exception are Python objects: released with the lock held.
  const py::gil_scoped_acquire acquire;
  Stopped.reset();
  Callback = py::object();
}

void PythonProgress::start(const char* name) {
  Stages.emplace_back(name);
  // Forgets the last percent shown, so the new stage is reported even if it begins at the same
  // number.
  Shown = -2;
}

void PythonProgress::end() {
  if (!Stages.empty()) {
    Stages.pop_back();
  }
  Shown = -2;
}

bool PythonProgress::wasInterrupted(int percent) {
  // Once stopped, the answer stays true without taking the lock or calling Python again.
  if (Stopped) {
    return true;
  }
  const py::gil_scoped_acquire acquire;
  try {
    if (!Callback.is_none() && percent != Shown) {
      Shown = percent;
      Callback(Stages.empty() ? std::string() : Stages.back(), percent);
    }
    if (PyErr_CheckSignals() != 0) {
      throw py::error_already_set();
    }
  } catch (py::error_already_set& error) {
    // Stored, not thrown, so the job can stop in its own way.
    Stopped = std::make_unique<py::error_already_set>(std::move(error));
    return true;
  }
  return false;
}

void PythonProgress::RaiseStopped() {
  if (Stopped) {
    // Moved out first, so the same exception is not raised twice.
    std::unique_ptr<py::error_already_set> stopped = std::move(Stopped);
    stopped->restore();
    throw py::error_already_set();
  }
}
