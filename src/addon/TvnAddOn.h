#pragma once
// The host's requests, behind the exported entry points of the same names
// (see include/calvoro/addon.h for the calling order). These raise errors;
// the exported functions (THostBridge) catch them.
#include <QString>

class TComponent;
class TMainMenu;

namespace TvnAddOn {
// AddOnKeyPath := AKeyPath, unchanged.
void TvnAddOnDLL(const QString& AKeyPath);
// A new menu host form owned by AOwner, made FormRepBuilder; its MenuExt.
TMainMenu* TvnAddOnMainForm(TComponent* AOwner);
// Accepted and ignored.
void TvnAddOnAddTables(int AValue);
// "Calvoro", valid for the library's life.
const char* TvnAddOnGetName();
// Connects FormRepBuilder's CustomRepDB to ADirectory (used verbatim in
// "PATH="), closing the previous connection and its data sets first.
// Raises EDatabaseError when the directory does not exist (the database
// then stays disconnected) or when no menu host form exists.
void TvnAddOnChangeDB(const QString& ADirectory);
} // namespace TvnAddOn
