// calvoro textform FILE: reads a component text form (a form file, or the
// text of one definition section) and writes it back as the writer writes it.
#include "tools/calvoro/Commands.h"

#include "platform/components/Exception.h"
#include "platform/components/TRegularFile.h"
#include "platform/components/TTextForm.h"

#include <QTextStream>

#include <cstdio>

int CmdTextForm(const QStringList& Args)
{
    if (Args.size() == 1 && (Args[0] == QLatin1String("--help") || Args[0] == QLatin1String("-h"))) {
        QTextStream(stdout) << "usage: calvoro textform FILE\n\n"
                               "Reads a component text form and writes it to stdout as the writer writes it\n"
                               "(CR LF line ends, floats in their shortest form). Bytes are in the code page\n"
                               "of CALVORO_CODEPAGE (Windows-1250 by default).\n";
        return 0;
    }
    if (Args.size() != 1)
        return CommandError(QStringLiteral("usage: calvoro textform FILE"));
    // As large as a definition file may be; a FIFO or a device is refused
    // rather than waited on or read without end.
    constexpr qint64 MaxTextSize = qint64(64) << 20;
    QByteArray Text;
    try {
        Text = ReadRegularFile(Args[0], MaxTextSize);
    } catch (const EInOutError& E) {
        return CommandError(E.Message());
    }
    QByteArray Out;
    try {
        Out = TTextForm::Write(TTextForm::Read(Text));
    } catch (const Exception& E) {
        return CommandError(QStringLiteral("%1: %2").arg(Args[0], E.Message()));
    }
    if (std::fwrite(Out.constData(), 1, size_t(Out.size()), stdout) != size_t(Out.size()) || std::fflush(stdout) != 0)
        return CommandError(QStringLiteral("cannot write to stdout"));
    return 0;
}
