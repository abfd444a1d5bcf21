// A registry store file of any bytes: parsed, walked, written and parsed
// again.
#include "THardeningInputs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    THardeningInputs::ReadRegFile(QByteArray(reinterpret_cast<const char*>(Data), qsizetype(Size)));
    return 0;
}
