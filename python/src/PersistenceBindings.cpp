/*
 * Saves and loads lattices for Python, as files or as bytes, by way of the lattice file jobs. Both
 * loading calls pass through Loaded, which runs the job without the interpreter lock, and then
 * LatticeOf, which issues the warnings and picks the Python type. Save and ToBytes hold read
 * access to the lattice while they work unlocked. Throughout, a job's failure is caught as text
 * inside the unlocked block and raised only after the lock is back, because raising a Python error
 * needs it.
 */
#include "PersistenceBindings.h"

#include "JobError.h"
#include "LatticeAccess.h"
#include "LatticeFileBytes.h"
#include "LatticeFileJob.h"
#include "LatticeFormatError.h"
#include "LatticeHandle.h"
#include "LatticeNBModel.h"
#include "PatternLatticeHandle.h"
#include "PythonErrors.h"
#include "StandardOutputSilencer.h"

#include "Interrupter.h"

#include <pybind11/stl/filesystem.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace py = pybind11;

namespace {

// The jobs' load, its refusal of what is no lattice file a LatticeFormatError. Runs without the
// interpreter lock; the model's own lines go to the one capture every thread shares.
template <class Load>
LatticeJobs::LoadedLattice Loaded(Load&& load) {
  // Carries the JobError's message out of the unlocked block; empty means the load went through.
  std::string refusal;
  LatticeJobs::LoadedLattice loaded;
  {
    // Declared before the silencer, so it is destroyed after it: the output is restored first and
    // the lock taken back last.
    const py::gil_scoped_release release;
    const StandardOutputSilencer silencer;
    // Only JobError becomes a format error. Other exceptions, such as one for memory, pass through
    // and keep their own translation; unwinding takes the lock back on the way.
    try {
      loaded = load();
    } catch (const LatticeJobs::JobError& error) {
      refusal = error.what();
    }
  }
  if (!refusal.empty()) {
    throw LatticeFormatError(refusal);
  }
  return loaded;
}

// A Python lattice of the kind loaded holds; the entries the model refused, one LatticeWarning
// per reason.
py::object LatticeOf(LatticeJobs::LoadedLattice loaded) {
  LatticeHandle handle(std::move(loaded.Lattice));
  // When the warning filters turn a warning into an exception, Warn throws, the handle is released
  // and the caller gets no lattice.
  for (const std::string& warning : loaded.Warnings) {
    PythonErrors::Warn(warning);
  }
  if (handle.IsPatternLattice()) {
    return py::cast(PatternLatticeHandle(std::move(handle)));
  }
  return py::cast(std::move(handle));
}

// Checks the target before it takes the lattice, so that a missing folder or a path naming a
// folder raises the OSError subclass for its error number. Failures found later, by the job
// itself, have only a message.
void Save(const LatticeHandle& self, const std::filesystem::path& path) {
  const std::string name = path.string();
  std::error_code ignored;
  const std::filesystem::path folder = path.parent_path();
  // A bare file name such as a.zms has an empty parent path and means the current folder, so it
  // skips this check. The error_code overload returns false where the other would throw.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ignored)) {
    PythonErrors::RaiseFileError(ENOENT, name);
  }
  if (std::filesystem::is_directory(path, ignored)) {
    PythonErrors::RaiseFileError(EISDIR, name);
  }
  // Held to the end of the function, so it also covers the time when other Python threads can run.
  const LatticeAccess access(self, LatticeAccess::Mode::Read);
  std::string failure;
  {
    const py::gil_scoped_release release;
    try {
      // A plain Interrupter, not a PythonProgress: this job makes no calls into Python while the
      // lock is released.
      LatticeProgress::Interrupter quiet;
      LatticeJobs::SaveLattice(self.Model(), name, quiet);
    } catch (const LatticeJobs::JobError& error) {
      failure = error.what();
    }
  }
  if (!failure.empty()) {
    PythonErrors::RaiseFileError(failure);
  }
}

py::bytes ToBytes(const LatticeHandle& self) {
  const LatticeAccess access(self, LatticeAccess::Mode::Read);
  // Filled without the lock and copied into a Python object only after the inner block has ended,
  // since creating one needs the lock.
  std::vector<std::uint8_t> bytes;
  {
    const py::gil_scoped_release release;
    bytes = LatticeJobs::EncodeLattice(self.Model(), "the lattice");
  }
  return py::bytes(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

py::object Load(const std::filesystem::path& path) {
  const std::string name = path.string();
  // The reason the file cannot be opened, as the system gives it.
  PythonErrors::RequireReadable(name);
  return LatticeOf(Loaded([&name] {
    LatticeProgress::Interrupter quiet;
    return LatticeJobs::LoadLattice(name, quiet);
  }));
}

py::object FromBytes(const py::buffer& data) {
  const py::buffer_info bytes = data.request();
  // The loader reads one unbroken run of bytes. A memoryview sliced with [::2] has stride 2 for
  // item size 1 and is refused; a single item without dimensions passes.
  if (bytes.ndim > 1 || (bytes.ndim == 1 && bytes.strides[0] != bytes.itemsize)) {
    throw py::value_error("data must be contiguous bytes");
  }
  // Counted in bytes, not items: 10 items of 4 bytes give 40.
  const auto size = static_cast<std::size_t>(bytes.size * bytes.itemsize);
  const auto* start = static_cast<const std::uint8_t*>(bytes.ptr);
  // The bare pointer stays valid while the lock is released, because the buffer_info above keeps
  // the buffer exported until this function returns.
  return LatticeOf(Loaded([start, size] {
    LatticeProgress::Interrupter quiet;
    return LatticeJobs::LoadLatticeBytes(start, size, "the bytes", quiet);
  }));
}

} // namespace

void PersistenceBindings::Bind(py::module_& module) {
  // Borrows the class already in the module to add methods to it, so Lattice must be bound before
  // this runs.
  auto lattice = py::reinterpret_borrow<py::class_<LatticeHandle>>(module.attr("Lattice"));
  lattice.def("save", &Save, py::arg("path"), R"doc(
Writes the lattice to the file at path (str or os.PathLike) as a lattice file (.zms), the
format the lattice tool reads. The file is written beside path and renamed into place, so a
failure leaves an existing file as it was. The lattice tool's save: the same bytes. Raises
OSError when it cannot be written.
)doc");
  lattice.def("to_bytes", &ToBytes,
              "The bytes save would write: the lattice stream of this lattice, as bytes.");

  module.def("load", &Load, py::arg("path"), R"doc(
Reads the lattice file at path into a new Lattice or PatternLattice, the kind the file holds.

Read as the lattice tool reads it, within the same memory budget. Raises OSError
(FileNotFoundError, PermissionError, ...) when the file cannot be read, LatticeFormatError when
it is not one whole lattice file and MemoryError, with the figures, when the lattice would not
fit. Beam entries the lattice cannot take (naming nodes the file does not hold, or joining two
nodes already joined) are dropped with one LatticeWarning for each of those reasons.
)doc");
  module.def("from_bytes", &FromBytes, py::arg("data"), R"doc(
Reads a lattice from the bytes of a lattice file (bytes, bytearray, memoryview, ...), as load
does from a file, its messages naming "the bytes". Raises LatticeFormatError when they are not
one whole lattice file and MemoryError when the lattice would not fit.
)doc");
}
