#pragma once
// Unit KV_SelectR: the report list TFormSelectare ("Selectare Rapoarte
// Predefinite"), the window through which a user picks a predefined report,
// adds definition files to the catalogue and removes entries from it.
//
// The catalogue: below HKEY_LOCAL_MACHINE, one subkey of KeyPath per report,
// named by the report's title, holding the string value "ReportDef" (the
// definition file's full path). Values of KeyPath itself are never listed.
// Reading and deleting an entry use KeyPath followed directly by the name;
// writing uses KeyPath + "\" + name (a run of backslashes is one separator,
// so all three reach the same key).
//
// Call order (the launcher): create (owner: the application object), set
// KeyPath, FillReportList, ShowModal; on mrYes read the selected entry and
// take Orientation; free. Every registry operation opens the registry, does
// its work and releases it, also when a step fails; registry and definition
// file errors (ERegistryException, EInOutError, EReadError) pass to the
// caller (the button handlers: to the application's error display).
//
// Window: 417 x 244, centred, "MS Sans Serif" 8 pt. GroupBoxDefined frames
// ListBoxQryDef (double click: BitBtnOKClick) and the buttons "&Adauga",
// "&Sterge", "&Renunta" (mrCancel) and "&Lanseaza" (mrYes). The widgets carry
// their names as objectName.
#include "platform/ui/TForm.h"

#include <QPointer>

class QGroupBox;
class QListWidget;
class QPushButton;
class TOpenDialog;

class TFormSelectare : public TForm {
    Q_OBJECT
public:
    explicit TFormSelectare(TComponent* AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TFormSelectare"); }

    QGroupBox* GroupBoxDefined;
    QListWidget* ListBoxQryDef;
    QPushButton* BitBtnAppend;
    QPushButton* BitBtnRemove;
    QPushButton* BitBtnCancel;
    QPushButton* BitBtnOK;
    TOpenDialog* OpenDialog1;

    int Orientation = 0; // of the report last launched: 0 portrait, 1 landscape
    QString KeyPath;     // the catalogue key below HKEY_LOCAL_MACHINE, ending in "\"

    // Makes the subkeys of KeyPath (created when missing) the list's items,
    // in the registry's order.
    void FillReportList();
    // Writes the entry AName with "ReportDef" = APath (creating the key).
    void RegisterReport(const QString& AName, const QString& APath);
    // Deletes the entry AName with everything under it; the file stays.
    void DeleteReport(const QString& AName);

    // The selected entry's name; empty when none is selected.
    QString SelectedName() const;

    void FormCreate(TForm& Sender);
    void BitBtnOKClick();
    void BitBtnAppendClick();
    void BitBtnRemoveClick();
};

// The report list while the launcher runs; null outside it.
extern QPointer<TFormSelectare> FormSelectare;

// The catalogue routines the window's operations use, for a key path given
// (the window's KeyPath, or the command line's): the entries' names in the
// registry's order (the key made when missing), writing an entry, deleting
// one (false when there was none).
QStringList CatalogueNames(const QString& AKeyPath);
void RegisterCatalogueEntry(const QString& AKeyPath, const QString& AName, const QString& APath);
bool DeleteCatalogueEntry(const QString& AKeyPath, const QString& AName);

// The "ReportDef" value of the catalogue entry AKeyPath + AName; empty when
// the key or the value is missing.
QString ReadReportDef(const QString& AKeyPath, const QString& AName);

// What a definition file's "TheReport" section says of the report, read
// without writing the file. False ("Raport Neautorizat!") when the file is
// missing or holds no report; raises the definition file's errors.
struct TReportHeading {
    QString Title;
    int Orientation = 0;
};
bool ReadReportHeading(const QString& APath, TReportHeading& AHeading);
