// A statement of any text: rewritten by the dialect, then prepared and read
// on two small tables. Whatever it says, the table files stay as they were.
#include "THardeningInputs.h"

#include "platform/db/TSqlConnection.h"

#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static QTemporaryDir Dir;
    static const QByteArray Before = [] {
        THardeningInputs::MakeSqlTables(Dir.path());
        return THardeningInputs::DirDigest(Dir.path());
    }();
    static TSqlConnection Connection(Dir.path());
    THardeningInputs::RunSql(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)), Connection);
    if (THardeningInputs::DirDigest(Dir.path()) != Before)
        std::abort(); // a statement reached the disk
    return 0;
}
