#include "runner/THeadlessInteraction.h"

#include "runner/Datedlg.h"
#include "runner/KV_CommRep.h"
#include "runner/TDateEdit.h"

#include "platform/db/TQuery.h"

#include <QTextStream>

THeadlessInteraction::THeadlessInteraction(THeadlessAnswers& AAnswers, QTextStream& AErr)
    : FAnswers(AAnswers), FErr(AErr)
{
    FPrevious = SetInteraction(this);
}

THeadlessInteraction::~THeadlessInteraction() { SetInteraction(FPrevious); }

TModalResult THeadlessInteraction::MessageBox(const TMessageRequest& ARequest)
{
    FMessages.append(ARequest.Text);
    FErr << "calvoro: " << ARequest.Text << Qt::endl;
    // The runner refuses a value it cannot convert with this message; the
    // run then says what the -p value should be, by the parameter's type.
    const TParam* Refused = nullptr;
    if (ARequest.Text == QLatin1String("Valoare Incorecta!") && !FAnswers.AnsweredName().isEmpty() && FormCommRep)
        Refused = FormCommRep->QueryData->Params().FindParam(FAnswers.AnsweredName());
    if (Refused)
        FAnswers.AnswerRefused(Refused->DataType());
    else
        FAnswers.ForgetAnswer();
    switch (ARequest.Buttons) {
    case mbOK: return mrOk;
    case mbYesNo: return mrNo;
    case mbYesNoCancel:
    case mbYesCancel: return mrCancel;
    }
    return mrCancel;
}

bool THeadlessInteraction::InputQuery(TInputRequest& ARequest)
{
    return FAnswers.AnswerText(ARequest.Prompt, ARequest.Value);
}

bool THeadlessInteraction::FileDialog(TFileRequest&) { return false; }
bool THeadlessInteraction::FontDialog(TFont&) { return false; }
bool THeadlessInteraction::PrinterSetupDialog(TPrinterSetupRequest&) { return false; }

TModalResult THeadlessInteraction::ShowModal(TForm& AForm)
{
    AForm.BeginModal();
    if (auto* Dlg = dynamic_cast<TSelDateDlg*>(&AForm)) {
        QDateTime Date;
        if (FAnswers.AnswerDate(Dlg->Caption(), Date)) {
            // A value that is no date leaves the box empty: the runner
            // refuses it as it refuses a typed text that is no date.
            if (Date.isValid())
                Dlg->DateEdit->SetDate(Date);
            else
                Dlg->DateEdit->clear();
            Dlg->SetModalResult(mrOk);
        }
    }
    return AForm.EndModal();
}

bool THeadlessInteraction::SelectDate(const QString& ACaption, QDateTime& ADate)
{
    QDateTime Date;
    if (!FAnswers.AnswerDate(ACaption, Date))
        return false;
    // A value that is no date leaves the box empty.
    ADate = TDateEdit::DateOf(Date.isValid() ? TDateEdit::TextOf(Date) : QString());
    return true;
}
