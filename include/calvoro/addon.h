/* calvoro/addon.h: what a host needs to load and drive the Calvoro reports
 * add-on. The library exports exactly these seven C functions (ordinals in
 * brackets, as the Windows .def file gives them):
 *
 *   [7] void        InitAddOnDLL(TScreen* screen, TApplication* application)
 *   [6] void        ClearAddOnDLL(void)
 *   [5] void        TvnAddOnDLL(const char* keyPath)
 *   [4] TMainMenu*  TvnAddOnMainForm(TComponent* owner)
 *   [2] void        TvnAddOnAddTables(int)
 *   [3] const char* TvnAddOnGetName(void)
 *   [1] void        TvnAddOnChangeDB(const char* directory)
 *
 * Load the library by path (QLibrary, dlopen, LoadLibrary) and look the
 * functions up by name; the typedefs below give their types. Call them on
 * the GUI thread, one at a time, in this order:
 *   1. InitAddOnDLL, before anything else;
 *   2. TvnAddOnDLL with the registry key path of the report catalogue below
 *      HKEY_LOCAL_MACHINE, ending in a backslash ("SOFTWARE\\Calvoro\\Rapoarte\\");
 *   3. TvnAddOnMainForm, once, to obtain the reports menu;
 *   4. TvnAddOnChangeDB with the data directory, after TvnAddOnMainForm
 *      and again whenever the data directory changes;
 *   5. TvnAddOnGetName and TvnAddOnAddTables at any time (the latter does
 *      nothing);
 *   6. ClearAddOnDLL last, before unloading the library.
 * InitAddOnDLL called again before ClearAddOnDLL hands over the new objects
 * (the add-on's windows made over the earlier ones go with them); one
 * ClearAddOnDLL then gives the add-on its own objects back.
 *
 * The handles. The host is a Qt Widgets application using the same Qt
 * libraries as the add-on; each handle is a QObject pointer cast to the
 * opaque type (cast from QObject*, not from a derived class pointer):
 *   TScreen*      the host's QGuiApplication (qApp), where the mouse cursor
 *                 is set; NULL means qApp.
 *   TApplication* the host's main window (a QWidget): the add-on's windows
 *                 and message boxes open over it; NULL means none.
 *   TComponent*   any QObject of the host: the owner of the menu host form.
 *                 The form and its menu live until that object is destroyed
 *                 or until ClearAddOnDLL, whichever comes first; NULL means
 *                 until ClearAddOnDLL.
 *   TMainMenu*    the result of TvnAddOnMainForm: a QMenuBar owned by the
 *                 add-on, never shown. Its actions are the menu's top items
 *                 ("&Rapoarte"), each with the int property "GroupIndex";
 *                 their submenus are the actions' menus. Merge the menu by
 *                 adding these QActions to the host's menu bar, ordered by
 *                 GroupIndex (an add-on item replaces the host's items of
 *                 the same GroupIndex). Do not delete them.
 *   e.g.  InitAddOnDLL(reinterpret_cast<TScreen*>(static_cast<QObject*>(qApp)),
 *                      reinterpret_cast<TApplication*>(static_cast<QObject*>(&mainWindow)));
 *         QMenuBar* bar = reinterpret_cast<QMenuBar*>(
 *             TvnAddOnMainForm(reinterpret_cast<TComponent*>(static_cast<QObject*>(owner))));
 *
 * Texts are UTF-8 and copied by the add-on; the host keeps what it passed.
 * TvnAddOnGetName returns "Calvoro", valid while the library is loaded.
 * No C++ exception leaves an entry point: an error (for example a data
 * directory that does not exist) is shown in the add-on's error box over the
 * host's window, and the add-on stays usable (its database then stays
 * disconnected).
 */
#ifndef CALVORO_ADDON_H
#define CALVORO_ADDON_H

#if defined(_WIN32)
#  if defined(CALVORO_BUILDING_ADDON)
#    define CALVORO_ADDON_API __declspec(dllexport)
#  else
#    define CALVORO_ADDON_API __declspec(dllimport)
#  endif
#else
#  if defined(CALVORO_BUILDING_ADDON)
#    define CALVORO_ADDON_API __attribute__((visibility("default")))
#  else
#    define CALVORO_ADDON_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TScreen TScreen;
typedef struct TApplication TApplication;
typedef struct TComponent TComponent;
typedef struct TMainMenu TMainMenu;

typedef void (*TInitAddOnDLLProc)(TScreen* screen, TApplication* application);
typedef void (*TClearAddOnDLLProc)(void);
typedef void (*TTvnAddOnDLLProc)(const char* keyPath);
typedef TMainMenu* (*TTvnAddOnMainFormProc)(TComponent* owner);
typedef void (*TTvnAddOnAddTablesProc)(int value);
typedef const char* (*TTvnAddOnGetNameProc)(void);
typedef void (*TTvnAddOnChangeDBProc)(const char* directory);

CALVORO_ADDON_API void InitAddOnDLL(TScreen* screen, TApplication* application);
CALVORO_ADDON_API void ClearAddOnDLL(void);
CALVORO_ADDON_API void TvnAddOnDLL(const char* keyPath);
CALVORO_ADDON_API TMainMenu* TvnAddOnMainForm(TComponent* owner);
CALVORO_ADDON_API void TvnAddOnAddTables(int value);
CALVORO_ADDON_API const char* TvnAddOnGetName(void);
CALVORO_ADDON_API void TvnAddOnChangeDB(const char* directory);

#ifdef __cplusplus
}
#endif

#endif
