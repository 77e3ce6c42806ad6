#pragma once

#include <stdexcept>

namespace tavolin {

// Libraries that only a few commands use, the balancer's solver and the spreadsheet writer, are loaded at
// their first use rather than linked: linked, every start pays their dynamic linking and the memory it
// touches (bench/startup.cpp), for commands most starts never give.

// A library that cannot be loaded, or lacks a function. what() is a Korean sentence naming it, with the
// system loader's reason.
class LibraryLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class LibraryKind {
    System,        // by its soname, where the system's loader finds it
    ProgramModule, // one of the program's own modules: in lib/tavolin beside the installed program's bin
                   // folder, or in the build's module folder for a program run from the build
};

// The function `symbol` of the library `name`, opened at the first call and kept open to the end of the
// program. Safe from several threads. Throws LibraryLoadError.
void* librarySymbol(const char* name, LibraryKind kind, const char* symbol);

} // namespace tavolin
