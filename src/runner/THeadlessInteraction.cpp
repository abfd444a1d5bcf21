#include "runner/THeadlessInteraction.h"

#include "runner/Datedlg.h"
#include "runner/TDateEdit.h"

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
            Dlg->DateEdit->SetDate(Date);
            Dlg->SetModalResult(mrOk);
        }
    }
    return AForm.EndModal();
}
