/*
 * Keeps a cursor over rows that derived classes supply through the Internal methods, and a state
 * that decides where a field's value comes from: the row at FRow while browsing, FBuffer while
 * editing or inserting. Open ties fields to column indexes, and later reads and writes go by that
 * index. Edit or Append fills the buffer, SetFieldValue changes it, and Post hands it to
 * InternalPost while Cancel drops it. Data sources hear of a change through DataEvent, after the
 * cursor members have been updated.
 */
#include "platform/db/TDataSet.h"

#include "platform/components/Exception.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include "platform/components/TPropertyDefs.h"

// Case is ignored, and the first match in list order wins; a missing name gives nullptr here,
// where FieldByName raises.
TField* TFields::FindField(const QString& AName) const
{
    for (TField* F : FItems)
        if (F->FieldName().compare(AName, Qt::CaseInsensitive) == 0)
            return F;
    return nullptr;
}

TField* TFields::FieldByName(const QString& AName) const
{
    if (TField* F = FindField(AName))
        return F;
    throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(AName));
}

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

// The list of sources is copied because SetDataSet(nullptr) calls DetachDataSource, which removes
// entries from FDataSources during the walk. Persistent fields can outlive the data set, so each
// field is unlinked as well.
TDataSet::~TDataSet()
{
    // Derived classes have closed the cursor; what is left are the links.
    for (TDataSource* S : QList<TDataSource*>(FDataSources))
        S->SetDataSet(nullptr);
    for (TField* F : FFields.FItems) {
        F->FDataSet = nullptr;
        F->FColumn = -1;
    }
    FFields.FItems.clear();
}

void TDataSet::SetActive(bool AValue)
{
    if (AValue)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    // Active() stays false until SetState(dsBrowse) below, so FOpening is what stops a nested Open
    // while InternalOpen or BindFields is running.
    if (Active() || FOpening)
        return;
    FOpening = true;
    try {
        InternalOpen();
        BindFields();
    } catch (...) {
        // Undoes a partial open. InternalClose may meet a cursor that was never fully opened, so
        // overrides must cope with that; an error it raises is dropped so that the caller gets the
        // original one.
        FOpening = false;
        UnbindFields();
        try {
            InternalClose();
        } catch (...) {
        }
        throw;
    }
    FOpening = false;
    // Asks for the first row only, so a lazily fetching cursor is not read to its end just by
    // opening.
    FRow = InternalHasRecord(0) ? 0 : -1;
    FBof = true;
    FEof = FRow < 0;
    FModified = false;
    SetState(dsBrowse);
    if (AfterOpen)
        AfterOpen(this);
    DataEvent(TDataEvent::DataSetChange);
    DoAfterScroll();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (BeforeClose)
        BeforeClose(this);
    // An edit not yet posted is dropped here, not posted. BeforeClose has run by now, with the
    // state and buffer still intact, so a handler can still call Post.
    FBuffer.clear();
    FModified = false;
    InternalClose();
    UnbindFields();
    FRow = -1;
    FEof = FBof = true;
    SetState(dsInactive);
    DataEvent(TDataEvent::DataSetChange);
    if (AfterClose)
        AfterClose(this);
}

// A single persistent field switches default fields off for the whole data set. With columns ID,
// NAME, CITY and one persistent field NAME, the list holds just NAME, bound to column 1. List
// order and column order can therefore differ, which is why values are reached through FColumn.
void TDataSet::BindFields()
{
    bool HasPersistent = false;
    for (TField* F : FFields.FItems)
        HasPersistent = HasPersistent || !F->FDefault;
    if (HasPersistent) {
        for (TField* F : FFields.FItems) {
            const int Col = FColumns.IndexOf(F->FieldName());
            // Raised inside Open's try block, so a persistent field without a column makes the
            // whole open fail and roll back.
            if (Col < 0)
                throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name(), F->FieldName()));
            F->FColumn = Col;
        }
        return;
    }
    for (int I = 0; I < FColumns.Count(); ++I) {
        const TFieldDef& D = FColumns.Items(I);
        TField* F = TField::Create(D.DataType, this);
        F->FDefault = true;
        F->SetFieldName(D.Name);
        if (D.Size > 0)
            F->SetSize(D.Size);
        F->SetRequired(D.Required);
        F->FDataSet = this;
        F->FColumn = I;
        FFields.FItems.append(F);
    }
}

void TDataSet::UnbindFields()
{
    // Default fields are gathered first, since FItems cannot shrink while it is being walked. They
    // are deleted at each close, so a TField pointer to one must not be kept across Close;
    // persistent fields stay listed, with column -1, for the next Open.
    QList<TField*> Defaults;
    for (TField* F : FFields.FItems) {
        F->FColumn = -1;
        if (F->FDefault)
            Defaults.append(F);
    }
    for (TField* F : Defaults) {
        FFields.FItems.removeOne(F);
        F->FDataSet = nullptr;
        delete F;
    }
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                                 .arg(Name().isEmpty() ? ClassName() : Name()));
}

int TDataSet::RowCount() const { return const_cast<TDataSet*>(this)->InternalRecordCount(); }

void TDataSet::DoAfterScroll()
{
    DataEvent(TDataEvent::Scroll);
    if (AfterScroll)
        AfterScroll(this);
}

// Callers set FBof and FEof before calling, because AfterScroll handlers run inside this call and
// may read them.
void TDataSet::MoveTo(int ARow, bool AlwaysNotify)
{
    const bool Moved = ARow != FRow;
    FRow = ARow;
    if (Moved || AlwaysNotify)
        DoAfterScroll();
}

// Moving leaves an edit: a modified record is posted first, as a grid does
// when the user moves to another row.
void TDataSet::First()
{
    CheckActive();
    if (FState != dsBrowse)
        Post();
    FBof = true;
    FEof = !InternalHasRecord(0);
    MoveTo(FEof ? -1 : 0, true);
}

void TDataSet::Last()
{
    CheckActive();
    if (FState != dsBrowse)
        Post();
    // Counted after the Post above, which may have added a record. With N = 5 the cursor goes to
    // row 4 (RecNo 5); with N = 0 it goes to -1 and both flags are set.
    const int N = RowCount();
    FEof = true;
    FBof = N == 0;
    MoveTo(N - 1, true);
}

void TDataSet::Next()
{
    CheckActive();
    if (FState != dsBrowse)
        Post();
    // FEof is set by the Next that fails to move, not by the one that reaches the last record, so
    // a loop running until Eof still handles that last record.
    if (FRow >= 0 && InternalHasRecord(FRow + 1)) {
        FBof = false;
        FEof = false;
        MoveTo(FRow + 1, false);
    } else
        FEof = true;
}

void TDataSet::Prior()
{
    CheckActive();
    if (FState != dsBrowse)
        Post();
    if (FRow > 0) {
        FEof = false;
        FBof = false;
        MoveTo(FRow - 1, false);
    } else
        FBof = true;
}

// Steps one record at a time, so AfterScroll runs for each record passed. From RecNo 3 of 5,
// MoveBy(4) moves to 4 and 5, the third Next sets FEof and ends the loop, and the result is 2.
int TDataSet::MoveBy(int Distance)
{
    const int Start = RecNo();
    if (Distance > 0)
        for (int I = 0; I < Distance && !FEof; ++I)
            Next();
    else
        for (int I = 0; I < -Distance && !FBof; ++I)
            Prior();
    return RecNo() - Start;
}

bool TDataSet::IsEmpty() const
{
    CheckActive();
    // A record being inserted counts as present, even when nothing is stored yet.
    return FState != dsInsert && !const_cast<TDataSet*>(this)->InternalHasRecord(0);
}

int TDataSet::RecordCount() const
{
    CheckActive();
    return RowCount();
}

int TDataSet::RecNo() const
{
    CheckActive();
    // Append does not move FRow, so during an insert this is still the number of the record that
    // was current before it.
    return FRow + 1;
}

void TDataSet::SetRecNo(int ARecNo)
{
    CheckActive();
    if (FState != dsBrowse)
        Post();
    // A number out of range is ignored without an error and the cursor stays put, though a pending
    // edit has already been posted.
    if (ARecNo < 1 || !InternalHasRecord(ARecNo - 1))
        return;
    FBof = ARecNo == 1;
    FEof = false;
    MoveTo(ARecNo - 1, false);
}

QVariant TDataSet::FieldValue(const TField* AField) const
{
    CheckActive();
    const int Col = AField->FColumn;
    if (Col < 0)
        return {};
    // The buffer hides the stored row during an edit, so controls and handlers see values that are
    // not posted yet.
    if (FState == dsEdit || FState == dsInsert)
        return FBuffer.value(Col);
    if (FRow < 0)
        return {};
    return InternalValue(FRow, Col);
}

QVariant TDataSet::ValueAt(int ARow, const TField* AField) const
{
    CheckActive();
    if (!AField || AField->FColumn < 0 || ARow < 0)
        return {};
    if (ARow == FRow && (FState == dsEdit || FState == dsInsert))
        return FBuffer.value(AField->FColumn);
    // ARow comes from the caller and may lie past the end; such a row gives a null value and never
    // reaches InternalValue.
    if (!const_cast<TDataSet*>(this)->InternalHasRecord(ARow))
        return {};
    return InternalValue(ARow, AField->FColumn);
}

void TDataSet::SetFieldValue(TField* AField, const QVariant& AValue)
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        throw EDatabaseError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(Name().isEmpty() ? ClassName() : Name()));
    if (AField->ReadOnly())
        throw EDatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(AField->FieldName()));
    // Converted before the buffer is touched: if the conversion raises, the buffer and FModified
    // stay as they were.
    const QVariant V = AField->Convert(AValue);
    if (AField->FColumn < 0)
        return;
    FBuffer[AField->FColumn] = V;
    FModified = true;
    DataEvent(TDataEvent::RecordChange, AField);
}

void TDataSet::Edit()
{
    CheckActive();
    if (FState == dsEdit || FState == dsInsert)
        return;
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name().isEmpty() ? ClassName() : Name()));
    // With no current record there is nothing to copy, so editing an empty data set starts a new
    // record.
    if (FRow < 0) {
        Append();
        return;
    }
    // The whole row is copied in column order. The stored row stays untouched until Post, so
    // Cancel needs only to drop the copy.
    FBuffer.clear();
    for (int C = 0; C < FColumns.Count(); ++C)
        FBuffer.append(InternalValue(FRow, C));
    FModified = false;
    SetState(dsEdit);
}

void TDataSet::Append()
{
    CheckActive();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name().isEmpty() ? ClassName() : Name()));
    if (FState != dsBrowse)
        Post();
    // An override of InternalNewRecord must return one value per column, because SetFieldValue
    // writes into FBuffer by column index.
    FBuffer = InternalNewRecord();
    FModified = false;
    SetState(dsInsert);
}

void TDataSet::Post()
{
    CheckActive();
    if (FState != dsEdit && FState != dsInsert)
        return;
    // Runs before the required check, so a handler can still fill in missing values.
    if (BeforePost)
        BeforePost(this);
    // Auto-increment fields may be null here, and fields without a column are skipped. Raising
    // leaves the state and buffer alone, so the user can correct the record and post again.
    for (TField* F : FFields.FItems)
        if (F->Required() && F->FColumn >= 0 && F->DataType() != ftAutoInc && FBuffer.value(F->FColumn).isNull())
            throw EDatabaseError(QStringLiteral("Field '%1' must have a value").arg(F->FieldName()));
    const bool Inserting = FState == dsInsert;
    // The buffer is cleared only after InternalPost returns; if it raises, the edit goes on with
    // its values. The row it returns becomes the current one and may differ from FRow, as after an
    // insert.
    const int Row = InternalPost(FBuffer, Inserting, FRow);
    FBuffer.clear();
    FModified = false;
    const int Old = FRow;
    FRow = Row;
    FEof = FBof = false;
    SetState(dsBrowse);
    if (AfterPost)
        AfterPost(this);
    DataEvent(TDataEvent::DataSetChange);
    if (Row != Old)
        DoAfterScroll();
}

// FRow is not touched, so the record that was current before the edit or insert is current again.
// On a closed data set this does nothing.
void TDataSet::Cancel()
{
    if (FState != dsEdit && FState != dsInsert)
        return;
    FBuffer.clear();
    FModified = false;
    SetState(dsBrowse);
    DataEvent(TDataEvent::DataSetChange);
    if (AfterCancel)
        AfterCancel(this);
}

void TDataSet::Delete()
{
    CheckActive();
    // A record being inserted is not stored yet, so deleting it means giving up the insert.
    if (FState == dsInsert) {
        Cancel();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name().isEmpty() ? ClassName() : Name()));
    if (FRow < 0)
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(Name().isEmpty() ? ClassName() : Name()));
    if (BeforeDelete)
        BeforeDelete(this);
    if (FState == dsEdit)
        Cancel();
    InternalDelete(FRow);
    const int N = RowCount();
    // Keeps the row index, which now holds the record that followed, or steps back at the end.
    // Deleting row 4 of 5 leaves N = 4 and FRow = 3; deleting the sole record gives -1.
    FRow = FRow < N ? FRow : N - 1;
    FEof = N == 0;
    FBof = FRow <= 0;
    if (AfterDelete)
        AfterDelete(this);
    DataEvent(TDataEvent::DataSetChange);
    DoAfterScroll();
}

void TDataSet::AppendRecord(const QVariantList& AValues)
{
    // Outside the try block on purpose of order: Append may first post an earlier edit, and if
    // that fails, the earlier edit is not cancelled.
    Append();
    try {
        int I = 0;
        for (TField* F : FFields.FItems) {
            if (I >= AValues.size())
                break;
            // The value is consumed before the field may be skipped, so auto-increment and
            // read-only fields need a placeholder. For fields ID (auto-increment) and NAME, pass a
            // null and "Ana". Missing values at the end keep what InternalNewRecord gave; surplus
            // ones are ignored.
            const QVariant& V = AValues.at(I++);
            if (F->DataType() == ftAutoInc || F->ReadOnly())
                continue;
            SetFieldValue(F, V);
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

// A class whose CanModify can return true must override this and InternalDelete, or posting and
// deleting raise here.
int TDataSet::InternalPost(const QVariantList&, bool, int)
{
    throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name().isEmpty() ? ClassName() : Name()));
}

void TDataSet::InternalDelete(int)
{
    throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name().isEmpty() ? ClassName() : Name()));
}

QVariantList TDataSet::InternalNewRecord() const
{
    QVariantList R;
    for (int C = 0; C < FColumns.Count(); ++C)
        R.append(QVariant());
    return R;
}

void TDataSet::AddField(TField* AField)
{
    // Fields get their columns during Open, so one added later would stay unbound.
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset").arg(Name()));
    if (!FFields.FItems.contains(AField)) {
        FFields.FItems.append(AField);
        AField->FDataSet = this;
    }
}

void TDataSet::RemoveField(TField* AField)
{
    FFields.FItems.removeOne(AField);
    AField->FDataSet = nullptr;
    AField->FColumn = -1;
}

void TDataSet::AttachDataSource(TDataSource* ASource)
{
    if (!FDataSources.contains(ASource))
        FDataSources.append(ASource);
}

void TDataSet::DetachDataSource(TDataSource* ASource) { FDataSources.removeAll(ASource); }

void TDataSet::SetState(TDataSetState AState)
{
    if (FState == AState)
        return;
    FState = AState;
    DataEvent(TDataEvent::StateChange);
}

void TDataSet::DataEvent(TDataEvent AEvent, TField* AField)
{
    // A source may detach itself while notified: the walk goes over a
    // shared copy, which costs nothing unless the list changes meanwhile.
    const QList<TDataSource*> Sources = FDataSources;
    for (TDataSource* S : Sources)
        S->Notify(AEvent, AField);
}

void TDataSet::DefineProperties(TPropertyDefs& Defs)
{
    TComponent::DefineProperties(Defs);
    Defs.Boolean(
        "Active", [this] { return Active() || FStreamedActive; }, [this](bool V) { FStreamedActive = V; }, false);
    Defs.Event("AfterOpen", FAfterOpenName);
    Defs.Event("AfterScroll", FAfterScrollName);
    Defs.Event("BeforePost", FBeforePostName);
    Defs.Event("AfterPost", FAfterPostName);
    Defs.Event("AfterDelete", FAfterDeleteName);
}

QString TDataSet::HandlerName(const QString& AEvent) const
{
    // These are the events that DefineProperties streams; an event added there needs an entry here
    // too, or its handler name comes back empty.
    const std::pair<const char*, const QString*> Names[] = {{"AfterOpen", &FAfterOpenName},
                                                            {"AfterScroll", &FAfterScrollName},
                                                            {"BeforePost", &FBeforePostName},
                                                            {"AfterPost", &FAfterPostName},
                                                            {"AfterDelete", &FAfterDeleteName}};
    for (const auto& [Name, Value] : Names)
        if (AEvent.compare(QLatin1String(Name), Qt::CaseInsensitive) == 0)
            return *Value;
    return {};
}

QList<TComponent*> TDataSet::GetChildren() const
{
    QList<TComponent*> Children;
    // Default fields are left out because BindFields creates them anew from the columns at each
    // open.
    for (TField* F : FFields.FItems)
        if (!F->FDefault)
            Children.append(F);
    return Children;
}

void TDataSet::ReadChild(TComponent* Child)
{
    if (auto* F = dynamic_cast<TField*>(Child))
        F->SetDataSet(this);
}
