// A Paradox table of any bytes, with a memo file when the input holds the
// separator: read through every path, and written back when it was read.
#include "THardeningInputs.h"

#include <QDir>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static QTemporaryDir Dir;
    THardeningInputs::ReadParadox(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)), Dir.path());
    return 0;
}
