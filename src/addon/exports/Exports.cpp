// The seven exported entry points of the add-on library. This file is
// linked into the shared library itself (not into the static layer) so
// that its symbols survive -Wl,--exclude-libs,ALL; the version script
// calvoro.map exports them and nothing else. The host's handles are QObject
// pointers (see calvoro/addon.h); THostBridge does the rest.
#include "calvoro/addon.h"

#include "addon/THostBridge.h"

namespace {
QObject* HostObject(void* AHandle) { return static_cast<QObject*>(AHandle); }
} // namespace

extern "C" {

CALVORO_ADDON_API void InitAddOnDLL(TScreen* screen, TApplication* application)
{
    THostBridge::InitAddOnDLL(HostObject(screen), HostObject(application));
}

CALVORO_ADDON_API void ClearAddOnDLL(void) { THostBridge::ClearAddOnDLL(); }

CALVORO_ADDON_API void TvnAddOnDLL(const char* keyPath) { THostBridge::TvnAddOnDLL(keyPath); }

CALVORO_ADDON_API TMainMenu* TvnAddOnMainForm(TComponent* owner)
{
    return reinterpret_cast<TMainMenu*>(THostBridge::TvnAddOnMainForm(HostObject(owner)));
}

CALVORO_ADDON_API void TvnAddOnAddTables(int value) { THostBridge::TvnAddOnAddTables(value); }

CALVORO_ADDON_API const char* TvnAddOnGetName(void) { return THostBridge::TvnAddOnGetName(); }

CALVORO_ADDON_API void TvnAddOnChangeDB(const char* directory) { THostBridge::TvnAddOnChangeDB(directory); }

} // extern "C"
