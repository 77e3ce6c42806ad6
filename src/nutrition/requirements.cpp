#include "nutrition/requirements.h"

namespace tavolin {

// The class formulas are being written; until then a run changes nothing (the no-stage case).
void computeRequirements(const RequirementInputs& /*in*/, RequirementState& /*state*/) {}

} // namespace tavolin
