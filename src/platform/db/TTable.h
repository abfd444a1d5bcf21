#pragma once
// TTable: a Paradox table file of the database's directory (TableName, the
// file name with ".DB"; found whatever the case of its name), with its
// records kept in memory while open.
//
// Every post and delete rewrites the file at once through the codec (to a
// temporary file renamed over the old one) and tells the database's SQL
// connection to load the table again; when writing fails, the records and the
// file stay as they were and the error is raised.
//
// Indexes: the primary index is on the leading fields (the file's key);
// every unique index (primary, or secondary with ixUnique) refuses a record
// whose key another record already has, comparing texts without regard to
// case when the index has ixCaseInsensitive: EDatabaseError "Key violation
// ...", and the table is left as it was. Secondary index definitions live in
// IndexDefs, with the component (StoreDefs): the file holds only the primary
// key, so a table opened without IndexDefs knows only its primary index.
//
// Browse order: IndexFieldNames ("FieldStr", or "A;B"), ascending, texts in
// the PXALPHA order (TAlphaCollation); without it the primary key order, and
// for an unkeyed table the file order.
#include "platform/db/TDBDataSet.h"
#include "platform/db/TFieldDefs.h"
#include "platform/db/TIndexDefs.h"
#include "platform/db/paradox/TParadox.h"

class TTable : public TDBDataSet {
public:
    explicit TTable(TComponent* AOwner = nullptr);
    ~TTable() override;
    QString ClassName() const override { return QStringLiteral("TTable"); }
    // FieldDefs and IndexDefs (with StoreDefs), IndexFieldNames, ReadOnly,
    // StoreDefs, TableName.
    void DefineProperties(TPropertyDefs& Defs) override;

    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& AName);
    TFieldDefs& FieldDefs() { return FFieldDefs; }
    const TFieldDefs& FieldDefs() const { return FFieldDefs; }
    TIndexDefs& IndexDefs() { return FIndexDefs; }
    const TIndexDefs& IndexDefs() const { return FIndexDefs; }
    bool StoreDefs() const { return FStoreDefs; }
    void SetStoreDefs(bool AValue) { FStoreDefs = AValue; }
    const QString& IndexFieldNames() const { return FIndexFieldNames; }
    // Re-sorts an open table; the current record stays current.
    void SetIndexFieldNames(const QString& ANames);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }

    // Whether the file exists (connects the database).
    bool Exists();
    // Creates (or replaces) the file from FieldDefs and IndexDefs; the table
    // must be closed. The primary index must be on the leading fields.
    void CreateTable();
    // Deletes every record; the table (its definition) stays. Open or closed.
    void EmptyTable();
    // The full path of the file (empty when it does not exist).
    QString FilePath();

    bool CanModify() const override { return !FReadOnly; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalHasRecord(int ARow) override;
    int InternalRecordCount() override;
    QVariant InternalValue(int ARow, int AColumn) const override;
    int InternalPost(const QVariantList& ABuffer, bool AInserting, int ARow) override;
    void InternalDelete(int ARow) override;

private:
    QString FileName() const; // TableName with ".DB" when it has no extension
    QString TargetPath();     // the existing file, or where a new one goes
    void RefuseOnServer();    // raises on a server database: its tables are only read
    void Sort();
    void CheckUnique(const QList<TPxRecord>& ARecords, int AChanged) const;
    void Write(const QList<TPxRecord>& ARecords, const TPxTableInfo& AInfo);
    QList<int> KeyColumns(const QString& AFields) const;

    QString FTableName;
    TFieldDefs FFieldDefs;
    TIndexDefs FIndexDefs;
    bool FStoreDefs = false;
    bool FReadOnly = false;
    QString FIndexFieldNames;
    // While open:
    QString FPath;
    TPxTableInfo FInfo;
    QList<TPxRecord> FRecords; // file order
    QList<int> FOrder;         // browse order: indexes into FRecords
};
