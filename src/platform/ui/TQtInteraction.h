#pragma once
// TQtInteraction: the production interaction service, with real Qt dialogs
// opened over the current application object's main window (or the active
// window).
//
// Where no one can answer a dialog (no GUI application, or Qt's "offscreen"
// or "minimal" platform, as in headless runs), a dialog would wait forever:
// instead message boxes are written to stderr and answered with their
// most cautious button (Cancel, else No, else OK), and every other dialog
// and modal form is cancelled.
#include "platform/ui/TInteraction.h"

class QWidget;

class TQtInteraction : public TInteraction {
public:
    TModalResult MessageBox(const TMessageRequest& ARequest) override;
    bool InputQuery(TInputRequest& ARequest) override;
    bool FileDialog(TFileRequest& ARequest) override;
    bool FontDialog(TFont& AFont) override;
    bool PrinterSetupDialog(TPrinterSetupRequest& ARequest) override;
    TModalResult ShowModal(TForm& AForm) override;

    // True when dialogs can be shown and answered.
    static bool Interactive();
    // The most cautious answer of a button set.
    static TModalResult CautiousAnswer(TMsgDlgButtons AButtons);

private:
    static QWidget* DialogParent();
};
