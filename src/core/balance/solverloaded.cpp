// solveLinearProgram() and solveIntegerProgram() in the program: handed to the solver module, loaded at
// the first call (loadedlibrary.h).
#include "core/balance/linearprogram.h"
#include "core/balance/solvermodule.h"
#include "core/loadedlibrary.h"

#include <cstdio>
#include <mutex>

namespace tavolin::lp {

namespace {

// The module's function `name`; null, said once on standard error, when the module cannot be loaded (a
// damaged installation): the balance then fails as a program the solver could not solve.
template <typename Function> Function* solverFunction(const char* name) {
    try {
        return reinterpret_cast<Function*>(
            librarySymbol(TAVOLIN_SOLVER_MODULE, LibraryKind::ProgramModule, name));
    } catch (const LibraryLoadError& error) {
        static std::once_flag said;
        std::call_once(said, [&error] { std::fprintf(stderr, "%s\n", error.what()); });
        return nullptr;
    }
}

} // namespace

Solution solveLinearProgram(const Problem& problem) {
    static auto* const solve =
        solverFunction<decltype(tavolin_solve_linear_program)>("tavolin_solve_linear_program");
    Solution solution;
    if (solve)
        solve(&problem, &solution);
    return solution;
}

Solution solveIntegerProgram(const Problem& problem, const std::vector<int>& integral, double seconds,
                             double fractionGap, double absoluteGap) {
    static auto* const solve =
        solverFunction<decltype(tavolin_solve_integer_program)>("tavolin_solve_integer_program");
    Solution solution;
    if (solve)
        solve(&problem, &integral, seconds, fractionGap, absoluteGap, &solution);
    return solution;
}

} // namespace tavolin::lp
