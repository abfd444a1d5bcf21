#pragma once
// TForm: the base of the add-on's windows, a QDialog that is also a
// component. The owner frees the form (and the form frees the components it
// owns); a form freed first leaves its owner.
//
// Qt parent: a form owned by another form gets that form as its Qt parent,
// a form owned by an application object gets the host's main window (so it
// opens over it), any other form has none. Either side may free the form
// first: the component owner's list and Qt's child list are each left as
// the form is destroyed, so nothing is freed twice. The add-on never sets
// Qt::WA_DeleteOnClose on a form.
//
// Modal use:
//   TFormCond Form(this);
//   if (Form.ShowModal() == mrOk) ...
// ShowModal passes through the interaction service (Interaction().ShowModal),
// which runs the form: while it runs, setting ModalResult to anything but
// mrNone closes it (after OnClose, which may refuse with caNone), and
// ShowModal returns that result. Closing the window, Escape and reject() set
// mrCancel, accept() sets mrOk.
//
// Fonts: the forms' design font "MS Sans Serif" is drawn in an installed
// font of fitting widths (TDesignFont.h), mapped when the first form is made.
//
// OnCreate runs when a derived form calls DoCreate() at the end of its
// constructor, its components then being in place. OnShow runs each time it
// is shown (an error from it is shown by the error display). OnClose runs whenever the
// form closes (modal result set while modal, or the window closed); an
// exception from it is shown by the error display and the form closes.
#include "platform/components/TComponent.h"
#include "platform/ui/TModalResult.h"

#include <QDialog>

class QAbstractButton;

#include <functional>

enum TCloseAction {
    caNone, // refuse to close
    caHide, // close (the default)
};

class TForm : public QDialog, public TComponent {
    Q_OBJECT
public:
    explicit TForm(TComponent* AOwner = nullptr);
    ~TForm() override;

    QString ClassName() const override { return QStringLiteral("TForm"); }
    // Also the form's objectName.
    void SetName(const QString& AName) override;

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& ACaption);

    TModalResult ShowModal();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult AResult);
    // True while the form runs modally.
    bool Modal() const { return FModal; }

    // A click on AButton sets ModalResult to AResult (a button's ModalResult).
    void ConnectModalResult(QAbstractButton* AButton, TModalResult AResult);

    std::function<void(TForm& Sender)> OnCreate;
    // Runs each time the form is shown, before it is drawn.
    std::function<void(TForm& Sender)> OnShow;
    std::function<void(TForm& Sender, TCloseAction& Action)> OnClose;

    // For interaction services: the modal cycle. BeginModal clears
    // ModalResult and marks the form modal; EndModal ends the cycle (hiding
    // the form if it is still shown) and returns ModalResult, mrCancel when
    // none was set. ExecModal runs the whole cycle in a Qt event loop.
    void BeginModal();
    TModalResult EndModal();
    TModalResult ExecModal();

    void accept() override;
    void reject() override;

protected:
    // Runs OnCreate; derived forms call it last in their constructor.
    void DoCreate();
    void closeEvent(QCloseEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    // Runs OnClose; false when it refused.
    bool CloseQuery();
    static QWidget* ParentWidgetFor(TComponent* AOwner);

    QString FCaption;
    TModalResult FModalResult = mrNone;
    bool FModal = false;
    bool FClosing = false; // inside QDialog::done()
};
