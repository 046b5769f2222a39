// How this library's lib3mf calls turn lib3mf 1.x's result codes into ThreeMfError.
//
// It names lib3mf's types, so only the sources that include lib3mf's headers include it (those
// headers declare a global HRESULT that clashes with the lattice library's).
#ifndef LATTICETHREEMF_LIB3MFCALLS_H
#define LATTICETHREEMF_LIB3MFCALLS_H

#include <Model/COM/NMR_DLLInterfaces.h>

#include <string>

namespace LatticeThreeMf {

// The message of instance's last error, or "lib3mf error" when it has none to give.
std::string Lib3mfLastError(NMR::PLib3MFBase* instance);
// Throws ThreeMfError "<what>: <instance's last error>" when result is not 0.
void CheckLib3mf(LIB3MFRESULT result, NMR::PLib3MFBase* instance, const std::string& what);

} // namespace LatticeThreeMf

#endif
