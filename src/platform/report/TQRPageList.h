#pragma once
// Pages already made (a prepared report, a loaded page file) served as a
// page producer: MakeNextPage hands out copies in order, and after the last
// one starts again from the first.
#include "platform/report/TQRPage.h"

#include <QList>

class TQRPageList : public TQRPageProducer {
public:
    TQRPageList() = default;
    TQRPageList(QList<TQRPage> APages, QString ATitle = QString(), TFont AFont = TFont());

    QList<TQRPage> Pages;
    QString ReportTitle;
    TFont Font;

    bool MakeNextPage(TQRPage& Page) override;
    QString Title() const override { return ReportTitle; }
    TFont ReportFont() const override { return Font; }
    double PaperWidth() const override;   // of the first page; A4 when there is none
    double PaperHeight() const override;

private:
    qsizetype FNext = 0;
};
