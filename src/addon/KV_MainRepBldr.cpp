/*
 * Builds the hidden form that owns the reports menu and its database, and runs the two menu
 * commands. The constructor wires the clicks to the handlers and leaves the database disconnected.
 * A run of the report launcher passes its data between forms through the global pointers
 * FormSelectare and FormCommRep and the shared PrintOptions, so the order of steps in
 * Additionale1Click matters.
 */
#include "addon/KV_MainRepBldr.h"

#include "designer/KV_RptDldr.h"
#include "printing/Qprndlg.h"
#include "runner/KV_CommRep.h"
#include "storage/KV_SelectR.h"

#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/registry/AddOnKeyPath.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TInteraction.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TMenuItem.h"

TFormRepBuilder* FormRepBuilder = nullptr;

namespace {
TMenuItem* MakeItem(TFormRepBuilder* AForm, const char* AName, const QString& ACaption, int AGroupIndex)
{
    auto* Item = new TMenuItem(AForm);
    Item->SetName(QLatin1String(AName));
    Item->SetCaption(ACaption);
    Item->SetGroupIndex(AGroupIndex);
    return Item;
}

// The report list and the runner form of one run of the launcher: whatever
// is left of them when the run ends, by an error too, is freed, so that no
// form of a failed run stays behind for the next one.
struct TLauncherForms {
    TLauncherForms() = default;
    TLauncherForms(const TLauncherForms&) = delete;
    TLauncherForms& operator=(const TLauncherForms&) = delete;
    ~TLauncherForms()
    {
        FreeList();
        delete FormCommRep.data();
        FormCommRep = nullptr;
    }
    // Static, so that a run can drop the report list early; the destructor then deletes a null
    // pointer, which does nothing.
    static void FreeList()
    {
        delete FormSelectare.data();
        FormSelectare = nullptr;
    }
};
} // namespace

TFormRepBuilder::TFormRepBuilder(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormRepBuilder"));
    MenuExt = new TMainMenu(this);
    MenuExt->SetName(QStringLiteral("MenuExt"));
    MenRap = MakeItem(this, "MenRap", QStringLiteral("&Rapoarte"), 5);
    N1 = MakeItem(this, "N1", QStringLiteral("-"), 6);
    Additionale1 = MakeItem(this, "Additionale1", QStringLiteral("Additionale"), 6);
    BuildNew = MakeItem(this, "BuildNew", QStringLiteral("Raport NOU"), 6);
    MenuExt->Add(MenRap);
    MenRap->Add(N1);
    MenRap->Add(Additionale1);
    MenRap->Add(BuildNew);
    Additionale1->OnClick = [this](TMenuItem& Sender) { Additionale1Click(Sender); };
    BuildNew->OnClick = [this](TMenuItem& Sender) { LoadBldr(Sender); };

    DatabaseCustomDB = new TDatabase(this);
    DatabaseCustomDB->SetName(QStringLiteral("DatabaseCustomDB"));
    DatabaseCustomDB->SetDatabaseName(QStringLiteral("CustomRepDB"));
    DatabaseCustomDB->SetDriverName(QStringLiteral("STANDARD"));
    DatabaseCustomDB->SetSessionName(QStringLiteral("Default"));

    // DoCreate comes last because FormCreate uses DatabaseCustomDB, which must exist by then, and
    // the handler must already be set.
    OnCreate = [this](TForm& Sender) { FormCreate(Sender); };
    DoCreate();
}

TFormRepBuilder::~TFormRepBuilder()
{
    // Forms can outlive one another: if A is made and then B, freeing A leaves the pointer at B,
    // and only freeing B clears it.
    if (FormRepBuilder == this)
        FormRepBuilder = nullptr;
}

void TFormRepBuilder::FormCreate(TForm&) { DatabaseCustomDB->SetConnected(false); }

void TFormRepBuilder::Additionale1Click(TMenuItem&)
{
    if (!FormSelectare)
        FormSelectare = new TFormSelectare(Application());
    // Declared once the list exists, this guard frees both forms on every path out of here: the
    // cancelled list, the failed registry read, the normal end and an exception.
    const TLauncherForms Forms;
    FormSelectare->KeyPath = AddOnKeyPath;
    FormSelectare->FillReportList();
    if (FormSelectare->ShowModal() != mrYes)
        return;

    const QString ReportName = FormSelectare->SelectedName();
    QString ReportDef;
    try {
        ReportDef = ReadReportDef(FormSelectare->KeyPath, ReportName);
    } catch (...) {
        ShowMessage(QStringLiteral("Nu pot crea raportul!"));
        return;
    }

    FormCommRep = new TFormCommRep(Application());
    // Set before the print dialog, which opens with it. An Orientation of 1 gives landscape; other
    // values, such as 0 or 2, give portrait.
    PrintOptions.Orientation = FormSelectare->Orientation == 1 ? poLandscape : poPortrait;
    // When ShowPrintOptions returns false the report is not loaded and no message appears here,
    // yet the run still goes on to Close.
    if (ShowPrintOptions(this) && FormCommRep->LoadReport(ReportName, ReportDef)) {
        if (!FormCommRep->QueryData->IsEmpty())
            PrintReport(*FormCommRep->QuickRepCommon);
        else
            ShowMessage(QStringLiteral("Nimic de listat!"));
    }

    // FormSelectare is null after this, so its name, key path and orientation must have been read
    // above.
    TLauncherForms::FreeList();
    FormCommRep->Close();
}

void TFormRepBuilder::LoadBldr(TMenuItem&) { ShowReportDesigner(this); }
