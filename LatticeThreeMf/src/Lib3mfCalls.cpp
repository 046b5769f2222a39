#include "Lib3mfCalls.h"

#include "ThreeMfError.h"

std::string Lib3mfCalls::LastError(NMR::PLib3MFBase* instance) {
  DWORD code = 0;
  LPCSTR message = nullptr;
  if (instance != nullptr && NMR::lib3mf_getlasterror(instance, &code, &message) == 0 &&
      message != nullptr && *message != '\0') {
    return message;
  }
  return "lib3mf error";
}

void Lib3mfCalls::Check(LIB3MFRESULT result, NMR::PLib3MFBase* instance, const std::string& what) {
  if (result != 0) {
    throw LatticeThreeMf::ThreeMfError(what + ": " + LastError(instance));
  }
}
