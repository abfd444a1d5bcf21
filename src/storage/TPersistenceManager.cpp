#include "storage/TPersistenceManager.h"

#include "platform/components/Exception.h"
#include "platform/components/TClassRegistry.h"
#include "platform/components/TCodePage.h"
#include "platform/components/TComponent.h"
#include "platform/components/TComponentStream.h"
#include "platform/components/TFileWriter.h"
#include "platform/components/TRegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

// The marker itself, or the marker followed by blanks (an editor's leftover).
bool IsMarker(const QByteArray& Line, const char* Marker)
{
    qsizetype N = Line.size();
    while (N > 0 && (Line[N - 1] == ' ' || Line[N - 1] == '\t'))
        --N;
    return QByteArrayView(Line.constData(), N) == QByteArrayView(Marker);
}

// A line that a reader would take for a start marker but that is not one:
// the same words in another case, or with blanks before them.
bool LooksLikeStart(const QByteArray& Line)
{
    return Line.trimmed().compare(QByteArrayView(TPersistenceManager::StartMarker), Qt::CaseInsensitive) == 0;
}

// The bytes of a section name; a character the code page cannot hold is
// refused rather than written as something else.
QByteArray EncodeName(const TCodePage& CP, const QString& Name)
{
    const qsizetype Bad = CP.FirstUnrepresentable(Name);
    if (Bad >= 0) {
        const qsizetype Length = Name[Bad].isHighSurrogate() && Bad + 1 < Name.size() ? 2 : 1;
        throw EConvertError(QStringLiteral("The section name '%1' cannot be written: the code page %2 has no '%3'")
                                .arg(Name, CP.Name(), Name.mid(Bad, Length)));
    }
    return CP.Encode(CP.Representable(Name));
}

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
    // A definition is a few kilobytes; a file past the bound is not one, and
    // holding it (and its sections, and their components) could exhaust
    // memory. Only a regular file is read: a FIFO or a device is refused
    // rather than waited on or read without end.
    QByteArray Text = ReadRegularFile(FFileName, MaxFileSize);
    FWasEmpty = Text.isEmpty();
    // A byte-order mark is an editor's, not part of the first line.
    if (Text.startsWith("\xEF\xBB\xBF"))
        Text.remove(0, 3);
    const QList<QByteArray> Lines = SplitLines(Text);
    const TCodePage& CP = TCodePage::Current();
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        if (!IsMarker(Lines[I], StartMarker)) {
            if (FStrayStartLine == 0 && LooksLikeStart(Lines[I]))
                FStrayStartLine = int(I + 1);
            continue;
        }
        // ReadSection: the next line is the name, whatever it holds; then
        // every line up to the end marker or the end of the file.
        ObjectHolder H;
        ++I;
        if (I < Lines.size())
            H.Name = CP.Decode(Lines[I]);
        H.FirstLine = int(I + 2);
        for (++I; I < Lines.size() && !IsMarker(Lines[I], EndMarker); ++I)
            H.Lines.append(Lines[I]);
        if (IndexOf(H.Name) >= 0 && !FDuplicateNames.contains(H.Name))
            FDuplicateNames.append(H.Name);
        Hold(std::move(H));
    }
}

int TPersistenceManager::IndexOf(const QString& Name) const
{
    // Names are held as the code page writes them.
    const QString Held = TCodePage::Current().Representable(Name);
    for (int I = 0; I < FHolders.size(); ++I)
        if (FHolders[I].Name == Held)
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
    const int I = IndexOf(Name);
    if (I < 0)
        return false;
    try {
        Component = TComponentStream::TextToComponent(SectionText(Name), nullptr);
    } catch (const EReadError& E) {
        // The streaming counts the lines of the section; the reader of the
        // error has the file in front of them.
        static const QRegularExpression At(QStringLiteral("^Line (\\d+): (.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch M = At.match(E.Message());
        if (!M.hasMatch())
            throw;
        const qint64 Line = qint64(FHolders[I].FirstLine) + M.captured(1).toLongLong() - 1;
        throw EReadError(QStringLiteral("%1, line %2: %3").arg(FHolders[I].Name, QString::number(Line), M.captured(2)));
    }
    return true;
}

bool TPersistenceManager::PutObject(const QString& Name, const TComponent& Component)
{
    const TCodePage& CP = TCodePage::Current();
    EncodeName(CP, Name);
    ObjectHolder H;
    H.Name = CP.Representable(Name);
    H.Lines = SplitLines(TComponentStream::ComponentToText(Component));
    Hold(std::move(H));
    FPut = true;
    return true;
}

void TPersistenceManager::Save()
{
    const TCodePage& CP = TCodePage::Current();
    QByteArray Text;
    for (const ObjectHolder& H : FHolders) {
        Text.append(StartMarker);
        Text.append("\r\n");
        Text.append(EncodeName(CP, H.Name));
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

void TPersistenceManager::Close()
{
    // A file without a single section is not a definition (or an empty
    // one): with nothing put there is nothing to write, and it stays as it is.
    if (FHolders.isEmpty() && !FPut)
        return;
    Save();
}
