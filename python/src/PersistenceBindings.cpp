#include "PersistenceBindings.h"

#include "JobError.h"
#include "LatticeAccess.h"
#include "LatticeFileBytes.h"
#include "LatticeFormatError.h"
#include "LatticeHandle.h"
#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"
#include "PatternLatticeHandle.h"
#include "PythonErrors.h"
#include "StandardOutputSilencer.h"
#include "ZURMathStream.h"
#include "ZURMathStreamError.h"

#include <pybind11/stl/filesystem.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

using Reason = ZURMathStreamError::Reason;

// Throws LatticeFormatError for bytes that are no lattice stream; the stream's own words follow
// what we say of it.
[[noreturn]] void ThrowUnreadable(const ZURMathStreamError& error, const std::string& where) {
  switch (error.GetReason()) {
  case Reason::NotAStream:
    throw LatticeFormatError(where +
                             "not lattice data (it does not start as a stream): " + error.what());
  case Reason::UnsupportedVersion:
    throw LatticeFormatError(where + "a stream format this module cannot read: " + error.what());
  default:
    throw LatticeFormatError(where + "damaged lattice data: " + error.what());
  }
}

// The stream of a lattice, written without the interpreter lock.
ZURMathStream StreamOf(const LatticeHandle& self) {
  const LatticeAccess access(self, LatticeAccess::Mode::Read);
  ZURMathStream stream;
  HRESULT result = S_OK;
  {
    const py::gil_scoped_release release;
    result = LatticeStreamServices::Stream(stream, self.Model());
  }
  if (result < 0) {
    throw py::value_error("the lattice cannot be written: it holds 2**32 or more nodes or beams");
  }
  return stream;
}

// A Python lattice of the kind the stream holds, read in full first. Beam entries the model
// refuses (they name nodes the data does not hold) are left out with one LatticeWarning.
py::object LatticeOf(ZURMathStream& stream, const std::string& where) {
  LatticeNBModel* loaded = nullptr;
  HRESULT result = S_OK;
  std::size_t refused = 0;
  std::string failure;
  {
    const py::gil_scoped_release release;
    const StandardOutputSilencer silencer;
    try {
      result = LatticeStreamServices::UnStream(stream, loaded);
    } catch (const ZURMathStreamError& error) {
      failure = error.what();
    } catch (...) {
      // The model is handed over before its blocks are read: a partly read one is ours.
      delete loaded;
      throw;
    }
    refused = silencer.LinesWritten();
  }
  std::unique_ptr<LatticeNBModel> model(loaded);
  if (!failure.empty()) {
    throw LatticeFormatError(where + "damaged lattice data (the lattice is cut short): " + failure);
  }
  if (result < 0 || !model) {
    throw LatticeFormatError(where + "not lattice data (the stream does not start with a lattice)");
  }
  if (stream.ReadPosition() != stream.Size()) {
    const std::size_t extra = stream.Size() - stream.ReadPosition();
    throw LatticeFormatError(where + "damaged lattice data (" + std::to_string(extra) +
                             (extra == 1 ? " value follows" : " values follow") +
                             " the end of the lattice)");
  }
  LatticeHandle handle(std::move(model));
  if (refused > 0) {
    PythonErrors::Warn(where + std::to_string(refused) +
                       " beam entries name nodes the data does not hold and were left out");
  }
  if (handle.IsPatternLattice()) {
    return py::cast(PatternLatticeHandle(std::move(handle)));
  }
  return py::cast(std::move(handle));
}

void Save(const LatticeHandle& self, const std::filesystem::path& path) {
  const ZURMathStream stream = StreamOf(self);
  const std::string name = path.string();
  std::error_code ignored;
  const std::filesystem::path folder = path.parent_path();
  if (!folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
    PythonErrors::RaiseFileError(ENOENT, name);
  }
  if (std::filesystem::is_directory(path, ignored)) {
    PythonErrors::RaiseFileError(EISDIR, name);
  }
  std::string failure;
  {
    const py::gil_scoped_release release;
    try {
      stream.SaveToFile(name);
    } catch (const ZURMathStreamError& error) {
      failure = error.what();
    }
  }
  if (!failure.empty()) {
    PythonErrors::RaiseFileError(failure);
  }
}

py::bytes ToBytes(const LatticeHandle& self) {
  const ZURMathStream stream = StreamOf(self);
  std::vector<std::uint8_t> bytes;
  {
    const py::gil_scoped_release release;
    bytes = stream.ToBytes();
  }
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

py::object Load(const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    PythonErrors::RaiseFileError(EISDIR, name);
  }
  // The reason the file cannot be opened, as the system gives it.
  if (std::FILE* file = std::fopen(name.c_str(), "rb")) {
    std::fclose(file);
  } else {
    PythonErrors::RaiseFileError(errno, name);
  }
  // Read as the tool reads it: a regular file to its size within the memory budget, a pipe or
  // a device no further than its header's value count allows.
  ZURMathStream stream;
  std::unique_ptr<ZURMathStreamError> failure;
  std::string refusal;
  {
    const py::gil_scoped_release release;
    try {
      const std::vector<std::uint8_t> bytes = LatticeJobs::ReadLatticeFileBytes(name);
      stream = ZURMathStream::FromBytes(bytes.data(), bytes.size());
    } catch (const ZURMathStreamError& error) {
      failure = std::make_unique<ZURMathStreamError>(error);
    } catch (const LatticeJobs::JobError& error) {
      refusal = error.what();
    }
  }
  if (!refusal.empty()) {
    throw LatticeFormatError(refusal);
  }
  if (failure) {
    ThrowUnreadable(*failure, name + ": ");
  }
  return LatticeOf(stream, name + ": ");
}

py::object FromBytes(const py::buffer& data) {
  const py::buffer_info bytes = data.request();
  if (bytes.ndim > 1 || (bytes.ndim == 1 && bytes.strides[0] != bytes.itemsize)) {
    throw py::value_error("data must be contiguous bytes");
  }
  const auto size = static_cast<std::size_t>(bytes.size * bytes.itemsize);
  ZURMathStream stream;
  std::unique_ptr<ZURMathStreamError> failure;
  {
    const py::gil_scoped_release release;
    try {
      stream = ZURMathStream::FromBytes(static_cast<const std::uint8_t*>(bytes.ptr), size);
    } catch (const ZURMathStreamError& error) {
      failure = std::make_unique<ZURMathStreamError>(error);
    }
  }
  if (failure) {
    ThrowUnreadable(*failure, "");
  }
  return LatticeOf(stream, "");
}

} // namespace

void PersistenceBindings::Bind(py::module_& module) {
  auto lattice = py::reinterpret_borrow<py::class_<LatticeHandle>>(module.attr("Lattice"));
  lattice.def("save", &Save, py::arg("path"), R"doc(
Writes the lattice to the file at path (str or os.PathLike) as a lattice file (.zms), the
format the lattice tool reads. The file is written beside path and renamed into place, so a
failure leaves an existing file as it was. Raises OSError when it cannot be written.
)doc");
  lattice.def("to_bytes", &ToBytes,
              "The bytes save would write: the lattice stream of this lattice, as bytes.");

  module.def("load", &Load, py::arg("path"), R"doc(
Reads the lattice file at path into a new Lattice or PatternLattice, the kind the file holds.

Raises OSError (FileNotFoundError, PermissionError, ...) when the file cannot be read and
LatticeFormatError when it is not one whole lattice file. Beam entries that name nodes the
file does not hold are left out with one LatticeWarning.
)doc");
  module.def("from_bytes", &FromBytes, py::arg("data"), R"doc(
Reads a lattice from the bytes of a lattice file (bytes, bytearray, memoryview, ...), as load
does from a file. Raises LatticeFormatError when they are not one whole lattice stream.
)doc");
}
