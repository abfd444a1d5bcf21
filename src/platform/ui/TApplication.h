#pragma once
// TApplication: the application object. It owns the add-on's top-level
// windows (a form created with Application() as owner is freed with it at
// the latest) and is the default error display: ShowException shows an
// error's message in an error box through the interaction service.
//
// The current application object is the add-on's own one until the host
// hands over its own (InitAddOnDLL), and again after ClearAddOnDLL. A host's
// application object carries the host's main window: the add-on's windows
// and message boxes open over it.
//
// No exception may cross an exported entry point or a Qt event handler:
// their bodies run inside RunHandler, which hands any error to the current
// application object's error display (EAbort passes silently).
#include "platform/components/TComponent.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>

class TApplication : public TComponent {
public:
    // AMainWindow: the window the add-on's windows open over (nullptr: none).
    explicit TApplication(TComponent* AOwner = nullptr, QWidget* AMainWindow = nullptr);
    ~TApplication() override;

    QString ClassName() const override { return QStringLiteral("TApplication"); }

    // The host's main window, or nullptr; it is not owned and may go away first.
    QWidget* MainWindow() const { return FMainWindow.data(); }

    // The caption of error boxes.
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& ATitle) { FTitle = ATitle; }

    // Shows the error's message (Exception::Message(), else what() as UTF-8)
    // in an error box. Never throws.
    void ShowException(const std::exception& E) noexcept;
    // Shows the exception being handled (call it inside a catch block):
    // EAbort shows nothing, an unknown exception shows a generic text.
    void HandleException() noexcept;

private:
    QPointer<QWidget> FMainWindow;
    QString FTitle = QStringLiteral("Calvoro");
};

// The current application object; never nullptr.
TApplication* Application();
// Makes AApplication current (nullptr: the add-on's own one) and returns the previous one.
TApplication* SetApplication(TApplication* AApplication);
// The add-on's own application object, which lives as long as the library.
TApplication* OwnApplication();

// Runs ABody and hands every exception it throws to Application()->HandleException().
// Returns false when ABody threw. For Qt event handlers, menu commands and
// entry points.
bool RunHandler(const std::function<void()>& ABody) noexcept;
