// The jobs' progress-and-cancel type as Python sees it: an optional callable told each stage's
// name and percent, and Ctrl-C. Both are looked at with the interpreter lock taken, from the job's
// own checks; a KeyboardInterrupt (PyErr_CheckSignals) or an exception the callable raises stops
// the job, which unwinds leaving nothing behind, and is raised again once the job has returned.
#ifndef LATTICEMODEL_PYTHON_PYTHONPROGRESS_H
#define LATTICEMODEL_PYTHON_PYTHONPROGRESS_H

#include "Interrupted.h"
#include "Interrupter.h"

#include <pybind11/pybind11.h>

#include <memory>
#include <string>
#include <vector>

class PythonProgress : public LatticeProgress::Interrupter {
public:
  // progress: None, or a callable taking (stage: str, percent: int).
  explicit PythonProgress(pybind11::object progress);
  ~PythonProgress() override;
  PythonProgress(const PythonProgress&) = delete;
  PythonProgress& operator=(const PythonProgress&) = delete;

  void start(const char* name) override;
  void end() override;
  // Calls the callable where the percent or the stage changed, then checks for signals; true
  // once either raised.
  bool wasInterrupted(int percent = -1) override;

  // Runs job (which must not touch Python objects) with the interpreter lock released; when it
  // was stopped by this progress, raises the Python exception that stopped it.
  template <class Job>
  auto Run(Job&& job) -> decltype(job()) {
    try {
      const pybind11::gil_scoped_release release;
      return job();
    } catch (const LatticeProgress::Interrupted&) {
      RaiseStopped();
      throw;
    }
  }

private:
  // Raises the stored Python exception, if any.
  void RaiseStopped();

  pybind11::object Callback;
  std::vector<std::string> Stages;
  int Shown = -2;
  std::unique_ptr<pybind11::error_already_set> Stopped;
};

#endif
