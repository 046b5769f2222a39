// The skinned-part check where this build has no mesh library: it refuses with one line.
#include "SkinCheck.h"

#include "CheckError.h"

namespace LatticeCheck {

bool SkinCheckAvailable() {
  return false;
}

SkinResult CheckSkin(const LatticeNBModel&, const PrinterProfile&, const std::array<double, 3>&,
                     const SkinOptions&, LatticeProgress::Interrupter&) {
  throw CheckError("trapped voids need the mesh library, which this build leaves out "
                   "(bash scripts/install-deps.sh mesh)");
}

} // namespace LatticeCheck
