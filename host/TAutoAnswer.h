#pragma once
// TAutoAnswer: the answer of a host run by a script (--list, --screenshot),
// where nobody is there to press a button. While it is installed, every
// modal dialog that opens in the process, the add-on's message boxes
// included, is closed as soon as it shows, as Escape would close it (a
// message box gives its cautious answer: OK, No or Cancel), and what it
// said goes to the given stream as "<title>: <text>".
#include <QObject>

class QTextStream;

class TAutoAnswer : public QObject {
public:
    // Installs itself on the application; removed when destroyed.
    explicit TAutoAnswer(QTextStream& AErr, QObject* AParent = nullptr);
    ~TAutoAnswer() override;

    // The number of dialogs closed so far.
    int Answered() const { return FAnswered; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    QTextStream& FErr;
    int FAnswered = 0;
};
