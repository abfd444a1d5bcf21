#pragma once
// Our own page file: made pages saved as they are, so a preview can load
// them back later without the data. Binary: the magic "CVQRPAGE", a format
// version, the report's title and font, then each page compressed on its
// own. Texts refer to a font table kept once per page.
//
// Save writes a temporary file renamed over Path (EInOutError naming the
// file when that fails, leaving an old file whole). Load raises EInOutError
// when the file cannot be opened and EReadError naming it when it is no
// page file, is of a newer version, or is damaged or cut short.
#include "platform/report/TQRPage.h"
#include "platform/report/TQRPageList.h"

#include <QList>
#include <QString>

#include <functional>

class TQRPageFile {
public:
    static void Save(const QString& Path, const QList<TQRPage>& Pages, const QString& Title = QString(),
                     const TFont& Font = TFont());
    // Saves every page Producer makes; Progress as for the export driver.
    static int Save(const QString& Path, TQRPageProducer& Producer,
                    const std::function<bool(int PagesDone)>& Progress = {});
    static TQRPageList Load(const QString& Path);

    static constexpr quint16 Version = 1;
};
