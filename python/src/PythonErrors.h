// The module's own Python exception and warning classes, and the raising of built-in ones that
// pybind11 has no C++ exception for.
#ifndef LATTICEMODEL_PYTHON_PYTHONERRORS_H
#define LATTICEMODEL_PYTHON_PYTHONERRORS_H

#include <pybind11/pybind11.h>

#include <exception>
#include <string>

class PythonErrors {
public:
  // Adds LatticeFormatError (a ValueError, raised for LatticeFormatError thrown in C++) and
  // LatticeWarning (a UserWarning) to the module.
  static void Register(pybind11::module_& module);

  // warnings.warn(message, LatticeWarning) on behalf of the calling Python line. Throws
  // error_already_set when the warning filters turn it into an exception.
  static void Warn(const std::string& message);

  // Raises OSError(errnum, strerror(errnum), path), which Python makes the subclass that errnum
  // names (FileNotFoundError, PermissionError, IsADirectoryError, ...).
  [[noreturn]] static void RaiseFileError(int errnum, const std::string& path);
  // Raises OSError(message) for a file failure with no error number at hand.
  [[noreturn]] static void RaiseFileError(const std::string& message);
  // Raises the OSError the system gives (IsADirectoryError for a folder) unless the file at
  // path can be opened for reading.
  static void RequireReadable(const std::string& path);

  // Makes an Error thrown in C++ (a library's own error class) arrive in Python as ValueError
  // with its message.
  template <class Error>
  static void TranslateToValueError() {
    // pybind11 takes translators as plain function pointers with the pointer by value.
    // NOLINTNEXTLINE(performance-unnecessary-value-param)
    pybind11::register_exception_translator([](std::exception_ptr thrown) {
      try {
        if (thrown) {
          std::rethrow_exception(thrown);
        }
      } catch (const Error& error) {
        PyErr_SetString(PyExc_ValueError, error.what());
      }
    });
  }
};

#endif
