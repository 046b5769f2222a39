// Lib3mfCalls: how the tool's lib3mf sources turn lib3mf 1.x's result codes into
// LatticeThreeMf::ThreeMfError.
//
// It names lib3mf's types, so only the sources that include lib3mf's headers include it (those
// headers declare a global HRESULT that clashes with the lattice library's).
#ifndef LATTICE_TOOL_LIB3MFCALLS_H
#define LATTICE_TOOL_LIB3MFCALLS_H

#include <Model/COM/NMR_DLLInterfaces.h>

#include <string>

class Lib3mfCalls {
public:
  // The message of instance's last error, or "lib3mf error" when it has none to give.
  static std::string LastError(NMR::PLib3MFBase* instance);
  // Throws LatticeThreeMf::ThreeMfError "<what>: <instance's last error>" when result is not 0.
  static void Check(LIB3MFRESULT result, NMR::PLib3MFBase* instance, const std::string& what);
};

#endif
