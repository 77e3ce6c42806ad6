#pragma once

#include <array>

namespace tavolin {

using NutrientVector = std::array<double, 23>; // slot 0 dry matter, 1..22 nutrients in ration order

struct RequirementInputs {
    int stage = -1; // HorseStatus 0..5; anything else: no stage
    int option = 0; // selected Option2 button, 0..4
    int bodyWeightKg = 0;
    int ageMonths = 0;
    int pregnancyMonth = 0;
    int lactationMonth = 0;
};

struct RequirementState { // lives as long as the ration window; starts all zero
    NutrientVector requirement{};
    double sweatLoss = 0.0;
};

// One run of the engine: updates state in place exactly as the class formulas say.
void computeRequirements(const RequirementInputs& in, RequirementState& state);

} // namespace tavolin
