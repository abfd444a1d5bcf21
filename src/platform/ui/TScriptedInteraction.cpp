/*
 * Plays back a queue of expected prompts in place of real dialogs. The Expect methods append steps
 * to FSteps and return references through which the caller fills in answers and checks. Each
 * prompt method passes its description and a matching rule to Take, which logs the prompt and
 * either hands over the front step or reports a failure. The prompt method then runs the step's
 * check or action and writes the answer into the request. Failures from matching, from bad answers
 * and from Verify all go through Fail. Steps must be queued before the code that raises the
 * prompts runs.
 */
#include "platform/ui/TScriptedInteraction.h"

#include "platform/ui/TForm.h"
#include "platform/ui/TQtInteraction.h"

#include <QFileInfo>

#include <variant>

namespace {
// The step for a modal form. Its action is its whole answer, so it needs no chained setters and
// stays private to this file.
struct TFormStep {
    QString ClassName;
    std::function<void(TForm&)> Action;
};

QString Quoted(const QString& AText) { return QLatin1Char('"') + AText + QLatin1Char('"'); }

bool IsButtonOf(TModalResult AResult, TMsgDlgButtons AButtons)
{
    // Each set lists its accepted results, so mrCancel fits mbYesNoCancel but not mbYesNo. A value
    // outside these cases falls through to false.
    switch (AButtons) {
    case mbOK: return AResult == mrOk;
    case mbYesNo: return AResult == mrYes || AResult == mrNo;
    case mbYesNoCancel: return AResult == mrYes || AResult == mrNo || AResult == mrCancel;
    case mbYesCancel: return AResult == mrYes || AResult == mrCancel;
    }
    return false;
}
} // namespace

class TScriptedInteraction::TStep {
public:
    // The alternative held here is the kind of the step; there is no separate tag. A new kind
    // needs a branch in Describe as well, because the last line there takes whatever is left to be
    // a TFormStep and std::get throws if it is not.
    std::variant<TMessageStep, TInputStep, TFileStep, TFontStep, TPrinterStep, TFormStep> Data;

    QString Describe() const
    {
        if (auto* M = std::get_if<TMessageStep>(&Data))
            return QStringLiteral("message ") + Quoted(M->FText);
        if (auto* I = std::get_if<TInputStep>(&Data))
            return QStringLiteral("input ") + Quoted(I->FCaption) + QLatin1Char('/') + Quoted(I->FPrompt);
        if (auto* F = std::get_if<TFileStep>(&Data))
            return F->FKind == TFileRequest::Save ? QStringLiteral("save file dialog") : QStringLiteral("open file dialog");
        if (std::holds_alternative<TFontStep>(Data))
            return QStringLiteral("font dialog");
        if (std::holds_alternative<TPrinterStep>(Data))
            return QStringLiteral("printer set-up dialog");
        return QStringLiteral("form ") + std::get<TFormStep>(Data).ClassName;
    }
};

TScriptedInteraction::TScriptedInteraction(TFailureHandler AOnFailure) : FOnFailure(std::move(AOnFailure))
{
    // From here on prompts reach this object, and the service replaced is kept for the destructor.
    // Nested scripts must therefore be destroyed in reverse order of creation.
    FPrevious = SetInteraction(this);
}

TScriptedInteraction::~TScriptedInteraction()
{
    // Leftover steps are reported while this object is still the current service; only then does
    // the previous one return.
    Verify();
    SetInteraction(FPrevious);
}

void TScriptedInteraction::Fail(const QString& AFailure)
{
    // Recorded before the handler is called, so the entry stays in the list even if the handler
    // throws.
    FFailures << AFailure;
    if (FOnFailure)
        FOnFailure(AFailure);
}

void TScriptedInteraction::Verify()
{
    // The loop runs over a list of texts made beforehand, not over FSteps itself.
    for (const QString& P : Pending())
        Fail(QStringLiteral("expected %1, which never came").arg(P));
    // With the list emptied, the destructor's own Verify does not report the same steps a second
    // time.
    FSteps.clear();
}

QStringList TScriptedInteraction::Pending() const
{
    QStringList Result;
    for (const auto& S : FSteps)
        Result << S->Describe();
    return Result;
}

// Matches one prompt against the front step only; later steps are not searched. With A and B
// queued, a prompt B fails and leaves both in place, and a following prompt A still succeeds.
template <class T>
std::unique_ptr<TScriptedInteraction::TStep> TScriptedInteraction::Take(const QString& APrompt,
                                                                         const std::function<bool(const T&)>& AMatch)
{
    // Logged before matching, so unexpected prompts appear in the log too.
    FLog << APrompt;
    if (!FSteps.empty()) {
        // Null when the front step is of another kind, which counts as a mismatch just like a
        // refused AMatch.
        const T* Step = std::get_if<T>(&FSteps.front()->Data);
        if (Step && AMatch(*Step)) {
            // Ownership moves to the caller before the check or action runs. The step stays alive
            // for that time, and a prompt raised from inside it already meets the next step at the
            // front.
            auto Taken = std::move(FSteps.front());
            FSteps.pop_front();
            return Taken;
        }
    }
    Fail(QStringLiteral("unexpected %1 (expected %2)")
             .arg(APrompt, FSteps.empty() ? QStringLiteral("nothing more") : FSteps.front()->Describe()));
    return nullptr;
}

// --- expectations -----------------------------------------------------------

namespace {
// Appends an expectation of type T and returns it (it stays where it is:
// the list holds pointers).
template <class T, class TSteps> T& Push(TSteps& ASteps, T AStep = T())
{
    // The step type is private to no caller here but is read from the container's pointer type, so
    // the template needs only the list as its argument.
    ASteps.push_back(std::make_unique<typename TSteps::value_type::element_type>());
    ASteps.back()->Data = std::move(AStep);
    // The reference is good until the step has been taken and answered, or Verify clears the list;
    // a caller should not keep it longer.
    return std::get<T>(ASteps.back()->Data);
}
} // namespace

TScriptedInteraction::TMessageStep& TScriptedInteraction::ExpectMessage(const QString& AText)
{
    TMessageStep& M = Push<TMessageStep>(FSteps);
    M.FText = AText;
    return M;
}

TScriptedInteraction::TInputStep& TScriptedInteraction::ExpectInput(const QString& ACaption, const QString& APrompt)
{
    TInputStep& I = Push<TInputStep>(FSteps);
    I.FCaption = ACaption;
    I.FPrompt = APrompt;
    return I;
}

TScriptedInteraction::TFileStep& TScriptedInteraction::ExpectOpenFile() { return Push<TFileStep>(FSteps); }

TScriptedInteraction::TFileStep& TScriptedInteraction::ExpectSaveFile()
{
    TFileStep& F = Push<TFileStep>(FSteps);
    F.FKind = TFileRequest::Save;
    return F;
}

TScriptedInteraction::TFontStep& TScriptedInteraction::ExpectFont() { return Push<TFontStep>(FSteps); }

TScriptedInteraction::TPrinterStep& TScriptedInteraction::ExpectPrinterSetup() { return Push<TPrinterStep>(FSteps); }

void TScriptedInteraction::ExpectForm(const QString& AClassName, std::function<void(TForm&)> AAction)
{
    Push<TFormStep>(FSteps, TFormStep{AClassName, std::move(AAction)});
}

TScriptedInteraction::TMessageStep& TScriptedInteraction::TMessageStep::Answer(TModalResult AResult)
{
    FAnswer = AResult;
    return *this;
}

TScriptedInteraction::TMessageStep& TScriptedInteraction::TMessageStep::OfType(TMsgDlgType AType)
{
    FTypeGiven = true;
    FType = AType;
    return *this;
}

TScriptedInteraction::TMessageStep&
TScriptedInteraction::TMessageStep::Check(std::function<void(const TMessageRequest&)> ACheck)
{
    FCheck = std::move(ACheck);
    return *this;
}

TScriptedInteraction::TInputStep& TScriptedInteraction::TInputStep::Answer(const QString& AValue)
{
    // FAnswered is kept apart from the text, so an empty string can be a real answer rather than
    // meaning that the shown text is accepted.
    FValue = AValue;
    FAccept = true;
    FAnswered = true;
    return *this;
}

TScriptedInteraction::TInputStep& TScriptedInteraction::TInputStep::Cancel()
{
    FAccept = false;
    return *this;
}

TScriptedInteraction::TInputStep& TScriptedInteraction::TInputStep::Check(std::function<void(const TInputRequest&)> ACheck)
{
    FCheck = std::move(ACheck);
    return *this;
}

TScriptedInteraction::TFileStep& TScriptedInteraction::TFileStep::Answer(const QString& AFileName)
{
    return Answer(QStringList{AFileName});
}

TScriptedInteraction::TFileStep& TScriptedInteraction::TFileStep::Answer(const QStringList& AFiles)
{
    FFiles = AFiles;
    FAccept = true;
    return *this;
}

TScriptedInteraction::TFileStep& TScriptedInteraction::TFileStep::Cancel()
{
    FAccept = false;
    return *this;
}

TScriptedInteraction::TFileStep& TScriptedInteraction::TFileStep::Check(std::function<void(const TFileRequest&)> ACheck)
{
    FCheck = std::move(ACheck);
    return *this;
}

TScriptedInteraction::TFontStep& TScriptedInteraction::TFontStep::Answer(const TFont& AFont)
{
    // The font is captured by value because the function runs only when the dialog comes, when the
    // caller's font may be gone.
    return Answer([AFont](TFont& F) { F = AFont; });
}

TScriptedInteraction::TFontStep& TScriptedInteraction::TFontStep::Answer(std::function<void(TFont&)> AChange)
{
    FChange = std::move(AChange);
    // Acceptance is switched on together with FChange. A step without an answer counts as
    // cancelled, and FontDialog never reaches its empty function.
    FAccept = true;
    return *this;
}

TScriptedInteraction::TFontStep& TScriptedInteraction::TFontStep::Cancel()
{
    FAccept = false;
    return *this;
}

TScriptedInteraction::TPrinterStep& TScriptedInteraction::TPrinterStep::Answer(int APrinterIndex, int AOrientation)
{
    // The index cannot be checked yet, since the printer list arrives with the request;
    // PrinterSetupDialog checks it.
    FIndex = APrinterIndex;
    FOrientation = AOrientation;
    FAccept = true;
    return *this;
}

TScriptedInteraction::TPrinterStep& TScriptedInteraction::TPrinterStep::Cancel()
{
    FAccept = false;
    return *this;
}

TScriptedInteraction::TPrinterStep&
TScriptedInteraction::TPrinterStep::Check(std::function<void(const TPrinterSetupRequest&)> ACheck)
{
    FCheck = std::move(ACheck);
    return *this;
}

// --- prompts -----------------------------------------------------------------

TModalResult TScriptedInteraction::MessageBox(const TMessageRequest& ARequest)
{
    auto Step = Take<TMessageStep>(DescribeMessage(ARequest), [&](const TMessageStep& M) {
        // The text must be equal to the letter, while the type counts only after OfType was
        // called.
        return M.FText == ARequest.Text && (!M.FTypeGiven || M.FType == ARequest.Type);
    });
    if (!Step)
        return TQtInteraction::CautiousAnswer(ARequest.Buttons);
    const auto& M = std::get<TMessageStep>(Step->Data);
    if (M.FCheck)
        M.FCheck(ARequest);
    // A step left at its default mrOk fails here on a yes/no box. The step is already used up by
    // then, unlike after a mismatch in Take.
    if (!IsButtonOf(M.FAnswer, ARequest.Buttons)) {
        Fail(QStringLiteral("answer %1 is not a button of %2")
                 .arg(QLatin1String(ModalResultName(M.FAnswer)), DescribeMessage(ARequest)));
        return TQtInteraction::CautiousAnswer(ARequest.Buttons);
    }
    return M.FAnswer;
}

bool TScriptedInteraction::InputQuery(TInputRequest& ARequest)
{
    auto Step = Take<TInputStep>(QStringLiteral("input ") + Quoted(ARequest.Caption) + QLatin1Char('/')
                                     + Quoted(ARequest.Prompt),
                                 [&](const TInputStep& I) {
                                     return I.FCaption == ARequest.Caption && I.FPrompt == ARequest.Prompt;
                                 });
    if (!Step)
        return false;
    const auto& I = std::get<TInputStep>(Step->Data);
    if (I.FCheck)
        I.FCheck(ARequest);
    if (!I.FAccept)
        return false;
    // Without an explicit answer the request keeps the value it came with, as if the user had just
    // pressed OK.
    if (I.FAnswered)
        ARequest.Value = I.FValue;
    return true;
}

bool TScriptedInteraction::FileDialog(TFileRequest& ARequest)
{
    const bool Save = ARequest.Kind == TFileRequest::Save;
    QString Prompt = Save ? QStringLiteral("save file dialog") : QStringLiteral("open file dialog");
    if (!ARequest.Title.isEmpty())
        Prompt += QLatin1Char(' ') + Quoted(ARequest.Title);
    // The title goes into the log and failure texts but does not take part in matching; only open
    // or save does.
    auto Step = Take<TFileStep>(Prompt, [&](const TFileStep& F) { return F.FKind == ARequest.Kind; });
    if (!Step)
        return false;
    const auto& F = std::get<TFileStep>(Step->Data);
    if (F.FCheck)
        F.FCheck(ARequest);
    // Accepting with an empty list counts as cancelling, which also guarantees that first() below
    // has an element.
    if (!F.FAccept || F.FFiles.isEmpty())
        return false;
    ARequest.Files.clear();
    // Name is a copy, so the step's own list stays as given. With DefaultExt "rpt", "a" becomes
    // "a.rpt" and "a.txt" is kept.
    for (QString Name : F.FFiles) {
        if (!ARequest.DefaultExt.isEmpty() && QFileInfo(Name).suffix().isEmpty())
            Name += QLatin1Char('.') + ARequest.DefaultExt;
        ARequest.Files << Name;
    }
    ARequest.FileName = ARequest.Files.first();
    return true;
}

bool TScriptedInteraction::FontDialog(TFont& AFont)
{
    auto Step = Take<TFontStep>(QStringLiteral("font dialog"), [](const TFontStep&) { return true; });
    if (!Step)
        return false;
    const auto& F = std::get<TFontStep>(Step->Data);
    if (!F.FAccept)
        return false;
    F.FChange(AFont);
    return true;
}

bool TScriptedInteraction::PrinterSetupDialog(TPrinterSetupRequest& ARequest)
{
    auto Step = Take<TPrinterStep>(QStringLiteral("printer set-up dialog"), [](const TPrinterStep&) { return true; });
    if (!Step)
        return false;
    const auto& P = std::get<TPrinterStep>(Step->Data);
    if (P.FCheck)
        P.FCheck(ARequest);
    if (!P.FAccept)
        return false;
    // With three printers, indexes 0 to 2 pass; with none, even the default 0 is refused. The
    // request is changed only after this test.
    if (P.FIndex < 0 || P.FIndex >= ARequest.Printers.size()) {
        Fail(QStringLiteral("printer index %1 is out of the list of %2 printers").arg(P.FIndex).arg(ARequest.Printers.size()));
        return false;
    }
    ARequest.PrinterIndex = P.FIndex;
    ARequest.Orientation = P.FOrientation;
    return true;
}

TModalResult TScriptedInteraction::ShowModal(TForm& AForm)
{
    const QString Class = AForm.ClassName();
    auto Step = Take<TFormStep>(QStringLiteral("form ") + Class,
                                [&](const TFormStep& F) { return F.ClassName == Class; });
    // Started even for an unexpected form, so that each path below can close with EndModal.
    AForm.BeginModal();
    if (!Step)
        return AForm.EndModal();
    // show() returns at once, so the action runs right here in the same call, on a form that is
    // already visible.
    AForm.show();
    try {
        std::get<TFormStep>(Step->Data).Action(AForm);
    } catch (...) {
        // The modal state is ended before the exception travels on, so a throwing action does not
        // leave the form modal.
        AForm.EndModal();
        throw;
    }
    // Still modal after the action means that nothing closed the form. This must be asked before
    // EndModal, which ends that state.
    if (AForm.Modal())
        Fail(QStringLiteral("form %1 was left open without a modal result").arg(Class));
    return AForm.EndModal();
}
