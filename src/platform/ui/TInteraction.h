#pragma once
// TInteraction: the one way the add-on talks to the user. Every message box,
// the single-line input dialog, the open and save file dialogs, the font
// dialog, the printer set-up dialog and every modal showing of a form pass
// through the current interaction service (Interaction()).
//
// In production it is TQtInteraction (real Qt dialogs). Tests install a
// TScriptedInteraction (see its header), which answers the prompts a test
// expects and reports every other one.
//
// The convenience routines below (ShowMessage, MessageDlg, InputQuery) and
// TForm::ShowModal, TOpenDialog::Execute, TSaveDialog::Execute,
// TFontDialog::Execute go through it; code of the add-on never opens a
// QDialog, QMessageBox or QFileDialog of its own.
#include "platform/components/TGraphics.h"
#include "platform/ui/TModalResult.h"

#include <QString>
#include <QStringList>

class TForm;

enum TMsgDlgType {
    mtWarning,
    mtError,
    mtInformation,
    mtConfirmation,
    mtCustom, // a plain message: no icon (ShowMessage)
};

// The button sets of a message box.
enum TMsgDlgButtons {
    mbOK,
    mbYesNo,
    mbYesNoCancel,
    mbYesCancel,
};

struct TMessageRequest {
    TMsgDlgType Type = mtCustom;
    QString Caption; // empty: the dialog's usual caption for its type
    QString Text;
    TMsgDlgButtons Buttons = mbOK;
};

struct TInputRequest {
    QString Caption;
    QString Prompt;
    QString Value; // the text shown at first; the answer on acceptance
};

// Options of the file dialogs (or-ed).
enum TOpenOption {
    ofOverwritePrompt = 0x0001, // save: ask before replacing an existing file
    ofAllowMultiSelect = 0x0002, // open: several files may be chosen
    ofFileMustExist = 0x0004,
    ofPathMustExist = 0x0008,
    ofHideReadOnly = 0x0010,
    ofNoChangeDir = 0x0020,
};
using TOpenOptions = int;

struct TFileRequest {
    enum TKind { Open, Save };
    TKind Kind = Open;
    QString Title;
    // Pairs of description and patterns, separated by "|", patterns of one
    // entry by ";": "Rapoarte|*.rpt|Toate fisierele|*.*".
    QString Filter;
    int FilterIndex = 1; // 1-based; the chosen entry on acceptance
    QString DefaultExt;  // without the dot; added to a name typed without extension
    QString FileName;    // initial name; the (first) chosen file on acceptance
    QString InitialDir;
    TOpenOptions Options = 0;
    QStringList Files; // the chosen files on acceptance (one unless ofAllowMultiSelect)
};

// A printer set-up question. The printer layer fills the list and the
// current values and takes the answer back.
struct TPrinterSetupRequest {
    QStringList Printers;
    int PrinterIndex = 0; // index into Printers
    int Orientation = 0;  // 0 portrait, 1 landscape
};

class TInteraction {
public:
    virtual ~TInteraction() = default;

    // The button that closed the box.
    virtual TModalResult MessageBox(const TMessageRequest& ARequest) = 0;
    // True when accepted; ARequest.Value then holds the text.
    virtual bool InputQuery(TInputRequest& ARequest) = 0;
    // True when accepted; ARequest.Files/FileName/FilterIndex then hold the choice.
    virtual bool FileDialog(TFileRequest& ARequest) = 0;
    // True when accepted; AFont then holds the choice.
    virtual bool FontDialog(TFont& AFont) = 0;
    // True when accepted; ARequest then holds the new index and orientation.
    virtual bool PrinterSetupDialog(TPrinterSetupRequest& ARequest) = 0;
    // Shows AForm modally and returns its modal result (see TForm).
    virtual TModalResult ShowModal(TForm& AForm) = 0;
};

// The current interaction service; never nullptr (real Qt dialogs by default).
TInteraction& Interaction();
// Makes AService current (nullptr: the Qt one) and returns the previous one.
TInteraction* SetInteraction(TInteraction* AService);

// A plain message with an OK button.
void ShowMessage(const QString& AText);
// A message box of the given type; returns the button that closed it.
TModalResult MessageDlg(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
                        const QString& ACaption = QString());
// The single-line input dialog: true when accepted, AValue then holds the text.
bool InputQuery(const QString& ACaption, const QString& APrompt, QString& AValue);

// "Rapoarte|*.rpt|Toate|*.*" as a Qt file dialog filter
// ("Rapoarte (*.rpt);;Toate (*.*)"); patterns "*.a;*.b" become "*.a *.b".
QStringList QtFileFilters(const QString& AFilter);
// The text of a request, for diagnostics: `error "Text"`, `input "Caption"/"Prompt"`, ...
QString DescribeMessage(const TMessageRequest& ARequest);
