/*
 * Maps C++ failures to Python exceptions and raises the built-in OSError family directly. Register
 * runs once at module set-up and must come before Warn, which uses the class it creates. The
 * raising functions set Python's error state and then throw error_already_set, so they need the
 * interpreter lock.
 */
#include "PythonErrors.h"

#include "InsufficientMemory.h"
#include "LatticeFormatError.h"
#include "MemoryLimitError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace py = pybind11;

namespace {

// The warning class, created once with the module, which keeps a reference to it.
PyObject* WarningClass = nullptr;

} // namespace

void PythonErrors::Register(py::module_& module) {
  // A job refused by the memory budget is a MemoryError with the figures, raised before
  // anything was allocated; a memory limit that is not a size is a ValueError.
  // NOLINTNEXTLINE(performance-unnecessary-value-param)
  py::register_exception_translator([](std::exception_ptr thrown) {
    // An exception that neither clause matches leaves the lambda, and pybind11 then offers it to
    // the next translator.
    try {
      if (thrown) {
        std::rethrow_exception(thrown);
      }
    } catch (const LatticeMemory::InsufficientMemory& error) {
      PyErr_SetString(PyExc_MemoryError, error.what());
    } catch (const LatticeMemory::MemoryLimitError& error) {
      PyErr_SetString(PyExc_ValueError, error.what());
    }
  });
  py::register_exception<LatticeFormatError>(module, "LatticeFormatError", PyExc_ValueError);
  module.attr("LatticeFormatError").attr("__doc__") =
      "Lattice data that cannot be read: not a lattice stream, another format version, damaged "
      "bytes, data cut short or values after the lattice. A ValueError.";
  WarningClass = PyErr_NewExceptionWithDoc(
      "latticemodel.LatticeWarning",
      "Work the model did not do as asked: beams that name a node id never added, which the "
      "model leaves out. A UserWarning.",
      PyExc_UserWarning, nullptr);
  if (WarningClass == nullptr) {
    throw py::error_already_set();
  }
  // add_object takes a reference of its own; the one from the creation stays with WarningClass.
  module.add_object("LatticeWarning", py::handle(WarningClass));
}

void PythonErrors::Warn(const std::string& message) {
  if (PyErr_WarnEx(WarningClass, message.c_str(), 1) < 0) {
    throw py::error_already_set();
  }
}

void PythonErrors::RaiseFileError(int errnum, const std::string& path) {
  // The N format hands over the new path object's reference, so it is not released here. Should
  // decoding the path fail, the call fails too and the check below passes that error on.
  const py::object error = py::reinterpret_steal<py::object>(
      PyObject_CallFunction(PyExc_OSError, "isN", errnum, std::strerror(errnum),
                            PyUnicode_DecodeFSDefault(path.c_str())));
  if (!error) {
    throw py::error_already_set();
  }
  // OSError's constructor picks the subclass, for example FileNotFoundError for ENOENT, so the
  // type is read from the object made.
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
  throw py::error_already_set();
}

void PythonErrors::RaiseFileError(const std::string& message) {
  PyErr_SetString(PyExc_OSError, message.c_str());
  throw py::error_already_set();
}

void PythonErrors::RequireReadable(const std::string& path) {
  std::error_code ignored;
  // Asked first because fopen can open a folder for reading on Linux. A missing path gives false
  // here and fails in fopen, which sets errno.
  if (std::filesystem::is_directory(path, ignored)) {
    RaiseFileError(EISDIR, path);
  }
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::fclose(file);
  } else {
    RaiseFileError(errno, path);
  }
}
