#include "core/loadedlibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

namespace tavolin {

namespace {

std::string loaderReason() {
    const char* reason = dlerror();
    return reason ? reason : "";
}

// lib/tavolin beside the bin folder of an installed program; the build's module folder for a program run
// from the build (the program, the tests, the benchmarks), so that an installed program never loads a
// module of some build.
std::filesystem::path programModuleFolder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::string build = TAVOLIN_BUILD_DIR "/";
    if (program.string().starts_with(build))
        return TAVOLIN_MODULE_BUILD_DIR;
    return program.parent_path().parent_path() / "lib" / "tavolin";
}

} // namespace

void* librarySymbol(const char* name, LibraryKind kind, const char* symbol) {
    static std::mutex mutex;
    static std::map<std::string, void*> opened;
    const std::lock_guard lock(mutex);
    void*& handle = opened[name];
    if (!handle) {
        const std::string file =
            kind == LibraryKind::ProgramModule ? (programModuleFolder() / name).string() : std::string(name);
        handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            throw LibraryLoadError(std::string("프로그램에 필요한 라이브러리 ") + name +
                                   "을(를) 불러올 수 없습니다. 프로그램을 다시 설치해 주십시오. (" +
                                   loaderReason() + ")");
    }
    dlerror();
    void* address = dlsym(handle, symbol);
    if (!address)
        throw LibraryLoadError(std::string("라이브러리 ") + name + "에 " + symbol +
                               " 함수가 없습니다. 프로그램을 다시 설치해 주십시오. (" + loaderReason() + ")");
    return address;
}

} // namespace tavolin
