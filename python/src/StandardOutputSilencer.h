// Keeps the model's messages off standard output while library calls run.
#ifndef LATTICEMODEL_PYTHON_STANDARDOUTPUTSILENCER_H
#define LATTICEMODEL_PYTHON_STANDARDOUTPUTSILENCER_H

#include <cstddef>

// While one lives, std::cout writes into a buffer that keeps nothing: the model's building calls
// and the stream services write their failure lines there, and Python callers receive warnings
// instead. Instances may live in several threads at once (the interpreter lock is released
// around long calls); they share the one buffer, and std::cout gets its own buffer back when the
// last of them ends. Text that other C++ code writes to std::cout meanwhile is lost as well.
class StandardOutputSilencer {
public:
  // Starts discarding, if no other instance does already.
  StandardOutputSilencer();
  // Gives std::cout its buffer back if this was the last instance.
  ~StandardOutputSilencer();
  StandardOutputSilencer(const StandardOutputSilencer&) = delete;
  StandardOutputSilencer& operator=(const StandardOutputSilencer&) = delete;

  // The lines this thread has written to std::cout since this instance began.
  std::size_t LinesWritten() const;

private:
  std::size_t LinesAtStart;
};

#endif
