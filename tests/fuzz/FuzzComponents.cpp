// Component streaming with modelled classes on any text: the declared
// setters take whatever the reader gives them, and a component read back from
// its own text writes the same text again.
#include "TFuzzedComponents.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const bool Registered = (TFuzzedComponents::Register(), true);
    (void)Registered;
    const QByteArray Text = QByteArray::fromRawData(reinterpret_cast<const char*>(Data), qsizetype(Size));
    if (const QByteArray Fault = TFuzzedComponents::Check(Text); !Fault.isEmpty()) {
        std::fprintf(stderr, "%s\n", Fault.constData());
        std::abort();
    }
    return 0;
}
