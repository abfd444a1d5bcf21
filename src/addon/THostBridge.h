#pragma once
// The exported entry points' side inside the library: each takes the
// host's handles as QObject pointers (see include/calvoro/addon.h), wraps
// them in the add-on's objects and calls the routine of its name. None
// throws: an error goes to the current application object's error display.
// The library-wide initialisation runs before the first of them does
// anything.
//
// Host objects: InitAddOnDLL wraps the host's screen (its QGuiApplication)
// in a TScreen and its main window in a TApplication; ClearAddOnDLL frees
// them after giving the add-on its own objects back. TvnAddOnMainForm owns
// the new menu host form through an adopter object that is a Qt child of
// the host's owner, so the form goes when the host's object goes; whatever
// of them is left is freed by ClearAddOnDLL, since no object of the add-on
// may outlive the library's code.
class QObject;

namespace THostBridge {
void InitAddOnDLL(QObject* AScreen, QObject* AApplication) noexcept;
void ClearAddOnDLL() noexcept;
void TvnAddOnDLL(const char* AKeyPath) noexcept;
// The menu's QMenuBar, or nullptr when the form could not be made.
QObject* TvnAddOnMainForm(QObject* AOwner) noexcept;
void TvnAddOnAddTables(int AValue) noexcept;
const char* TvnAddOnGetName() noexcept;
void TvnAddOnChangeDB(const char* ADirectory) noexcept;
} // namespace THostBridge
