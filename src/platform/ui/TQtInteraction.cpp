/*
 * Answers interaction requests with real Qt dialogs, or without showing anything when there is no
 * usable display. Each method asks Interactive() first: if it is false, a message box goes to
 * stderr with a cautious answer, the other dialogs report a cancel, and a form gets an empty modal
 * cycle. Otherwise the dialog opens over the window DialogParent picks, and the request is changed
 * only once the user accepts.
 */
#include "platform/ui/TQtInteraction.h"

#include "platform/ui/TApplication.h"
#include "platform/ui/TForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QRadioButton>
#include <QTextStream>
#include <QVBoxLayout>

bool TQtInteraction::Interactive()
{
    // The cast also fails when there is no application object or only a non-widget one; creating a
    // widget then would abort the process.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString Platform = QGuiApplication::platformName();
    return Platform != QLatin1String("offscreen") && Platform != QLatin1String("minimal");
}

TModalResult TQtInteraction::CautiousAnswer(TMsgDlgButtons AButtons)
{
    // Picks the answer that commits to least: mrNo where the box has no Cancel, mrCancel where it
    // has one. For mbOK the only answer is mrOk.
    switch (AButtons) {
    case mbOK: return mrOk;
    case mbYesNo: return mrNo;
    case mbYesNoCancel:
    case mbYesCancel: return mrCancel;
    }
    return mrCancel;
}

QWidget* TQtInteraction::DialogParent()
{
    // A running modal dialog comes first, so that a box raised from it opens over it and not over
    // the main window behind it.
    if (QWidget* Active = QApplication::activeModalWidget())
        return Active;
    if (QWidget* Main = Application()->MainWindow())
        return Main;
    return QApplication::activeWindow();
}

TModalResult TQtInteraction::MessageBox(const TMessageRequest& ARequest)
{
    if (!Interactive()) {
        QTextStream(stderr) << Application()->Title() << ": " << ARequest.Text << Qt::endl;
        return CautiousAnswer(ARequest.Buttons);
    }
    // Indexed by TMsgDlgType, so the order must follow that enum. The empty last entry is not
    // shown, as mtCustom takes the application's title instead.
    static const char* const Captions[] = {"Warning", "Error", "Information", "Confirm", ""};
    QMessageBox Box(DialogParent());
    Box.setText(ARequest.Text);
    QString Caption = ARequest.Caption;
    if (Caption.isEmpty())
        Caption = ARequest.Type == mtCustom ? Application()->Title() : QString::fromLatin1(Captions[ARequest.Type]);
    Box.setWindowTitle(Caption);
    switch (ARequest.Type) {
    case mtWarning: Box.setIcon(QMessageBox::Warning); break;
    case mtError: Box.setIcon(QMessageBox::Critical); break;
    case mtInformation: Box.setIcon(QMessageBox::Information); break;
    case mtConfirmation: Box.setIcon(QMessageBox::Question); break;
    case mtCustom: Box.setIcon(QMessageBox::NoIcon); break;
    }
    switch (ARequest.Buttons) {
    case mbOK: Box.setStandardButtons(QMessageBox::Ok); break;
    case mbYesNo: Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case mbYesNoCancel: Box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case mbYesCancel: Box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel); break;
    }
    Box.exec();
    // With no clicked button, standardButton gives NoButton, which falls to the default case.
    switch (Box.standardButton(Box.clickedButton())) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    case QMessageBox::Cancel: return mrCancel;
    default: return CautiousAnswer(ARequest.Buttons); // closed by the window manager
    }
}

bool TQtInteraction::InputQuery(TInputRequest& ARequest)
{
    if (!Interactive())
        return false;
    bool Ok = false;
    const QString Text = QInputDialog::getText(DialogParent(), ARequest.Caption, ARequest.Prompt, QLineEdit::Normal,
                                               ARequest.Value, &Ok);
    if (Ok)
        ARequest.Value = Text;
    return Ok;
}

bool TQtInteraction::FileDialog(TFileRequest& ARequest)
{
    if (!Interactive())
        return false;
    QFileDialog Dialog(DialogParent(), ARequest.Title, ARequest.InitialDir);
    const bool Save = ARequest.Kind == TFileRequest::Save;
    Dialog.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Multiple selection is tested before ofFileMustExist and needs no such flag, as ExistingFiles
    // accepts existing files only.
    if (Save)
        Dialog.setFileMode(QFileDialog::AnyFile);
    else if (ARequest.Options & ofAllowMultiSelect)
        Dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        Dialog.setFileMode((ARequest.Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt asks before overwriting by default, so the missing flag is what has to be passed on.
    if (Save && !(ARequest.Options & ofOverwritePrompt))
        Dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QStringList Filters = QtFileFilters(ARequest.Filter);
    if (!Filters.isEmpty()) {
        Dialog.setNameFilters(Filters);
        // FilterIndex counts from 1: 2 selects Filters[1]. An index out of range leaves Qt's own
        // initial choice.
        if (ARequest.FilterIndex >= 1 && ARequest.FilterIndex <= Filters.size())
            Dialog.selectNameFilter(Filters[ARequest.FilterIndex - 1]);
    }
    if (!ARequest.DefaultExt.isEmpty())
        Dialog.setDefaultSuffix(ARequest.DefaultExt);
    if (!ARequest.FileName.isEmpty())
        Dialog.selectFile(ARequest.FileName);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    ARequest.Files = Dialog.selectedFiles();
    // value(0) gives an empty string for an empty list, where operator[] would be out of bounds.
    ARequest.FileName = ARequest.Files.value(0);
    // Back to counting from 1: the second filter is found at 1 and gives 2. No match, as with an
    // empty filter list, gives -1 + 1 = 0.
    ARequest.FilterIndex = int(Filters.indexOf(Dialog.selectedNameFilter())) + 1;
    return !ARequest.Files.isEmpty();
}

bool TQtInteraction::FontDialog(TFont& AFont)
{
    if (!Interactive())
        return false;
    QFont Initial(AFont.Name, AFont.Size);
    Initial.setBold(AFont.Style & fsBold);
    Initial.setItalic(AFont.Style & fsItalic);
    Initial.setUnderline(AFont.Style & fsUnderline);
    Initial.setStrikeOut(AFont.Style & fsStrikeOut);
    bool Ok = false;
    const QFont Chosen = QFontDialog::getFont(&Ok, Initial, DialogParent());
    if (!Ok)
        return false;
    AFont.Name = Chosen.family();
    // pointSize() is -1 for a font sized in pixels; the earlier size is kept then.
    AFont.Size = Chosen.pointSize() > 0 ? Chosen.pointSize() : AFont.Size;
    AFont.Style = (Chosen.bold() ? fsBold : 0) | (Chosen.italic() ? fsItalic : 0)
                  | (Chosen.underline() ? fsUnderline : 0) | (Chosen.strikeOut() ? fsStrikeOut : 0);
    return true;
}

bool TQtInteraction::PrinterSetupDialog(TPrinterSetupRequest& ARequest)
{
    if (!Interactive())
        return false;
    QDialog Dialog(DialogParent());
    Dialog.setWindowTitle(QStringLiteral("Configurare imprimanta"));
    // The layout and the widgets become children of Dialog and are freed with it on return, so
    // none of them is deleted here.
    auto* Layout = new QVBoxLayout(&Dialog);
    auto* Form = new QFormLayout;
    auto* Printers = new QComboBox(&Dialog);
    Printers->setObjectName(QStringLiteral("ComboBoxPrinters"));
    Printers->addItems(ARequest.Printers);
    Printers->setCurrentIndex(ARequest.PrinterIndex);
    Form->addRow(QStringLiteral("Imprimanta:"), Printers);
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // reading Landscape alone is enough below.
    auto* Portrait = new QRadioButton(QStringLiteral("Portret"), &Dialog);
    auto* Landscape = new QRadioButton(QStringLiteral("Peisaj"), &Dialog);
    (ARequest.Orientation == 1 ? Landscape : Portrait)->setChecked(true);
    Form->addRow(QStringLiteral("Orientare:"), Portrait);
    Form->addRow(QString(), Landscape);
    Layout->addLayout(Form);
    auto* Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &Dialog);
    // The button box only emits signals; without these two connections OK and Cancel would not
    // close the dialog.
    QObject::connect(Buttons, &QDialogButtonBox::accepted, &Dialog, &QDialog::accept);
    QObject::connect(Buttons, &QDialogButtonBox::rejected, &Dialog, &QDialog::reject);
    Layout->addWidget(Buttons);
    if (Dialog.exec() != QDialog::Accepted)
        return false;
    // With an empty Printers list the combo box has no current entry, and the index comes back as
    // -1.
    ARequest.PrinterIndex = Printers->currentIndex();
    ARequest.Orientation = Landscape->isChecked() ? 1 : 0;
    return true;
}

TModalResult TQtInteraction::ShowModal(TForm& AForm)
{
    if (!Interactive()) {
        // The form is never shown, so neither OnShow nor OnClose runs; BeginModal leaves mrNone,
        // which EndModal turns into mrCancel.
        AForm.BeginModal();
        return AForm.EndModal();
    }
    return AForm.ExecModal();
}
