// The solver module's entry points; the only symbols it shows (it is built with hidden visibility).
#include "core/balance/solvermodule.h"

#define TAVOLIN_ENTRY __attribute__((visibility("default")))

extern "C" {

TAVOLIN_ENTRY void tavolin_solve_linear_program(const tavolin::lp::Problem* problem,
                                                tavolin::lp::Solution* solution) {
    *solution = tavolin::lp::solveLinearProgram(*problem);
}

TAVOLIN_ENTRY void tavolin_solve_integer_program(const tavolin::lp::Problem* problem,
                                                 const std::vector<int>* integral, double seconds,
                                                 double fractionGap, double absoluteGap,
                                                 tavolin::lp::Solution* solution) {
    *solution = tavolin::lp::solveIntegerProgram(*problem, *integral, seconds, fractionGap, absoluteGap);
}
}
