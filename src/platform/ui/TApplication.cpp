/*
 * Keeps the pointer to the current application object and turns exceptions into error boxes.
 * RunHandler catches whatever its body throws and calls HandleException on the current object,
 * which sorts the error by type and passes it to ShowException. That one asks the interaction
 * service for a box and writes to stderr if this throws.
 */
#include "platform/ui/TApplication.h"

#include "platform/components/Exception.h"
#include "platform/ui/TInteraction.h"

#include <QTextStream>

namespace {
TApplication* CurrentApplication = nullptr;
} // namespace

TApplication::TApplication(TComponent* AOwner, QWidget* AMainWindow) : TComponent(AOwner), FMainWindow(AMainWindow) {}

TApplication::~TApplication()
{
    // Otherwise Application() would return a dangling pointer; after this it falls back to
    // OwnApplication().
    if (CurrentApplication == this)
        CurrentApplication = nullptr;
}

void TApplication::ShowException(const std::exception& E) noexcept
{
    const QString Text = ExceptionMessage(E);
    try {
        TMessageRequest Request;
        Request.Type = mtError;
        Request.Caption = FTitle;
        Request.Text = Text;
        Request.Buttons = mbOK;
        Interaction().MessageBox(Request);
    } catch (...) {
        // The error display itself failed (no GUI, out of memory): the text
        // must not be lost, and nothing may escape.
        QTextStream(stderr) << FTitle << ": " << Text << Qt::endl;
    }
}

void TApplication::HandleException() noexcept
{
    try {
        // Rethrows the exception being handled to learn its type; with none in flight, a bare
        // throw ends in std::terminate.
        throw;
    } catch (const EAbort&) {
    } catch (const std::exception& E) {
        ShowException(E);
    } catch (...) {
        ShowException(Exception(QStringLiteral("Unknown error")));
    }
}

TApplication* OwnApplication()
{
    static TApplication Own;
    return &Own;
}

TApplication* Application() { return CurrentApplication ? CurrentApplication : OwnApplication(); }

TApplication* SetApplication(TApplication* AApplication)
{
    TApplication* Previous = Application();
    CurrentApplication = AApplication;
    return Previous;
}

bool RunHandler(const std::function<void()>& ABody) noexcept
{
    try {
        ABody();
        return true;
    } catch (...) {
        Application()->HandleException();
        return false;
    }
}
