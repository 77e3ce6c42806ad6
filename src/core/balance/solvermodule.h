#pragma once

#include "core/balance/linearprogram.h"

#include <vector>

// The entry points of the solver module (libtavolin_solver.so: linearprogram_clp.cpp and
// linearprogram_cbc.cpp with COIN-OR Clp and CBC), which the program loads at the first balance
// (solverloaded.cpp) instead of linking the solver's libraries.

#define TAVOLIN_SOLVER_MODULE "libtavolin_solver.so"

extern "C" {

// solveLinearProgram(*problem) into *solution.
void tavolin_solve_linear_program(const tavolin::lp::Problem* problem, tavolin::lp::Solution* solution);

// solveIntegerProgram(*problem, *integral, seconds, fractionGap, absoluteGap) into *solution.
void tavolin_solve_integer_program(const tavolin::lp::Problem* problem, const std::vector<int>* integral,
                                   double seconds, double fractionGap, double absoluteGap,
                                   tavolin::lp::Solution* solution);
}
