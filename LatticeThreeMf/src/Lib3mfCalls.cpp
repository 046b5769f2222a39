/*
 * Turns lib3mf result codes into ThreeMfError with the instance's own message, or a fixed text
 * when there is no instance, the query fails or the message is empty.
 */
#include "Lib3mfCalls.h"

#include "ThreeMfError.h"

namespace LatticeThreeMf {

std::string Lib3mfLastError(NMR::PLib3MFBase* instance) {
  DWORD code = 0;
  LPCSTR message = nullptr;
  if (instance != nullptr && NMR::lib3mf_getlasterror(instance, &code, &message) == 0 &&
      message != nullptr && *message != '\0') {
    return message;
  }
  return "lib3mf error";
}

void CheckLib3mf(LIB3MFRESULT result, NMR::PLib3MFBase* instance, const std::string& what) {
  if (result != 0) {
    throw ThreeMfError(what + ": " + Lib3mfLastError(instance));
  }
}

} // namespace LatticeThreeMf
