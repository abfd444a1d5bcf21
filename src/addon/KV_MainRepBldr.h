#pragma once
// TFormRepBuilder: the menu host form. It is never shown; it owns the
// reports menu MenuExt that the host merges into its main window and the
// custom report database CustomRepDB on which all report data is read.
//
//   MenuExt        main menu, returned to the host by TvnAddOnMainForm
//     MenRap       "&Rapoarte", GroupIndex 5
//       N1         "-" (separator), GroupIndex 6
//       Additionale1  "Additionale", GroupIndex 6, runs Additionale1Click
//       BuildNew   "Raport NOU", GroupIndex 6, runs LoadBldr
//   DatabaseCustomDB  "CustomRepDB", driver "STANDARD", session "Default";
//                  disconnected until TvnAddOnChangeDB connects it
//
// The form belongs to the owner given to TvnAddOnMainForm. FormRepBuilder
// names the form created last and does not own it; it becomes nullptr when
// that form is freed.
#include "platform/ui/TForm.h"

class TDatabase;
class TMainMenu;
class TMenuItem;

class TFormRepBuilder : public TForm {
    Q_OBJECT
public:
    explicit TFormRepBuilder(TComponent* AOwner);
    ~TFormRepBuilder() override;

    QString ClassName() const override { return QStringLiteral("TFormRepBuilder"); }

    TMainMenu* MenuExt;
    TMenuItem* MenRap;
    TMenuItem* N1;
    TMenuItem* Additionale1;
    TMenuItem* BuildNew;
    TDatabase* DatabaseCustomDB;

    // "Additionale": runs a predefined report chosen from the catalogue.
    // The report list (FormSelectare, filled from AddOnKeyPath), the
    // entry's "ReportDef" ("Nu pot crea raportul!" when the registry
    // cannot be read), the print options opened with the report's
    // orientation, the runner's load and prompts, then PrintReport ("Nimic
    // de listat!" when the query holds no record). Both forms are owned by
    // the application object and freed before it returns, by an error too;
    // the runner form is closed first (its write-back) only on a run that
    // ended without error.
    void Additionale1Click(TMenuItem& Sender);
    // "Raport NOU": opens the report designer.
    void LoadBldr(TMenuItem& Sender);

private:
    void FormCreate(TForm& Sender);
};

extern TFormRepBuilder* FormRepBuilder;
