#include "storage/TPersistenceManager.h"

#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TCodePage.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TFileWriter.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

const char* const TPersistenceManager::StartMarker = "TORVANE RESOURCE START";
const char* const TPersistenceManager::EndMarker = "TORVANE RESOURCE END";

namespace {

// Lines at CR LF, LF or CR; a final line end does not make an empty last line.
QList<QByteArray> SplitLines(const QByteArray& Text)
{
    QList<QByteArray> Lines;
    const char* P = Text.constData();
    const char* End = P + Text.size();
    const char* Start = P;
    while (P != End) {
        if (*P == '\n' || *P == '\r') {
            Lines.append(QByteArray(Start, P - Start));
            if (*P == '\r' && P + 1 != End && P[1] == '\n')
                ++P;
            Start = ++P;
        } else {
            ++P;
        }
    }
    if (Start != End)
        Lines.append(QByteArray(Start, End - Start));
    return Lines;
}

QString Native(const QString& Path) { return QFileInfo(Path).absoluteFilePath(); }

} // namespace

void RegisterPersistenceClasses()
{
    // The standard component classes.
    RegisterGenericClasses(QStringList{
        "TBitmap", "TGraphic", "TOutlineNode", "TGraphicsObject", "TBrush", "THeaderSection", "TParams", "TCanvas",
        "THeaderSections", "TPen", "TIcon", "TPicture", "TIconOptions", "TCollection", "TCollectionItem", "TColumn",
        "TStatusPanel", "TColumnTitle", "TStatusPanels", "TClipboard", "TControlScrollBar", "TListColumn",
        "TStringList", "TListItem", "TStrings", "TListItems", "TMetafile", "TMetafileCanvas", "TTreeNode", "TFont",
        "TParaAttributes", "TTreeNodes", "TApplication", "TDdeServerItem", "TPanel", "TAutoIncField",
        "TDirectoryListBox", "TPopupMenu", "TBatchMove", "TDrawGrid", "TPrintDialog", "TBCDField", "TDriveComboBox",
        "TPrinterSetupDialog", "TBevel", "TEdit", "TProgressBar", "TBitBtn", "TField", "TQuery", "TBlobField",
        "TFileListBox", "TRadioButton", "TBooleanField", "TFilterComboBox", "TRadioGroup", "TButton", "TFindDialog",
        "TReplaceDialog", "TBytesField", "TFloatField", "TCheckBox", "TFontDialog", "TRichEdit", "TColorDialog",
        "TForm", "TSaveDialog", "TComboBox", "TGraphicField", "TScreen", "TCurrencyField", "TGroupBox", "TScrollBar",
        "TDatabase", "THeader", "TScrollBox", "TDataSource", "THeaderControl", "TSession", "TDateField", "THotKey",
        "TShape", "TStaticText", "TDateTimeField", "TImage", "TSmallintField", "TDBCheckBox", "TImageList",
        "TSpeedButton", "TDBComboBox", "TIntegerField", "TStatusBar", "TDBCtrlGrid", "TLabel", "TStoredProc",
        "TDBEdit", "TListBox", "TStringField", "TDBGrid", "TListView", "TStringGrid", "TDBImage", "TMainMenu",
        "TTabbedNotebook", "TDBListBox", "TMaskEdit", "TTabControl", "TDBLookupCombo", "TMediaPlayer", "TTable",
        "TMemoField", "TDBLookupComboBox", "TMemo", "TTabSet", "TDBLookupList", "TTabSheet", "TToolBar", "TCoolBar",
        "TToolButton", "TDBLookupListBox", "TMenuItem", "TTimeField", "TDBMemo", "TNotebook", "TDBNavigator",
        "TOleContainer", "TTimer", "TDBRadioGroup", "TOpenDialog", "TTrackBar", "TDBText", "TOutline", "TTreeView",
        "TDdeClientConv", "TUpdateSQL", "TDdeClientItem", "TPageControl", "TUpDown", "TDdeServerConv", "TPaintBox",
        "TVarBytesField", "TWordField", "TSplitter"});
    // The report classes (the report layer registers its real ones).
    RegisterGenericClasses(QStringList{"TQuickRep", "TQRBand", "TQRLabel", "TQRSysData", "TQRPrintableGrid", "TQRExpr"});
    // What the report engine registers for itself, as stand-ins until it does.
    RegisterGenericClasses(QStringList{"TQRGroup", "TQRSubDetail", "TQRShape", "TQRDBText", "TQRChildBand",
                                       "TQRDBCalc"});
    // The data-aware control variants.
    RegisterGenericClasses(QStringList{"TDBGridNormal", "TDBEditNormal", "TDBComboNormal", "TDBLookupComboNormal",
                                       "TDBLookupComboBoxNormal", "TDBLookupListBoxNormal", "TDBListNormal",
                                       "TDBLookupListNormal", "TDBCheckBoxNormal", "TDBRadioNormal", "TXInPlaceEdit"});
}

TPersistenceManager::TPersistenceManager(const QString& APath)
    : FFileName(APath.isEmpty() ? QStringLiteral("noname.cfg") : APath)
{
    RegisterPersistenceClasses();
    if (!QFileInfo::exists(FFileName)) {
        QFile F(FFileName);
        if (!F.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw EInOutError(QStringLiteral("Cannot create file '%1': %2").arg(Native(FFileName), F.errorString()));
        F.close();
    }
    Load();
}

void TPersistenceManager::Load()
{
    QFile F(FFileName);
    if (!F.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Cannot read file '%1': %2").arg(Native(FFileName), F.errorString()));
    // A definition is a few kilobytes; a file this large is not one, and
    // holding it (and its sections, and their components) could exhaust
    // memory.
    if (F.size() > MaxFileSize)
        throw EInOutError(QStringLiteral("Cannot read file '%1': the file is larger than %2 MB")
                              .arg(Native(FFileName))
                              .arg(MaxFileSize >> 20));
    const QByteArray Text = F.readAll();
    if (F.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Cannot read file '%1': %2").arg(Native(FFileName), F.errorString()));
    const QList<QByteArray> Lines = SplitLines(Text);
    const TCodePage& CP = TCodePage::Current();
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        if (Lines[I] != StartMarker)
            continue;
        // ReadSection: the next line is the name, whatever it holds; then
        // every line up to the end marker or the end of the file.
        ObjectHolder H;
        ++I;
        if (I < Lines.size())
            H.Name = CP.Decode(Lines[I]);
        for (++I; I < Lines.size() && Lines[I] != EndMarker; ++I)
            H.Lines.append(Lines[I]);
        Hold(std::move(H));
    }
}

int TPersistenceManager::IndexOf(const QString& Name) const
{
    for (int I = 0; I < FHolders.size(); ++I)
        if (FHolders[I].Name == Name)
            return I;
    return -1;
}

void TPersistenceManager::Hold(ObjectHolder Holder)
{
    const int I = IndexOf(Holder.Name);
    if (I >= 0)
        FHolders[I] = std::move(Holder);
    else
        FHolders.append(std::move(Holder));
}

QByteArray TPersistenceManager::SectionText(const QString& Name) const
{
    const int I = IndexOf(Name);
    if (I < 0)
        return QByteArray();
    QByteArray Text;
    for (const QByteArray& L : FHolders[I].Lines) {
        Text.append(L);
        Text.append("\r\n");
    }
    return Text;
}

bool TPersistenceManager::GetObject(const QString& Name, TComponent*& Component)
{
    if (IndexOf(Name) < 0)
        return false;
    Component = TComponentStream::TextToComponent(SectionText(Name), nullptr);
    return true;
}

bool TPersistenceManager::PutObject(const QString& Name, const TComponent& Component)
{
    ObjectHolder H;
    H.Name = Name;
    H.Lines = SplitLines(TComponentStream::ComponentToText(Component));
    Hold(std::move(H));
    return true;
}

void TPersistenceManager::Save()
{
    const TCodePage& CP = TCodePage::Current();
    QByteArray Text;
    for (const ObjectHolder& H : FHolders) {
        Text.append(StartMarker);
        Text.append("\r\n");
        Text.append(CP.Encode(H.Name));
        Text.append("\r\n");
        for (const QByteArray& L : H.Lines) {
            Text.append(L);
            Text.append("\r\n");
        }
        Text.append(EndMarker);
        Text.append("\r\n");
    }
    TFileWriter F(FFileName);
    F.Write(Text);
    F.Commit();
}

void TPersistenceManager::Close() { Save(); }
