// A copy of a lattice model, which the model's own class does not offer.
#ifndef LATTICEMODEL_PYTHON_MODELCOPY_H
#define LATTICEMODEL_PYTHON_MODELCOPY_H

#include <memory>

class LatticeNBModel;

namespace ModelCopy {

// A new model of model's kind (a pattern lattice copies its pattern too) that no query tells
// from model: the same nodes and beams in the same order under the same records, the same
// vertex for every id, the same sup ids, extreme radii and box. Built through the model's own
// calls: its nodes in order, each beam as soon as the nodes it joins are there, then every
// record written back, so that radii raised by SetMinRadius and the extremes of refused beams
// come over as they are. Throws std::bad_alloc when memory runs out (model is not touched).
std::unique_ptr<LatticeNBModel> Of(const LatticeNBModel& model);

} // namespace ModelCopy

#endif
