// TLoadedLibrary on the POSIX loader.
#ifndef _WIN32
#include "platform/components/TLoadedLibrary.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace {

// The handle of the library AName, loaded at the first call and kept for the
// life of the process; null where it cannot be loaded.
void* Handle(const char* AName)
{
    static std::mutex Lock;
    static std::vector<std::pair<std::string, void*>> Loaded;
    const std::lock_guard<std::mutex> Guard(Lock);
    for (const auto& [Name, Library] : Loaded)
        if (Name == AName)
            return Library;
    void* Library = dlopen(AName, RTLD_NOW | RTLD_LOCAL);
    if (Library)
        Loaded.emplace_back(AName, Library);
    return Library;
}

} // namespace

void* TLoadedLibrary::Symbol(const char* AName) const
{
    void* Library = Handle(FName);
    if (!Library)
        Failed();
    void* Address = dlsym(Library, AName);
    if (!Address)
        Failed();
    return Address;
}

void TLoadedLibrary::Failed() const
{
    const char* Why = dlerror();
    FFailed(FName, Why ? QString::fromLocal8Bit(Why) : QString());
    std::abort(); // a failure function that returns is a fault of the caller
}
#endif
