#pragma once
// The interaction service of a headless run: nobody is there to answer, so
// every message goes to stderr (or the stream given) as "calvoro: <text>", the runner's input
// dialog and date dialog are answered from the -p values (THeadlessAnswers),
// a value the runner refuses ("Valoare Incorecta!") is handed back to them
// with the type of the runner's parameter, and every other prompt is declined (dialogs cancelled, questions answered
// No or Cancel). Installed for its lifetime; the previous service comes back
// when it is destroyed.
#include "runner/THeadlessAnswers.h"

#include "platform/ui/TInteraction.h"

#include <QStringList>
#include <QTextStream>


class THeadlessInteraction : public TInteraction {
public:
    // Messages go to AErr.
    THeadlessInteraction(THeadlessAnswers& AAnswers, QTextStream& AErr);
    ~THeadlessInteraction() override;
    THeadlessInteraction(const THeadlessInteraction&) = delete;
    THeadlessInteraction& operator=(const THeadlessInteraction&) = delete;

    // The texts of the messages shown, in order.
    const QStringList& Messages() const { return FMessages; }

    TModalResult MessageBox(const TMessageRequest& ARequest) override;
    bool InputQuery(TInputRequest& ARequest) override;
    bool FileDialog(TFileRequest& ARequest) override;
    bool FontDialog(TFont& AFont) override;
    bool PrinterSetupDialog(TPrinterSetupRequest& ARequest) override;
    TModalResult ShowModal(TForm& AForm) override;

    // The date dialog's answer without the dialog: as if typed in its box
    // and confirmed (EConvertError for a value that is no date). False
    // when no -p value answers ACaption.
    bool SelectDate(const QString& ACaption, QDateTime& ADate);

private:
    THeadlessAnswers& FAnswers;
    QTextStream& FErr;
    TInteraction* FPrevious = nullptr;
    QStringList FMessages;
};
