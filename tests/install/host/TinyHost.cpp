// A host reduced to what proves the installed add-on usable: built against
// the installed header and library (CMake package or pkg-config), it calls
// the linked entry point, then loads the library by the installed path it
// was given (CALVORO_ADDON_LIBRARY) and calls the entry point looked up by
// name, as a host that loads the add-on at run time does. Prints the name
// each way and the file the loaded entry point lives in.
#include <calvoro/addon.h>

#include <dlfcn.h>

#include <cstdio>

int main()
{
    std::printf("linked: %s\n", TvnAddOnGetName());
    void* Library = dlopen(CALVORO_ADDON_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!Library) {
        std::fprintf(stderr, "cannot load %s: %s\n", CALVORO_ADDON_LIBRARY, dlerror());
        return 1;
    }
    auto GetName = reinterpret_cast<TTvnAddOnGetNameProc>(dlsym(Library, "TvnAddOnGetName"));
    if (!GetName) {
        std::fprintf(stderr, "%s has no TvnAddOnGetName\n", CALVORO_ADDON_LIBRARY);
        return 1;
    }
    Dl_info Info{};
    dladdr(reinterpret_cast<void*>(GetName), &Info);
    std::printf("loaded: %s\nfrom: %s\n", GetName(), Info.dli_fname ? Info.dli_fname : "?");
    dlclose(Library);
    return 0;
}
