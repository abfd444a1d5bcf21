/*
 * Serves a ready list of pages through the one cursor FNext, which rewinds itself as the end is
 * reported, so the next run needs no reset call.
 */
#include "platform/report/TQRPageList.h"

#include <utility>

TQRPageList::TQRPageList(QList<TQRPage> APages, QString ATitle, TFont AFont)
    : Pages(std::move(APages)), ReportTitle(std::move(ATitle)), Font(std::move(AFont))
{
}

bool TQRPageList::MakeNextPage(TQRPage& Page)
{
    if (FNext >= Pages.size()) {
        FNext = 0;
        return false;
    }
    Page = Pages.at(FNext++);
    return true;
}

double TQRPageList::PaperWidth() const { return Pages.isEmpty() ? 2100 : Pages.first().PaperWidth; }

double TQRPageList::PaperHeight() const { return Pages.isEmpty() ? 2970 : Pages.first().PaperHeight; }
