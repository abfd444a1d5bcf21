/*
 * Runs a form's modal cycle and decides when it may close. BeginModal clears the result and sets
 * FModal; buttons, accept(), reject() and the window's close event then lead to SetModalResult,
 * which asks OnClose through CloseQuery before it ends the event loop, and EndModal yields the
 * result. FModal tells a modal close from a plain one, and FClosing keeps OnClose from running
 * twice.
 */
#include "platform/ui/TForm.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TDesignFont.h"
#include "platform/ui/TInteraction.h"

#include <QAbstractButton>
#include <QCloseEvent>

const char* ModalResultName(TModalResult AResult)
{
    static const char* const Names[] = {"mrNone", "mrOk",     "mrCancel", "mrAbort", "mrRetry",
                                        "mrIgnore", "mrYes", "mrNo",     "mrAll"};
    const int I = int(AResult);
    return I >= 0 && I <= int(mrAll) ? Names[I] : "mr?";
}

QWidget* TForm::ParentWidgetFor(TComponent* AOwner)
{
    // A form owner is itself a QWidget and becomes the parent directly; a null owner fails both
    // casts and gives no parent.
    if (auto* Widget = dynamic_cast<QWidget*>(AOwner))
        return Widget;
    if (auto* App = dynamic_cast<TApplication*>(AOwner))
        return App->MainWindow();
    return nullptr;
}

TForm::TForm(TComponent* AOwner) : QDialog(ParentWidgetFor(AOwner)), TComponent(AOwner) { MapDesignFont(); }

// The TComponent base is destroyed first (it frees the owned components,
// widgets among them, and leaves the owner), then QDialog frees the
// remaining Qt children and leaves the Qt parent.
TForm::~TForm() = default;

void TForm::SetName(const QString& AName)
{
    TComponent::SetName(AName);
    setObjectName(AName);
}

void TForm::SetCaption(const QString& ACaption)
{
    FCaption = ACaption;
    setWindowTitle(ACaption);
}

void TForm::DoCreate()
{
    if (OnCreate)
        OnCreate(*this);
}

void TForm::ConnectModalResult(QAbstractButton* AButton, TModalResult AResult)
{
    connect(AButton, &QAbstractButton::clicked, this, [this, AResult] { SetModalResult(AResult); });
}

void TForm::showEvent(QShowEvent* AEvent)
{
    QDialog::showEvent(AEvent);
    if (OnShow)
        RunHandler([this] { OnShow(*this); });
}

TModalResult TForm::ShowModal() { return Interaction().ShowModal(*this); }

bool TForm::CloseQuery()
{
    TCloseAction Action = caHide;
    // RunHandler returns false when OnClose threw: the form then closes even if Action was already
    // caNone.
    if (OnClose && !RunHandler([&] { OnClose(*this, Action); }))
        return true;
    return Action != caNone;
}

void TForm::SetModalResult(TModalResult AResult)
{
    FModalResult = AResult;
    if (!FModal || AResult == mrNone)
        return;
    // On refusal the result goes back to mrNone, so the form counts as still open and a later
    // answer starts afresh.
    if (!CloseQuery()) {
        FModalResult = mrNone;
        return;
    }
    // Cleared before done(), because closeEvent reads FModal afterwards to see whether the close
    // went through.
    FModal = false;
    // Ends a running exec() too; outside one it only hides the form. Qt may
    // send a close event from done(): OnClose has run already.
    FClosing = true;
    QDialog::done(int(AResult));
    FClosing = false;
}

void TForm::BeginModal()
{
    FModalResult = mrNone;
    FModal = true;
}

TModalResult TForm::EndModal()
{
    FModal = false;
    if (FModalResult == mrNone)
        FModalResult = mrCancel;
    if (isVisible())
        hide();
    return FModalResult;
}

TModalResult TForm::ExecModal()
{
    BeginModal();
    exec();
    return EndModal();
}

void TForm::accept()
{
    if (FModal)
        SetModalResult(mrOk);
    else
        QDialog::accept();
}

void TForm::reject()
{
    if (FModal)
        SetModalResult(mrCancel);
    else
        QDialog::reject();
}

void TForm::closeEvent(QCloseEvent* AEvent)
{
    if (FClosing) {
        AEvent->accept();
        return;
    }
    if (FModal) {
        SetModalResult(mrCancel);
        // FModal is still true only if OnClose refused; the event is then ignored and the window
        // stays.
        AEvent->setAccepted(!FModal);
        return;
    }
    AEvent->setAccepted(CloseQuery());
}
