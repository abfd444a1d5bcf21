/*
 * Keeps a line edit and one field in step, in both directions. Data set events reach Show, which
 * loads the field's text, while typing sets FModified and puts the data set into edit. On focus
 * out the event filter calls UpdateRecord, which writes the text back. FModified protects typed
 * text from state changes, and FShowing keeps notifications raised during a show or a write from
 * loading the box again.
 */
#include "platform/dbctrls/TDBEditLink.h"

#include "platform/components/Exception.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

TDBEditLink::TDBEditLink(QLineEdit* AEdit, TDataSource* ASource, const QString& AFieldName)
    : QObject(AEdit), FEdit(AEdit), FSource(ASource), FFieldName(AFieldName)
{
    if (FSource)
        FListener = FSource->AddListener([this](TDataEvent E, TField* F) {
            // A field change made elsewhere shows; the box's own write does not
            // need to (its text is already there).
            if (E == TDataEvent::RecordChange && F && F != Field())
                return;
            if (E == TDataEvent::StateChange && FModified)
                return;
            Show();
        });
    AEdit->installEventFilter(this);
    // textEdited comes from the user's typing only, not from setText, so Show does not mark the
    // box as modified.
    connect(AEdit, &QLineEdit::textEdited, this, [this](const QString&) {
        TDataSet* D = FSource ? FSource->DataSet() : nullptr;
        TField* F = Field();
        if (!D || !F)
            return;
        // Marked first: entering edit notifies, and the box must keep the text.
        FModified = true;
        try {
            if (D->State() == dsBrowse)
                D->Edit();
        } catch (const Exception& E) {
            FModified = false;
            FLastError = E.Message();
            if (OnError)
                OnError(E);
            Show();
        }
    });
    Show();
}

TDBEditLink::~TDBEditLink()
{
    // The listener captures this object, so it must go first; the data source has to outlive the
    // link.
    if (FSource)
        FSource->RemoveListener(FListener);
}

// Looked up afresh at each call, so no field pointer outlives a closed data set. Null without a
// source, an open data set or a matching field.
TField* TDBEditLink::Field() const
{
    TDataSet* D = FSource ? FSource->DataSet() : nullptr;
    return D && D->Active() ? D->FindField(FFieldName) : nullptr;
}

void TDBEditLink::Show()
{
    if (!FEdit || FShowing)
        return;
    FShowing = true;
    TField* F = Field();
    TDataSet* D = FSource ? FSource->DataSet() : nullptr;
    QString Text;
    if (F) {
        try {
            Text = F->AsString();
        } catch (const Exception&) {
        }
        if (F->DataType() == ftString && F->Size() > 0)
            FEdit->setMaxLength(F->Size());
    }
    // A field implies a data set, so D is not null once the first test has passed.
    FEdit->setReadOnly(!F || !D->CanModify() || F->ReadOnly());
    FEdit->setText(Text);
    FModified = false;
    FShowing = false;
}

void TDBEditLink::Reset() { Show(); }

void TDBEditLink::UpdateRecord()
{
    TField* F = Field();
    if (!F || !FModified || !FEdit)
        return;
    TDataSet* D = F->DataSet();
    if (D->State() == dsBrowse)
        D->Edit();
    FShowing = true; // the write's own notification must not reset the box
    try {
        // If this throws, FModified stays set, so the typed text is kept and the next leave tries
        // again.
        F->SetAsString(FEdit->text());
    } catch (...) {
        FShowing = false;
        throw;
    }
    FShowing = false;
    FModified = false;
}

bool TDBEditLink::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == FEdit) {
        if (AEvent->type() == QEvent::FocusIn) {
            if (OnEnter)
                OnEnter();
        } else if (AEvent->type() == QEvent::FocusOut) {
            try {
                UpdateRecord();
            } catch (const Exception& E) {
                FLastError = E.Message();
                if (OnError)
                    OnError(E);
                // Back into the box once the focus change is over.
                QTimer::singleShot(0, FEdit.data(), [Edit = FEdit] {
                    if (Edit)
                        Edit->setFocus();
                });
                return false;
            }
            if (OnExit) {
                try {
                    OnExit();
                } catch (const Exception& E) {
                    FLastError = E.Message();
                    if (OnError)
                        OnError(E);
                }
            }
        }
    }
    return QObject::eventFilter(AWatched, AEvent);
}
