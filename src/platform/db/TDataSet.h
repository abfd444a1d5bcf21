#pragma once
// TDataSet: the base of queries and tables. A data set is a cursor over
// records: open, move (First, Next, Prior, Last, RecNo), read and write
// fields at the current record, and, where the kind allows it, edit, append,
// post, cancel and delete.
//
// Cursor rules: after Open the first record is current (Bof true; Eof true
// as well when there are no records). Next on the last record sets Eof and
// stays; Prior on the first sets Bof and stays. RecNo counts from 1 (0 when
// empty).
//
// Events: AfterScroll runs after every move that changes the current record,
// after First and Last, after Open (also on an empty data set), after Delete
// and after a Post that lands on another record; BeforePost runs before
// every post (a handler may raise to stop the post). Data sources hear every
// change (TDataSource).
//
// Ownership: the data set owns its default fields; persistent fields belong
// to their owner and only register here. Derived classes call Close() in
// their destructor.
//
// Streaming: persistent fields are the data set's children in a component
// text. "Active" is written True when the data set is open or was read so;
// reading it does not open the data set (the database may not be connected
// yet): the flow that uses it opens it. Event handlers are kept by name (HandlerName) for the
// form that connects them.
#include "platform/components/TComponent.h"
#include "platform/db/TFieldDefs.h"

#include <QList>
#include <QVariant>

#include <functional>

class TDataSet;
class TDataSource;
class TField;

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// What a data source hears.
enum class TDataEvent {
    DataSetChange, // opened, closed, records added, removed or changed
    Scroll,        // the current record moved
    RecordChange,  // a field of the record in edit changed (field given)
    StateChange,   // State changed
};

using TDataSetNotifyEvent = std::function<void(TDataSet*)>;

class TFields {
public:
    int Count() const { return int(FItems.size()); }
    TField* operator[](int Index) const { return FItems.at(Index); }
    TField* Fields(int Index) const { return FItems.at(Index); }
    TField* FindField(const QString& AName) const;
    TField* FieldByName(const QString& AName) const; // EDatabaseError "Field 'X' not found"
    const QList<TField*>& List() const { return FItems; }

private:
    friend class TDataSet;
    QList<TField*> FItems;
};

class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* AOwner = nullptr);
    ~TDataSet() override;
    QString ClassName() const override { return QStringLiteral("TDataSet"); }
    void DefineProperties(TPropertyDefs& Defs) override;
    QList<TComponent*> GetChildren() const override;
    void ReadChild(TComponent* Child) override;
    // The handler named in a component text for an event ("AfterScroll").
    QString HandlerName(const QString& AEvent) const;

    bool Active() const { return FState != dsInactive; }
    void SetActive(bool AValue);
    void Open();
    void Close();

    void First();
    void Next();
    void Prior();
    void Last();
    // Moves by Distance records (negative backwards); returns how far it moved.
    int MoveBy(int Distance);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;
    void SetRecNo(int ARecNo);

    TDataSetState State() const { return FState; }
    TFields& Fields() { return FFields; }
    const TFields& Fields() const { return FFields; }
    int FieldCount() const { return FFields.Count(); }
    TField* FieldByName(const QString& AName) const { return FFields.FieldByName(AName); }
    TField* FindField(const QString& AName) const { return FFields.FindField(AName); }
    // The columns of the open data set, in record order.
    const TFieldDefs& Columns() const { return FColumns; }

    // Editing. A read-only data set raises EDatabaseError "Cannot modify a read-only dataset".
    virtual bool CanModify() const { return false; }
    void Edit();
    void Append();
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();
    // Appends one record from values in field order and posts it; a failed
    // post leaves the data set as it was (browse, same current record).
    void AppendRecord(const QVariantList& AValues);
    // True while the record in edit has changed fields.
    bool Modified() const { return FModified; }

    // The value of a field at any record (0-based), without moving; for grids.
    QVariant ValueAt(int ARow, const TField* AField) const;

    TDataSetNotifyEvent AfterOpen, BeforeClose, AfterClose, AfterScroll, BeforePost, AfterPost, AfterCancel,
        BeforeDelete, AfterDelete;

    // Used by TField and TDataSource.
    QVariant FieldValue(const TField* AField) const;
    void SetFieldValue(TField* AField, const QVariant& AValue);
    void AddField(TField* AField);
    void RemoveField(TField* AField);
    void AttachDataSource(TDataSource* ASource);
    void DetachDataSource(TDataSource* ASource);

protected:
    // Opens the cursor and fills Columns (SetColumns). Raises on failure.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // True when record ARow (0-based) exists, fetching as far as needed.
    virtual bool InternalHasRecord(int ARow) = 0;
    // Number of records (fetches them all where records are fetched lazily).
    virtual int InternalRecordCount() = 0;
    virtual QVariant InternalValue(int ARow, int AColumn) const = 0;
    // Stores the record in edit (values in column order, already converted);
    // returns the row of the stored record. AInserting for an appended one.
    virtual int InternalPost(const QVariantList& ABuffer, bool AInserting, int ARow);
    virtual void InternalDelete(int ARow);
    // The values a new record starts with.
    virtual QVariantList InternalNewRecord() const;

    void SetColumns(const TFieldDefs& AColumns) { FColumns = AColumns; }
    void CheckActive() const;
    void DataEvent(TDataEvent AEvent, TField* AField = nullptr);
    // Called by Open after the cursor is open and the fields are bound.
    void DoAfterScroll();

private:
    void BindFields();
    void UnbindFields();
    void MoveTo(int ARow, bool AlwaysNotify);
    void SetState(TDataSetState AState);
    int RowCount() const;

    TDataSetState FState = dsInactive;
    TFields FFields;
    TFieldDefs FColumns;
    QList<TDataSource*> FDataSources; // not owned
    int FRow = -1;       // current record, 0-based; -1 when there is none
    bool FEof = true;
    bool FBof = true;
    bool FModified = false;
    QVariantList FBuffer; // the record in edit or insert, in column order
    bool FOpening = false;
    bool FStreamedActive = false;
    QString FAfterOpenName, FAfterScrollName, FBeforePostName, FAfterPostName, FAfterDeleteName;
};
