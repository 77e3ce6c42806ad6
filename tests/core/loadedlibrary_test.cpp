#include "core/balance/linearprogram.h"
#include "core/balance/solvermodule.h"
#include "core/loadedlibrary.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavolin;

// A library or a function that cannot be found is an error naming it, never a crash; what is there is
// found, the program's own module among them (from the build, for the tests).
TEST(LoadedLibrary, FindsWhatIsThereAndNamesWhatIsNot) {
    EXPECT_NE(
        librarySymbol(TAVOLIN_SOLVER_MODULE, LibraryKind::ProgramModule, "tavolin_solve_linear_program"),
        nullptr);
    EXPECT_NE(librarySymbol("libsqlite3.so.0", LibraryKind::System, "sqlite3_libversion"), nullptr);

    struct Case {
        const char* library;
        LibraryKind kind;
        const char* symbol;
        const char* named; // in the message
    };
    const Case cases[] = {
        {"libtavolin_nothing.so", LibraryKind::ProgramModule, "f", "libtavolin_nothing.so"},
        {"libtavolin_nothing.so.7", LibraryKind::System, "f", "libtavolin_nothing.so.7"},
        {TAVOLIN_SOLVER_MODULE, LibraryKind::ProgramModule, "tavolin_no_such_function",
         "tavolin_no_such_function"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        try {
            librarySymbol(c.library, c.kind, c.symbol);
            ADD_FAILURE() << "no error";
        } catch (const LibraryLoadError& error) {
            EXPECT_NE(std::string(error.what()).find(c.named), std::string::npos) << error.what();
        }
    }
}

// The solver behind the module answers as it did linked: a small program solved, an impossible one said so.
TEST(LoadedLibrary, TheSolverModuleSolves) {
    lp::Problem problem;
    const int x = problem.addVariable(0.0, 10.0, 1.0);
    const int y = problem.addVariable(0.0, 10.0, 2.0);
    problem.addRow({{{x, 1.0}, {y, 1.0}}, 4.0, lp::kInfinity});
    const lp::Solution solution = lp::solveLinearProgram(problem);
    ASSERT_EQ(solution.status, lp::Status::Optimal);
    EXPECT_NEAR(solution.objective, 4.0, 1e-9);

    problem.addRow({{{x, 1.0}}, 11.0, lp::kInfinity});
    EXPECT_EQ(lp::solveIntegerProgram(problem, {x, y}, 5.0).status, lp::Status::Infeasible);
}
