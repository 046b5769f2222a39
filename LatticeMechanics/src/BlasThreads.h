// BlasThreads: the threads an optimised BLAS (OpenBLAS as Debian's libblas.so.3) uses for one
// factorisation, set from its size and put back after it. A small factorisation takes one
// thread: a thread per core on a busy machine spins longer than it works (a 3,000-unknown solve
// took 1.6 s with 13 threads and 0.2 s with one). With the reference BLAS, which has no threads,
// nothing is done; nor when OPENBLAS_NUM_THREADS or OMP_NUM_THREADS is set.
#ifndef LATTICEMECHANICS_BLASTHREADS_H
#define LATTICEMECHANICS_BLASTHREADS_H

namespace LatticeMechanics {

class BlasThreads {
public:
  // Threads for a factorisation of about flops floating-point operations: one per 4e9, at
  // least one, at most four and at most the threads the process may use (TBB's limit).
  explicit BlasThreads(double flops);
  ~BlasThreads();
  BlasThreads(const BlasThreads&) = delete;
  BlasThreads& operator=(const BlasThreads&) = delete;

private:
  int Previous = 0;
};

} // namespace LatticeMechanics

#endif
