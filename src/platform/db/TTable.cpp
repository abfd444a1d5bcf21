/*
 * Serves a dataset from two lists: the records, and a browse order of indexes into them, so
 * re-sorting moves no record. Opening fills the records from the file or the database server,
 * derives columns and a primary index from the header, then sorts. Row numbers passed in by the
 * dataset are places in the browse order and are translated before a record is touched. A change
 * is built on a copy, written out as a whole table, and only then taken into memory, followed by a
 * new sort. A server table stops at the write, which refuses it.
 */
#include "platform/db/TTable.h"

#include "platform/components/Exception.h"
#include "platform/db/TAlphaCollation.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TPgConnection.h"
#include "platform/db/TSqlConnection.h"

#include "platform/components/TPropertyDefs.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// Not the exact inverse of PxFieldOf, which folds several dataset types into one file type: a
// field defined as ftWord comes back as ftSmallint, ftLargeint as ftInteger, ftVarBytes as
// ftBytes. A type value outside the enumeration gives ftUnknown.
TFieldType FieldTypeOf(const TPxFieldDef& F)
{
    switch (F.Type) {
    case TPxFieldType::Alpha: return ftString;
    case TPxFieldType::Date: return ftDate;
    case TPxFieldType::Short: return ftSmallint;
    case TPxFieldType::Long: return ftInteger;
    case TPxFieldType::Money: return ftCurrency;
    case TPxFieldType::Number: return ftFloat;
    case TPxFieldType::Logical: return ftBoolean;
    case TPxFieldType::Memo: return ftMemo;
    case TPxFieldType::Blob: return ftBlob;
    case TPxFieldType::FmtMemo: return ftFmtMemo;
    case TPxFieldType::Ole: return ftParadoxOle;
    case TPxFieldType::Graphic: return ftGraphic;
    case TPxFieldType::Time: return ftTime;
    case TPxFieldType::Timestamp: return ftDateTime;
    case TPxFieldType::AutoInc: return ftAutoInc;
    case TPxFieldType::Bcd: return ftBCD;
    case TPxFieldType::Bytes: return ftBytes;
    }
    return ftUnknown;
}

// Sizes are those the file header wants, not always the definition's. Memo and blob fields take 10
// bytes plus the part kept in the record, held to 1..240: a Size of 0 gives 11, 50 gives 60, 300
// gives 250. An alpha field without a size gets 20. Alpha sizes above the format's limit pass
// through here and are refused by PxWriteTable.
TPxFieldDef PxFieldOf(const TFieldDef& D)
{
    TPxFieldDef F;
    F.Name = D.Name;
    switch (D.DataType) {
    case ftString:
    case ftFixedChar:
    case ftWideString: F.Type = TPxFieldType::Alpha; F.Size = D.Size > 0 ? D.Size : 20; break;
    case ftSmallint:
    case ftWord: F.Type = TPxFieldType::Short; F.Size = 2; break;
    case ftInteger:
    case ftLargeint: F.Type = TPxFieldType::Long; F.Size = 4; break;
    case ftAutoInc: F.Type = TPxFieldType::AutoInc; F.Size = 4; break;
    case ftFloat: F.Type = TPxFieldType::Number; F.Size = 8; break;
    case ftCurrency: F.Type = TPxFieldType::Money; F.Size = 8; break;
    case ftBCD: F.Type = TPxFieldType::Bcd; F.Size = D.Size; break;
    case ftBoolean: F.Type = TPxFieldType::Logical; F.Size = 1; break;
    case ftDate: F.Type = TPxFieldType::Date; F.Size = 4; break;
    case ftTime: F.Type = TPxFieldType::Time; F.Size = 4; break;
    case ftDateTime: F.Type = TPxFieldType::Timestamp; F.Size = 8; break;
    case ftMemo: F.Type = TPxFieldType::Memo; F.Size = 10 + qBound(1, D.Size, 240); break;
    case ftFmtMemo: F.Type = TPxFieldType::FmtMemo; F.Size = 10 + qBound(1, D.Size, 240); break;
    case ftBlob:
    case ftTypedBinary: F.Type = TPxFieldType::Blob; F.Size = 10 + qBound(1, D.Size, 240); break;
    case ftGraphic: F.Type = TPxFieldType::Graphic; F.Size = 10 + qBound(1, D.Size, 240); break;
    case ftParadoxOle:
    case ftDBaseOle: F.Type = TPxFieldType::Ole; F.Size = 10 + qBound(1, D.Size, 240); break;
    case ftBytes:
    case ftVarBytes: F.Type = TPxFieldType::Bytes; F.Size = D.Size > 0 ? D.Size : 1; break;
    default:
        throw EDatabaseError(QStringLiteral("Field '%1': type %2 cannot be stored in a table")
                                 .arg(D.Name, FieldTypeName(D.DataType)));
    }
    return F;
}

// Orders values of one field: nulls first, texts in the PXALPHA order.
int CompareValues(const QVariant& A, const QVariant& B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull() ? 0 : (A.isNull() ? -1 : 1);
    if (A.typeId() == QMetaType::QString && B.typeId() == QMetaType::QString)
        return TAlphaCollation::Compare(A.toString(), B.toString());
    const QPartialOrdering O = QVariant::compare(A, B);
    if (O == QPartialOrdering::Less)
        return -1;
    if (O == QPartialOrdering::Greater)
        return 1;
    // Both equal values and values QVariant cannot order end here, so to the sort they are ties.
    return 0;
}

// Equality for unique indexes, kept apart from the sort order: texts must match exactly unless
// ANoCase is set. Two nulls count as the same key, so a unique index accepts only one record with
// an empty key. Values QVariant cannot order are different.
bool SameKeyValue(const QVariant& A, const QVariant& B, bool ANoCase)
{
    if (A.isNull() || B.isNull())
        return A.isNull() && B.isNull();
    if (A.typeId() == QMetaType::QString && B.typeId() == QMetaType::QString)
        return ANoCase ? TAlphaCollation::EqualNoCase(A.toString(), B.toString()) : A.toString() == B.toString();
    return QVariant::compare(A, B) == QPartialOrdering::Equivalent;
}

} // namespace

TTable::TTable(TComponent* AOwner) : TDBDataSet(AOwner) {}

// Closed here because a base class destructor could no longer reach the overrides of this class.
TTable::~TTable() { Close(); }

void TTable::SetTableName(const QString& AName)
{
    if (AName == FTableName)
        return;
    Close();
    FTableName = AName;
}

// "Firm" becomes "Firm.DB", while "Firm.db" is left as it is.
QString TTable::FileName() const
{
    const QFileInfo Info(FTableName);
    return Info.suffix().isEmpty() ? FTableName + QLatin1String(".DB") : FTableName;
}

QString TTable::FilePath()
{
    TDatabase& Db = FindDatabase();
    return Db.FindTableFile(FileName());
}

// An existing file's own path is preferred, so that a table whose file name differs in case is
// replaced instead of getting a second file beside it.
QString TTable::TargetPath()
{
    RefuseOnServer();
    const QString Existing = FilePath();
    if (!Existing.isEmpty())
        return Existing;
    return QDir(FindDatabase().Directory()).filePath(FileName());
}

bool TTable::Exists()
{
    TDatabase& Db = FindDatabase();
    if (Db.IsServer()) {
        // Opened outside the try block: a failed connection raises, and is not reported as a
        // missing table.
        if (!Db.Connected())
            Db.Open();
        try {
            Db.ServerConnection().TableFor(FileName());
            return true;
        } catch (const EDatabaseError&) {
            return false;
        }
    }
    return !FilePath().isEmpty();
}

// InternalPost and InternalDelete do not call this themselves; they rely on the call in Write.
void TTable::RefuseOnServer()
{
    if (FindDatabase().IsServer())
        throw EDatabaseError(
            QStringLiteral("Table \"%1\" is on the database server, which is only read: it cannot be changed").arg(FileName()));
}

void TTable::CreateTable()
{
    RefuseOnServer();
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(FTableName));
    if (FFieldDefs.Count() == 0)
        throw EDatabaseError(QStringLiteral("Table \"%1\": no field definitions").arg(FileName()));
    TPxTableInfo Info;
    // Raises for a type the file cannot hold. This and the index checks run before PxWriteTable,
    // so a bad definition leaves an existing file alone.
    for (const TFieldDef& D : FFieldDefs.List())
        Info.Fields.append(PxFieldOf(D));
    for (const TIndexDef& I : FIndexDefs.List()) {
        const QStringList Names = I.FieldList();
        for (const QString& N : Names)
            if (FFieldDefs.IndexOf(N) < 0)
                throw EDatabaseError(QStringLiteral("Index %1: field '%2' not found").arg(I.Name, N));
        // Secondary indexes are only checked for their field names; nothing about them goes into
        // the file.
        if (!(I.Options & ixPrimary))
            continue;
        // The file stores just a count of leading key fields, so the names must be fields 0, 1,
        // ... in that order. With fields A, B, C, the index "A;B" passes and gives a count of 2,
        // while "B;A" fails at once because B is field 1, not 0.
        for (int K = 0; K < Names.size(); ++K)
            if (FFieldDefs.IndexOf(Names[K]) != K)
                throw EDatabaseError(QStringLiteral("Index %1: a primary index must be on the leading fields").arg(I.Name));
        Info.KeyFieldCount = int(Names.size());
    }
    const QString Path = TargetPath();
    PxWriteTable(Path, Info, {});
    // A connected database may still hold the replaced table's content, so it is told to drop it.
    if (TDatabase* Db = TSession::Default().FindDatabase(DatabaseName()); Db && Db->Connected())
        Db->SqlConnection().Forget(Path);
}

void TTable::EmptyTable()
{
    RefuseOnServer();
    if (Active()) {
        // Written before the lists are cleared, so a failed write leaves the open table with its
        // records.
        Write({}, FInfo);
        FRecords.clear();
        FOrder.clear();
        Close();
        Open();
        return;
    }
    const QString Path = FilePath();
    if (Path.isEmpty())
        throw EDatabaseError(QStringLiteral("Table does not exist: \"%1\" (directory %2)")
                                 .arg(FileName(), QDir::toNativeSeparators(FindDatabase().Directory())));
    // The definition comes from the file's header, not from FieldDefs, which may be empty or
    // differ on a closed table.
    TPxReader Reader(Path);
    TPxTableInfo Info = Reader.Info();
    // Write takes its target from FPath, which is otherwise set by opening, so it is supplied for
    // this call.
    FPath = Path;
    Write({}, Info);
    FPath.clear();
}

// OpenDatabase is matched by one ReleaseDatabase: in InternalClose after a successful open, or in
// the catch block when a later step raises.
void TTable::InternalOpen()
{
    TDatabase& Db = OpenDatabase();
    try {
        if (Db.IsServer()) {
            FInfo = Db.ServerConnection().ReadTable(FileName(), FRecords);
        } else {
            FPath = Db.FindTableFile(FileName());
            if (FPath.isEmpty())
                throw EDatabaseError(QStringLiteral("Table does not exist: \"%1\" (directory %2)")
                                         .arg(FileName(), QDir::toNativeSeparators(Db.Directory())));
            TPxReader Reader(FPath);
            FInfo = Reader.Info();
            FRecords = Reader.ReadAll();
        }
        TFieldDefs Columns;
        // Only alpha, bytes and BCD fields report a size: an alpha field of 20 gives 20, a long
        // integer gives 0 although it takes 4 bytes in the record.
        for (const TPxFieldDef& F : FInfo.Fields)
            Columns.Add(F.Name, FieldTypeOf(F), F.Type == TPxFieldType::Alpha || F.Type == TPxFieldType::Bytes
                                                    || F.Type == TPxFieldType::Bcd ? F.Size : 0);
        // Must come before the KeyColumns calls below, which look names up in these columns.
        SetColumns(Columns);
        // Definitions set beforehand are kept, even where they differ from the file.
        if (FFieldDefs.Count() == 0)
            FFieldDefs = Columns;
        if (FInfo.KeyFieldCount > 0) {
            bool HasPrimary = false;
            for (const TIndexDef& I : FIndexDefs.List())
                HasPrimary = HasPrimary || (I.Options & ixPrimary);
            // Without a primary definition CheckUnique would not know the file's key. A count of 2
            // on fields A, B, C adds an unnamed index on "A;B"; a primary index already defined is
            // left in place and no second one is added.
            if (!HasPrimary) {
                QStringList Keys;
                for (int K = 0; K < FInfo.KeyFieldCount && K < FInfo.Fields.size(); ++K)
                    Keys.append(FInfo.Fields[K].Name);
                FIndexDefs.Add(QString(), Keys.join(QLatin1Char(';')), ixPrimary | ixUnique);
            }
        }
        for (const TIndexDef& I : FIndexDefs.List())
            KeyColumns(I.Fields); // every index names fields of the table
        KeyColumns(FIndexFieldNames);
        Sort();
    } catch (...) {
        FRecords.clear();
        FOrder.clear();
        FPath.clear();
        ReleaseDatabase();
        throw;
    }
}

void TTable::InternalClose()
{
    FRecords.clear();
    FOrder.clear();
    FPath.clear();
    ReleaseDatabase();
}

// Turns "A; B" into column positions, ignoring blanks around names and empty parts. An empty text
// gives an empty list, which Sort takes as no order asked for. Callers also use it just for the
// error it raises on an unknown name.
QList<int> TTable::KeyColumns(const QString& AFields) const
{
    QList<int> Cols;
    for (const QString& N : AFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int C = Columns().IndexOf(N.trimmed());
        if (C < 0)
            throw EDatabaseError(QStringLiteral("Table \"%1\": field '%2' not found").arg(FileName(), N.trimmed()));
        Cols.append(C);
    }
    return Cols;
}

// Rebuilds FOrder from scratch, so it must run after each change to FRecords. Index options such
// as ixDescending play no part.
void TTable::Sort()
{
    FOrder.clear();
    for (int I = 0; I < FRecords.size(); ++I)
        FOrder.append(I);
    QList<int> Cols = KeyColumns(FIndexFieldNames);
    if (Cols.isEmpty())
        for (int K = 0; K < FInfo.KeyFieldCount; ++K)
            Cols.append(K);
    if (Cols.isEmpty())
        return;
    // Stable, so records with equal keys keep their order in FRecords: keys B, A, B give the order
    // 1, 0, 2.
    std::stable_sort(FOrder.begin(), FOrder.end(), [&](int A, int B) {
        // The first field that differs decides; later fields only break ties.
        for (int C : Cols)
            if (const int R = CompareValues(FRecords[A].value(C), FRecords[B].value(C)))
                return R < 0;
        return false;
    });
}

void TTable::SetIndexFieldNames(const QString& ANames)
{
    if (ANames == FIndexFieldNames)
        return;
    // Names given while closed are not checked until the table is opened.
    if (!Active()) {
        FIndexFieldNames = ANames;
        return;
    }
    // Called for its error alone, before anything changes, so an unknown field leaves the old
    // order standing.
    KeyColumns(ANames);
    // Remembers the record by its index in FRecords, which sorting does not alter. RecNo counts
    // from 1: with FOrder 2, 0, 1 and RecNo 3 this is record 1, and if the new order is 1, 2, 0 it
    // becomes RecNo 1.
    const int Current = RecNo() > 0 ? FOrder.value(RecNo() - 1, -1) : -1;
    FIndexFieldNames = ANames;
    Sort();
    DataEvent(TDataEvent::DataSetChange);
    if (Current >= 0)
        SetRecNo(int(FOrder.indexOf(Current)) + 1);
}

bool TTable::InternalHasRecord(int ARow) { return ARow >= 0 && ARow < FOrder.size(); }

int TTable::InternalRecordCount() { return int(FOrder.size()); }

QVariant TTable::InternalValue(int ARow, int AColumn) const
{
    if (ARow < 0 || ARow >= FOrder.size())
        return {};
    return FRecords.at(FOrder.at(ARow)).value(AColumn);
}

// ARecords is the list as it would be after the change, and AChanged a place in that list, not a
// browse row. Each unique index costs a pass over all records.
void TTable::CheckUnique(const QList<TPxRecord>& ARecords, int AChanged) const
{
    const TPxRecord& New = ARecords.at(AChanged);
    for (const TIndexDef& I : FIndexDefs.List()) {
        if (!(I.Options & (ixUnique | ixPrimary)))
            continue;
        const QList<int> Cols = KeyColumns(I.Fields);
        const bool NoCase = I.Options & ixCaseInsensitive;
        for (int R = 0; R < ARecords.size(); ++R) {
            // The changed record is skipped, or every edit that keeps its key would clash with
            // itself.
            if (R == AChanged)
                continue;
            bool Same = true;
            for (int C : Cols)
                Same = Same && SameKeyValue(ARecords[R].value(C), New.value(C), NoCase);
            if (!Same)
                continue;
            QStringList Key;
            for (int C : Cols)
                Key.append(New.value(C).toString());
            throw EDatabaseError(QStringLiteral("Key violation in table \"%1\": index %2 already holds '%3'")
                                     .arg(FileName(), I.Name.isEmpty() ? QStringLiteral("(primary)") : I.Name,
                                          Key.join(QStringLiteral("', '"))));
        }
    }
}

// FPath must be set. Raises before any list is touched, so callers assign FRecords only after it
// returns.
void TTable::Write(const QList<TPxRecord>& ARecords, const TPxTableInfo& AInfo)
{
    RefuseOnServer();
    PxWriteTable(FPath, AInfo, ARecords);
    // A closed table may have no database attached; it is then looked up by name in the session.
    if (TDatabase* Db = Database() ? Database() : TSession::Default().FindDatabase(DatabaseName());
        Db && Db->Connected())
        Db->SqlConnection().Forget(FPath);
}

// ARow matters only for an edit. The result is the record's new browse row, since a changed key
// may move it.
int TTable::InternalPost(const QVariantList& ABuffer, bool AInserting, int ARow)
{
    QList<TPxRecord> Records = FRecords;
    TPxTableInfo Info = FInfo;
    TPxRecord Record = ABuffer;
    // The autoincrement field is the table's to fill.
    for (int C = 0; C < Info.Fields.size() && C < Record.size(); ++C)
        if (Info.Fields[C].Type == TPxFieldType::AutoInc && AInserting && Record[C].isNull())
            // A number past the last one a table can hold is refused by the writer.
            Record[C] = Info.NextAutoInc <= std::numeric_limits<qint32>::max() ? QVariant(int(Info.NextAutoInc++))
                                                                                : QVariant(qlonglong(Info.NextAutoInc++));
    // Held, checked and shown as the file will hold it: a text the table's
    // code page cannot hold is compared as written.
    Record = PxStoredRecord(Info, Record);
    int Index = -1;
    if (AInserting) {
        // A new record goes last here, though PxWriteTable puts a keyed table in key order. The
        // two orders may differ until the table is opened again, which does no harm to later
        // writes because they pass the whole list.
        Records.append(Record);
        Index = int(Records.size()) - 1;
    } else {
        Index = FOrder.at(ARow);
        Records[Index] = Record;
    }
    CheckUnique(Records, Index);
    Write(Records, Info);
    // Read the counter back: the writer may have numbered a record itself.
    try {
        FInfo = TPxReader(FPath).Info();
    } catch (const EDatabaseError&) {
        // The record is already in the file by now, so a header that cannot be read must not make
        // the post fail.
        FInfo = Info;
    }
    // The counter never falls behind numbers given out here: 8 in the file against 9 in the copy
    // leaves 9.
    if (FInfo.NextAutoInc < Info.NextAutoInc)
        FInfo.NextAutoInc = Info.NextAutoInc;
    FRecords = Records;
    Sort();
    return int(FOrder.indexOf(Index));
}

void TTable::InternalDelete(int ARow)
{
    QList<TPxRecord> Records = FRecords;
    // Removal shifts every later record down by one, so the old FOrder is invalid until Sort has
    // rebuilt it.
    Records.removeAt(FOrder.at(ARow));
    Write(Records, FInfo);
    FRecords = Records;
    Sort();
}

void TTable::DefineProperties(TPropertyDefs& Defs)
{
    TDBDataSet::DefineProperties(Defs);
    Defs.Collection(
            "FieldDefs", [this] { return FFieldDefs.Count(); },
            [this](int Count) {
                // Makes blank entries first, because the per-item function below fills them in
                // place by index.
                FFieldDefs.Clear();
                for (int I = 0; I < Count; ++I)
                    FFieldDefs.Add(TFieldDef());
            },
            [this](int Index, TPropertyDefs& D) {
                TFieldDef& F = FFieldDefs.Items(Index);
                D.String("Name", F.Name);
                D.Enum("DataType", F.DataType, FieldTypeNames()).Always();
                D.Integer("Size", F.Size);
                D.Boolean("Required", F.Required);
            })
        .Stored([this] { return FStoreDefs && FFieldDefs.Count() > 0; });
    // Stored only with StoreDefs set, so an index that InternalOpen took from the file is not
    // saved with the component by default.
    Defs.Collection(
            "IndexDefs", [this] { return FIndexDefs.Count(); },
            [this](int Count) {
                FIndexDefs.Clear();
                for (int I = 0; I < Count; ++I)
                    FIndexDefs.Add(TIndexDef());
            },
            [this](int Index, TPropertyDefs& D) {
                TIndexDef& I = FIndexDefs.Items(Index);
                D.String("Name", I.Name);
                D.String("Fields", I.Fields);
                D.Set("Options", I.Options,
                      {"ixPrimary", "ixUnique", "ixDescending", "ixCaseInsensitive", "ixExpression"});
            })
        .Stored([this] { return FStoreDefs && FIndexDefs.Count() > 0; });
    // Goes through the setter, so a change on an open table is checked and re-sorts it; TableName
    // below likewise closes the table.
    Defs.String(
        "IndexFieldNames", [this] { return FIndexFieldNames; }, [this](const QString& V) { SetIndexFieldNames(V); });
    Defs.Boolean("ReadOnly", FReadOnly);
    Defs.Boolean("StoreDefs", FStoreDefs);
    Defs.String(
        "TableName", [this] { return FTableName; }, [this](const QString& V) { SetTableName(V); });
}
