/*
 * Keeps a catalogue of report definitions in the registry and lets the user launch, add or remove
 * entries through a modal window. The free functions do the registry and definition file work,
 * each with its own TRegistry, and the window's methods call them with its KeyPath. Launching goes
 * from the selected name to the stored path, then to the heading read from that file, whose
 * orientation stays in the form for the caller. Adding runs the other way: the heading's title
 * becomes the entry's name. The list box is only a copy of the registry, so it is refilled after
 * each change.
 */
#include "storage/KV_SelectR.h"

#include "storage/TPersistenceManager.h"

#include "platform/registry/TRegistry.h"
#include "platform/report/TQRRegister.h"
#include "platform/report/TQuickRep.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TInteraction.h"
#include "platform/ui/TOpenDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <memory>

// A QPointer turns null by itself when the form is destroyed, so it never dangles.
QPointer<TFormSelectare> FormSelectare;

namespace {

QPushButton* MakeButton(QWidget* AParent, const char* AName, const QString& AText, QStyle::StandardPixmap AGlyph,
                        const QRect& AGeometry)
{
    auto* Button = new QPushButton(AText, AParent);
    Button->setObjectName(QLatin1String(AName));
    Button->setIcon(QApplication::style()->standardIcon(AGlyph));
    Button->setGeometry(AGeometry);
    return Button;
}

} // namespace

QString ReadReportDef(const QString& AKeyPath, const QString& AName)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    QString Path;
    if (Reg.OpenKeyReadOnly(AKeyPath + AName))
        Path = Reg.ReadString(QStringLiteral("ReportDef"));
    Reg.CloseKey();
    return Path;
}

bool ReadReportHeading(const QString& APath, TReportHeading& AHeading)
{
    // A catalogue entry whose file is gone must not leave an empty file
    // behind, and picking or adding a report never rewrites its definition:
    // the manager is dropped without Close.
    RegisterReportClasses();
    // ReadReportDef gives an empty path for a missing entry, and the manager's constructor would
    // turn that into "noname.cfg"; both cases must end before it runs.
    if (APath.isEmpty() || !QFileInfo::exists(APath))
        return false;
    TPersistenceManager Manager(APath);
    TComponent* Read = nullptr;
    // False means only that the section is absent. A section that cannot be parsed raises
    // EReadError, which passes through to the caller.
    if (!Manager.GetObject(QStringLiteral("TheReport"), Read))
        return false;
    // Ownership is taken before the type check, so the component is freed on the failing return
    // too.
    std::unique_ptr<TComponent> Owned(Read);
    auto* Report = dynamic_cast<TQuickRep*>(Read);
    if (!Report)
        return false;
    AHeading.Title = Report->ReportTitle;
    AHeading.Orientation = int(Report->Page.Orientation());
    return true;
}

TFormSelectare::TFormSelectare(TComponent* AOwner) : TForm(AOwner)
{
    SetName(QStringLiteral("FormSelectare"));
    SetCaption(QStringLiteral("Selectare Rapoarte Predefinite"));
    QFont F(QStringLiteral("MS Sans Serif"));
    // A pixel size keeps the text in step with the pixel geometry below at any screen resolution.
    // 8 pt at 96 dpi is 8 * 96 / 72 = 10.67, rounded to 11.
    F.setPixelSize(11);
    setFont(F);
    setFixedSize(417, 244);

    GroupBoxDefined = new QGroupBox(QStringLiteral("Rapoarte Predefinite"), this);
    GroupBoxDefined->setObjectName(QStringLiteral("GroupBoxDefined"));
    GroupBoxDefined->setGeometry(8, 8, 393, 201);

    ListBoxQryDef = new QListWidget(GroupBoxDefined);
    ListBoxQryDef->setObjectName(QStringLiteral("ListBoxQryDef"));
    ListBoxQryDef->setGeometry(8, 16, 377, 144);
    ListBoxQryDef->setSortingEnabled(false);
    ListBoxQryDef->setUniformItemSizes(true);
    ListBoxQryDef->setStyleSheet(QStringLiteral("QListWidget { color: navy; } QListWidget::item { height: 13px; }"));
    connect(ListBoxQryDef, &QListWidget::itemDoubleClicked, this, [this] { RunHandler([this] { BitBtnOKClick(); }); });

    BitBtnAppend = MakeButton(GroupBoxDefined, "BitBtnAppend", QStringLiteral("&Adauga"), QStyle::SP_FileDialogNewFolder,
                              QRect(8, 168, 81, 25));
    connect(BitBtnAppend, &QPushButton::clicked, this, [this] { RunHandler([this] { BitBtnAppendClick(); }); });
    BitBtnRemove = MakeButton(GroupBoxDefined, "BitBtnRemove", QStringLiteral("&Sterge"), QStyle::SP_TrashIcon,
                              QRect(96, 168, 81, 25));
    connect(BitBtnRemove, &QPushButton::clicked, this, [this] { RunHandler([this] { BitBtnRemoveClick(); }); });
    BitBtnCancel = MakeButton(GroupBoxDefined, "BitBtnCancel", QStringLiteral("&Renunta"), QStyle::SP_DialogCancelButton,
                              QRect(216, 168, 81, 25));
    // Cancelling needs no handler of its own, whereas OK goes through BitBtnOKClick, which may
    // refuse to close the window.
    ConnectModalResult(BitBtnCancel, mrCancel);
    BitBtnOK = MakeButton(GroupBoxDefined, "BitBtnOK", QStringLiteral("&Lanseaza"), QStyle::SP_DialogYesButton,
                          QRect(304, 168, 81, 25));
    BitBtnOK->setDefault(true);
    connect(BitBtnOK, &QPushButton::clicked, this, [this] { RunHandler([this] { BitBtnOKClick(); }); });

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetName(QStringLiteral("OpenDialog1"));
    OpenDialog1->Title() = QStringLiteral("Selectati Configurare Raport!");
    OpenDialog1->Filter() = QStringLiteral("Definitie raport|*.rpt");
    OpenDialog1->DefaultExt() = QStringLiteral("rpt");
    OpenDialog1->Options() = ofAllowMultiSelect | ofHideReadOnly;

    setTabOrder(ListBoxQryDef, BitBtnAppend);
    setTabOrder(BitBtnAppend, BitBtnRemove);
    setTabOrder(BitBtnRemove, BitBtnCancel);
    setTabOrder(BitBtnCancel, BitBtnOK);

    // Uses the size fixed above: half of 417 x 244 is (208, 121), so an available area centred on
    // (959, 519) puts the corner at (751, 398).
    if (QScreen* S = QGuiApplication::primaryScreen())
        move(S->availableGeometry().center() - rect().center());
    // The handler must be in place before DoCreate. KeyPath is still empty during construction, so
    // the caller has to fill the list again after setting it.
    OnCreate = [this](TForm& Sender) { FormCreate(Sender); };
    DoCreate();
}

QStringList CatalogueNames(const QString& AKeyPath)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    QStringList Names;
    if (Reg.OpenKey(AKeyPath, true))
        Names = Reg.GetKeyNames();
    Reg.CloseKey();
    return Names;
}

void RegisterCatalogueEntry(const QString& AKeyPath, const QString& AName, const QString& APath)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    if (Reg.OpenKey(AKeyPath + QLatin1Char('\\') + AName, true))
        Reg.WriteString(QStringLiteral("ReportDef"), APath);
    Reg.CloseKey();
}

// AName must not be empty, since the path would then be that of the catalogue key itself.
bool DeleteCatalogueEntry(const QString& AKeyPath, const QString& AName)
{
    TRegistry Reg;
    Reg.SetRootKey(HKEY_LOCAL_MACHINE);
    return Reg.DeleteKey(AKeyPath + AName);
}

void TFormSelectare::FillReportList()
{
    // The names are fetched before the list is cleared, so a registry error leaves the old items
    // showing.
    const QStringList Names = CatalogueNames(KeyPath);
    ListBoxQryDef->clear();
    ListBoxQryDef->addItems(Names);
}

void TFormSelectare::RegisterReport(const QString& AName, const QString& APath)
{
    RegisterCatalogueEntry(KeyPath, AName, APath);
}

void TFormSelectare::DeleteReport(const QString& AName)
{
    DeleteCatalogueEntry(KeyPath, AName);
}

QString TFormSelectare::SelectedName() const
{
    const QListWidgetItem* Item = ListBoxQryDef->currentItem();
    // An item can stay current after being deselected, so being current is not enough.
    return Item && Item->isSelected() ? Item->text() : QString();
}

void TFormSelectare::FormCreate(TForm&)
{
    FillReportList();
}

void TFormSelectare::BitBtnOKClick()
{
    const QString Name = SelectedName();
    if (Name.isEmpty()) {
        ShowMessage(QStringLiteral("Nu ati selectat nimic..."));
        // mrNone keeps the window open for another try.
        SetModalResult(mrNone);
        return;
    }
    TReportHeading Heading;
    if (ReadReportHeading(ReadReportDef(KeyPath, Name), Heading))
        Orientation = Heading.Orientation;
    else
        ShowMessage(QStringLiteral("Raport Neautorizat!"));
    SetModalResult(mrYes);
}

void TFormSelectare::BitBtnAppendClick()
{
    if (!OpenDialog1->Execute())
        return;
    // The list is read again also when a file stops the adding.
    try {
        for (const QString& File : OpenDialog1->Files()) {
            // The path is stored for later runs, so it must not depend on the current directory.
            const QString Path = QFileInfo(File).absoluteFilePath();
            TReportHeading Heading;
            // A file without a report is announced and the loop goes on. Two files with the same
            // title share one entry, which keeps the later path.
            if (ReadReportHeading(Path, Heading))
                RegisterReport(Heading.Title, Path);
            else
                ShowMessage(QStringLiteral("Raport Neautorizat!"));
        }
    } catch (...) {
        // Entries written before the error stay: if the second of three files raises, the first is
        // listed and the third is never tried.
        FillReportList();
        throw;
    }
    FillReportList();
}

void TFormSelectare::BitBtnRemoveClick()
{
    if (MessageDlg(QStringLiteral("Sigur vreti sa stergeti"), mtInformation, mbYesCancel) != mrYes)
        return;
    const QString Name = SelectedName();
    // Nothing selected ends here, which also keeps an empty name from reaching
    // DeleteCatalogueEntry.
    if (Name.isEmpty())
        return;
    DeleteReport(Name);
    FillReportList();
}
