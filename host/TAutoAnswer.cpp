#include "TAutoAnswer.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTextStream>
#include <QTimer>

TAutoAnswer::TAutoAnswer(QTextStream& AErr, QObject* AParent) : QObject(AParent), FErr(AErr)
{
    qApp->installEventFilter(this);
}

TAutoAnswer::~TAutoAnswer()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool TAutoAnswer::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() != QEvent::Show)
        return false;
    auto* Dialog = qobject_cast<QDialog*>(AWatched);
    if (!Dialog || !Dialog->isWindow() || Dialog->windowModality() == Qt::NonModal)
        return false;
    ++FAnswered;
    const QString Title = Dialog->windowTitle().isEmpty() ? QCoreApplication::applicationName() : Dialog->windowTitle();
    if (auto* Box = qobject_cast<QMessageBox*>(Dialog)) {
        FErr << Title << ": " << Box->text();
        if (!Box->informativeText().isEmpty())
            FErr << ' ' << Box->informativeText();
        FErr << Qt::endl;
    } else {
        FErr << Title << ": closed, nobody is there to answer it" << Qt::endl;
    }
    // The dialog is shown from inside exec(), before its event loop runs:
    // closed now, that loop would never end. Closed from the loop, exec()
    // returns as after Escape.
    QPointer<QDialog> Later = Dialog;
    QTimer::singleShot(0, Dialog, [Later] {
        if (Later && Later->isVisible())
            Later->reject();
    });
    return false;
}
