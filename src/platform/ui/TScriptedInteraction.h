#pragma once
// TScriptedInteraction: the interaction service of tests. The test lists the
// prompts it expects, in the order they will come, each with its exact text
// and its answer; the service answers them and reports every other prompt.
// While it exists it is the current service (the previous one comes back
// when it is destroyed).
//
//   TScriptedInteraction Script([](const QString& Failure) { ADD_FAILURE() << Failure.toStdString(); });
//   Script.ExpectInput("Valoare parametru", "Judet").Answer("Cluj");
//   Script.ExpectForm("TFormCommRep", [](TForm& F) {
//       auto* Edit = F.findChild<QLineEdit*>("EditTitle");
//       QTest::keyClicks(Edit, "Clienti");
//       QTest::mouseClick(F.findChild<QPushButton*>("BitBtnOK"), Qt::LeftButton);
//   });
//   Script.ExpectMessage("Nimic de listat!").Answer(mrOk);
//   Script.ExpectSaveFile().Check([](const TFileRequest& R) { EXPECT_EQ(R.DefaultExt, "rpt"); })
//         .Answer(Dir.filePath("a.rpt"));
//   RunTheFlow();
//   Script.Verify(); // or let the destructor report what never came
//
// Rules:
// - Prompts are matched in order. A prompt that is not the next expected
//   one (another kind, another text, another form class) is a failure that
//   names the prompt and what was expected; it is answered as a cautious
//   user would (Cancel, else No, else OK; dialogs cancelled; forms closed
//   with mrCancel) and the expectation stays for the prompts that follow.
// - A form shown modally is shown (not modal: there is no nested event
//   loop) and handed to the expectation's action, which works on its real
//   widgets (found by objectName) and sets ModalResult or clicks the button
//   that does; prompts raised meanwhile are matched against the next
//   expectations. A form the action leaves open is a failure and is closed
//   with mrCancel.
// - An answer that is not a button of the box (mrOk to a Yes/No question) is
//   a failure.
// - Expectations never met are failures, reported by Verify() or by the
//   destructor.
// Failures are collected (Failures()) and passed to the handler given to
// the constructor, so the service needs no test framework of its own.
#include "platform/ui/TInteraction.h"

#include <deque>
#include <functional>
#include <memory>

class TScriptedInteraction : public TInteraction {
public:
    using TFailureHandler = std::function<void(const QString& Failure)>;

    explicit TScriptedInteraction(TFailureHandler AOnFailure = {});
    ~TScriptedInteraction() override;
    TScriptedInteraction(const TScriptedInteraction&) = delete;
    TScriptedInteraction& operator=(const TScriptedInteraction&) = delete;

    class TStep;

    class TMessageStep {
    public:
        // The button that closes the box (default mrOk).
        TMessageStep& Answer(TModalResult AResult);
        // The box must also be of this type.
        TMessageStep& OfType(TMsgDlgType AType);
        TMessageStep& Check(std::function<void(const TMessageRequest&)> ACheck);

    private:
        friend class TScriptedInteraction;
        QString FText;
        TModalResult FAnswer = mrOk;
        bool FTypeGiven = false;
        TMsgDlgType FType = mtCustom;
        std::function<void(const TMessageRequest&)> FCheck;
    };

    class TInputStep {
    public:
        TInputStep& Answer(const QString& AValue);
        TInputStep& Cancel();
        TInputStep& Check(std::function<void(const TInputRequest&)> ACheck);

    private:
        friend class TScriptedInteraction;
        QString FCaption, FPrompt, FValue;
        bool FAccept = true;
        bool FAnswered = false; // false: accept the text shown
        std::function<void(const TInputRequest&)> FCheck;
    };

    class TFileStep {
    public:
        // One file; a name without extension gets the request's DefaultExt,
        // as the real dialog does.
        TFileStep& Answer(const QString& AFileName);
        TFileStep& Answer(const QStringList& AFiles);
        TFileStep& Cancel();
        TFileStep& Check(std::function<void(const TFileRequest&)> ACheck);

    private:
        friend class TScriptedInteraction;
        TFileRequest::TKind FKind = TFileRequest::Open;
        QStringList FFiles;
        bool FAccept = false;
        std::function<void(const TFileRequest&)> FCheck;
    };

    class TFontStep {
    public:
        TFontStep& Answer(const TFont& AFont);
        // Changes the font the dialog was opened with.
        TFontStep& Answer(std::function<void(TFont&)> AChange);
        TFontStep& Cancel();

    private:
        friend class TScriptedInteraction;
        std::function<void(TFont&)> FChange;
        bool FAccept = false;
    };

    class TPrinterStep {
    public:
        TPrinterStep& Answer(int APrinterIndex, int AOrientation);
        TPrinterStep& Cancel();
        TPrinterStep& Check(std::function<void(const TPrinterSetupRequest&)> ACheck);

    private:
        friend class TScriptedInteraction;
        int FIndex = 0, FOrientation = 0;
        bool FAccept = false;
        std::function<void(const TPrinterSetupRequest&)> FCheck;
    };

    // Any message box (information, warning, error, confirmation, plain) with exactly this text.
    TMessageStep& ExpectMessage(const QString& AText);
    TInputStep& ExpectInput(const QString& ACaption, const QString& APrompt);
    TFileStep& ExpectOpenFile();
    TFileStep& ExpectSaveFile();
    TFontStep& ExpectFont();
    TPrinterStep& ExpectPrinterSetup();
    // A form of this class (TComponent::ClassName) shown modally.
    void ExpectForm(const QString& AClassName, std::function<void(TForm&)> AAction);

    // Reports the expectations never met as failures and forgets them.
    void Verify();
    // Every failure so far, in order.
    const QStringList& Failures() const { return FFailures; }
    // Every prompt that came, in order, as text: `error "Nimic de listat!"`.
    const QStringList& Log() const { return FLog; }
    // The expectations not yet met, as text.
    QStringList Pending() const;

    TModalResult MessageBox(const TMessageRequest& ARequest) override;
    bool InputQuery(TInputRequest& ARequest) override;
    bool FileDialog(TFileRequest& ARequest) override;
    bool FontDialog(TFont& AFont) override;
    bool PrinterSetupDialog(TPrinterSetupRequest& ARequest) override;
    TModalResult ShowModal(TForm& AForm) override;

private:
    // The next expectation if it is of type T and AMatch accepts it, taken
    // off the list; else nullptr, after reporting the unexpected prompt.
    template <class T> std::unique_ptr<TStep> Take(const QString& APrompt, const std::function<bool(const T&)>& AMatch);
    void Fail(const QString& AFailure);

    TFailureHandler FOnFailure;
    TInteraction* FPrevious = nullptr;
    std::deque<std::unique_ptr<TStep>> FSteps;
    QStringList FFailures;
    QStringList FLog;
};
