/*
 * Turns Python objects into C-ordered uint32 or double arrays, or into a single id, and raises a
 * Python exception naming the argument when one does not fit. The array calls first let numpy make
 * an array, then check its shape, then choose a conversion by dtype kind. Ids of other integer
 * types are widened to 64 bits and range-checked before narrowing, so none wraps silently.
 */
#include "ArrayInput.h"

#include <string>
#include <vector>

namespace py = pybind11;

namespace {

constexpr std::uint64_t LargestId = 0xFFFFFFFFu;

// ensure clears numpy's error and returns an empty handle on failure, so the test below is what
// turns a failure into a ValueError.
py::array AsArray(py::handle object, const char* name) {
  py::array array = py::array::ensure(object);
  if (!array) {
    throw py::value_error(std::string(name) +
                          " must be an array (or a sequence numpy reads as one)");
  }
  return array;
}

// Zero columns stands for a one-axis array: (AnyRows, 0) gives "(N,)" and (AnyRows, 3) gives "(N,
// 3)".
std::string ShapeText(py::ssize_t rows, py::ssize_t columns) {
  const std::string first = rows == ArrayInput::AnyRows ? "N" : std::to_string(rows);
  return columns == 0 ? "(" + first + ",)" : "(" + first + ", " + std::to_string(columns) + ")";
}

std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t axis = 0; axis < array.ndim(); ++axis) {
    text += (axis > 0 ? ", " : "") + std::to_string(array.shape(axis));
  }
  return text + (array.ndim() == 1 ? ",)" : ")");
}

void CheckShape(const py::array& array, const char* name, py::ssize_t rows, py::ssize_t columns) {
  const py::ssize_t axes = columns == 0 ? 1 : 2;
  // The axis count is tested first, so shape() is not asked for an axis that a scalar or one-axis
  // array lacks.
  const bool fits = array.ndim() == axes &&
                    (rows == ArrayInput::AnyRows || array.shape(0) == rows) &&
                    (columns == 0 || array.shape(1) == columns);
  if (!fits) {
    throw py::value_error(std::string(name) + " must have shape " + ShapeText(rows, columns) +
                          ", not " + ShapeText(array));
  }
}

std::string DtypeText(const py::array& array) {
  return py::str(array.dtype()).cast<std::string>();
}

// Copies the values into a new uint32 array once each is known to lie in [0, 2^32).
template <class Wide>
py::array_t<std::uint32_t> NarrowIds(const py::array& array, const char* name) {
  // Wide has the signedness of the source, so widening keeps each value; c_style makes the data
  // contiguous for the flat loop below.
  const auto wide = py::array_t<Wide, py::array::c_style | py::array::forcecast>::ensure(array);
  if (!wide) {
    throw py::value_error(std::string(name) + " cannot be read as integers");
  }
  std::vector<py::ssize_t> shape(array.shape(), array.shape() + array.ndim());
  py::array_t<std::uint32_t> narrow(shape);
  const Wide* from = wide.data();
  std::uint32_t* to = narrow.mutable_data();
  const py::ssize_t count = wide.size();
  py::ssize_t bad = -1;
  {
    // The loop touches only raw buffers, so it can run without the GIL. A bad entry is just
    // recorded here, and the error is built once the lock is held again.
    py::gil_scoped_release release;
    for (py::ssize_t i = 0; i < count; ++i) {
      const Wide value = from[i];
      // A negative value of a signed type compares above LargestId once made unsigned.
      if (static_cast<std::uint64_t>(value) > LargestId) {
        bad = i;
        break;
      }
      to[i] = static_cast<std::uint32_t>(value);
    }
  }
  // The index is flat: in an (N, 2) array, entry 5 is row 2, column 1.
  if (bad >= 0) {
    throw py::value_error(std::string(name) + " must lie in [0, 4294967295]; entry " +
                          std::to_string(bad) + " (in C order) is " + std::to_string(from[bad]));
  }
  return narrow;
}

} // namespace

py::array_t<std::uint32_t> ArrayInput::Ids(py::handle object, const char* name, py::ssize_t rows,
                                           py::ssize_t columns) {
  const py::array array = AsArray(object, name);
  CheckShape(array, name, rows, columns);
  const char kind = array.dtype().kind();
  // This must precede the kind tests, which would refuse the float array numpy makes from []. The
  // shape is kept, for example (0, 2).
  if (array.size() == 0 && (kind == 'f' || kind == 'i' || kind == 'u')) {
    std::vector<py::ssize_t> shape(array.shape(), array.shape() + array.ndim());
    return py::array_t<std::uint32_t>(shape);
  }
  if (kind == 'u') {
    // Values that are already uint32 need no range check, and are copied only if their layout is
    // not C-ordered.
    if (py::isinstance<py::array_t<std::uint32_t>>(array)) {
      return py::array_t<std::uint32_t, py::array::c_style | py::array::forcecast>::ensure(array);
    }
    return NarrowIds<std::uint64_t>(array, name);
  }
  if (kind == 'i') {
    return NarrowIds<std::int64_t>(array, name);
  }
  // Non-empty float arrays end up here, as do booleans and object arrays.
  throw py::value_error(std::string(name) + " must hold integers, not " + DtypeText(array));
}

py::array_t<double> ArrayInput::Reals(py::handle object, const char* name, py::ssize_t rows,
                                      py::ssize_t columns) {
  const py::array array = AsArray(object, name);
  CheckShape(array, name, rows, columns);
  const char kind = array.dtype().kind();
  // Checked before the conversion because forcecast would accept complex input and drop its
  // imaginary part.
  if (kind != 'f' && kind != 'i' && kind != 'u') {
    throw py::value_error(std::string(name) + " must hold real numbers, not " + DtypeText(array));
  }
  // Integers beyond 2^53 may be rounded here.
  auto reals = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
  if (!reals) {
    throw py::value_error(std::string(name) + " cannot be read as real numbers");
  }
  return reals;
}

std::uint32_t ArrayInput::Id(py::handle object, const char* name) {
  // PyNumber_Index returns a new reference, which the steal takes over. On failure it leaves a
  // Python error set, and error_already_set carries that on.
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(object.ptr()));
  if (!index) {
    throw py::error_already_set();
  }
  int overflow = 0;
  // For an integer too big for long long, such as 2**70, this sets overflow instead of raising, so
  // the caller gets the same ValueError as for 2**32.
  const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow != 0 || value < 0 || static_cast<unsigned long long>(value) > LargestId) {
    throw py::value_error(std::string(name) + " must lie in [0, 4294967295], not " +
                          py::str(index).cast<std::string>());
  }
  return static_cast<std::uint32_t>(value);
}
