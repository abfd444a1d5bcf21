#include "tools/calvoro/Commands.h"
#include "tools/calvoro/DemoFiles.h"

#include "runner/THeadlessRun.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define CALVORO_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define CALVORO_LEAK_CHECKED 1
#endif
#endif

int CmdRun(const QStringList& AArgs)
{
    QTextStream Out(stdout), Err(stderr);
    TDemoReportRun Demo(AArgs, QCoreApplication::applicationDirPath());
    const QStringList& Args = Demo.Args();
    // A preview window on a platform that shows none would wait for a
    // close that can never come.
    const QString Platform = QGuiApplication::platformName();
    if (Args.contains(QLatin1String("--preview")) && !Args.contains(QLatin1String("--help"))
        && !Args.contains(QLatin1String("-h"))
        && (Platform == QLatin1String("offscreen") || Platform == QLatin1String("minimal"))) {
        Err << "calvoro: --preview opens a window and needs a display: "
            << (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                    ? QStringLiteral("none is set (DISPLAY)")
                    : QStringLiteral("the Qt platform '%1' shows none").arg(Platform))
            << "; write the report with -o FILE.pdf instead" << Qt::endl;
        return 1;
    }
#ifdef CALVORO_LEAK_CHECKED
    // The leak check at exit wants everything freed.
    return RunReportHeadless(Args, Out, Err);
#else
    // Once the output is made the process ends at once: freeing the loaded
    // tables, the result and the pages would only cost time.
    return RunReportHeadless(Args, Out, Err, [](int Status) {
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(Status);
    });
#endif
}
