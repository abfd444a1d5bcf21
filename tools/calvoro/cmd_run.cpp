#include "tools/calvoro/Commands.h"
#include "tools/calvoro/DemoFiles.h"

#include "runner/THeadlessRun.h"

#include <QCoreApplication>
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
#ifdef CALVORO_LEAK_CHECKED
    // The leak check at exit wants everything freed.
    return RunReportHeadless(Args, Out, Err);
#else
    // Once the output is made the process ends at once: freeing the loaded
    // tables, the result and the pages would only cost time.
    return RunReportHeadless(Args, Out, Err, [&Demo](int Status) {
        Demo.Remove();
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(Status);
    });
#endif
}
