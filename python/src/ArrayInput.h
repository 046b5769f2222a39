// Checks and converts the arrays and ids that Python callers hand to the building calls.
#ifndef LATTICEMODEL_PYTHON_ARRAYINPUT_H
#define LATTICEMODEL_PYTHON_ARRAYINPUT_H

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>

// Every check throws ValueError naming the argument, before anything is built, except where it
// says TypeError. Anything numpy can turn into an array is accepted (lists, tuples, arrays of
// another dtype or order); arrays that are already what the model reads are used in place.
class ArrayInput {
public:
  // The row count when any is accepted.
  static constexpr pybind11::ssize_t AnyRows = -1;

  // An array of ids: integers of any width and signedness, every value in [0, 2^32), of shape
  // (rows,) when columns is 0, else (rows, columns). An empty array of any numeric dtype is
  // accepted too (numpy makes [] a float array). Returns C-ordered uint32 values.
  static pybind11::array_t<std::uint32_t> Ids(pybind11::handle object, const char* name,
                                              pybind11::ssize_t rows, pybind11::ssize_t columns);

  // An array of real numbers (floats or integers; NaN and infinities pass as they are) of shape
  // (rows, columns). Returns C-ordered doubles.
  static pybind11::array_t<double> Reals(pybind11::handle object, const char* name,
                                         pybind11::ssize_t rows, pybind11::ssize_t columns);

  // One id: an integer (TypeError otherwise, as for any Python index) in [0, 2^32).
  static std::uint32_t Id(pybind11::handle object, const char* name);
};

#endif
