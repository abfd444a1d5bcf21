/*
 * Binds a dynamic library to the typed function pointers through which the host calls the add-on.
 * Load opens the file and looks up the entry points one after another, leaving the reason in
 * FError on failure. The pointers lead into the library's code, so they may be called only between
 * a successful Load and Unload.
 */
#include "TAddOnLibrary.h"

namespace {
template <class T> bool Resolve(QLibrary& ALibrary, const char* AName, T& AProc, QString& AError)
{
    AProc = reinterpret_cast<T>(ALibrary.resolve(AName));
    if (!AProc)
        AError = QStringLiteral("%1 is not an add-on: it has no entry point %2").arg(ALibrary.fileName(), QLatin1String(AName));
    return AProc != nullptr;
}
} // namespace

bool TAddOnLibrary::Load(const QString& AFileName)
{
    FLibrary.setFileName(AFileName);
    if (!FLibrary.load()) {
        FError = QStringLiteral("Cannot load the add-on %1: %2").arg(AFileName, FLibrary.errorString());
        return false;
    }
    // The && chain stops at the first missing name, so FError reports that one.
    const bool Ok = Resolve(FLibrary, "InitAddOnDLL", InitAddOnDLL, FError)
                    && Resolve(FLibrary, "ClearAddOnDLL", ClearAddOnDLL, FError)
                    && Resolve(FLibrary, "TvnAddOnDLL", TvnAddOnDLL, FError)
                    && Resolve(FLibrary, "TvnAddOnMainForm", TvnAddOnMainForm, FError)
                    && Resolve(FLibrary, "TvnAddOnAddTables", TvnAddOnAddTables, FError)
                    && Resolve(FLibrary, "TvnAddOnGetName", TvnAddOnGetName, FError)
                    && Resolve(FLibrary, "TvnAddOnChangeDB", TvnAddOnChangeDB, FError);
    if (!Ok)
        FLibrary.unload();
    return Ok;
}

void TAddOnLibrary::Unload()
{
    if (FLibrary.isLoaded())
        FLibrary.unload();
}
