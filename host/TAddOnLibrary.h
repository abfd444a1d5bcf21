#pragma once
// The add-on library as the host sees it: loaded by path, its seven entry
// points looked up by name.
#include "calvoro/addon.h"

#include <QLibrary>
#include <QString>

class TAddOnLibrary {
public:
    // Loads the library and resolves every entry point; false with Error()
    // telling why when it is not an add-on.
    bool Load(const QString& AFileName);
    // Unloads the library (after ClearAddOnDLL).
    void Unload();
    const QString& Error() const { return FError; }

    TInitAddOnDLLProc InitAddOnDLL = nullptr;
    TClearAddOnDLLProc ClearAddOnDLL = nullptr;
    TTvnAddOnDLLProc TvnAddOnDLL = nullptr;
    TTvnAddOnMainFormProc TvnAddOnMainForm = nullptr;
    TTvnAddOnAddTablesProc TvnAddOnAddTables = nullptr;
    TTvnAddOnGetNameProc TvnAddOnGetName = nullptr;
    TTvnAddOnChangeDBProc TvnAddOnChangeDB = nullptr;

private:
    QLibrary FLibrary;
    QString FError;
};
