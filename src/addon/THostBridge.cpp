/*
 * Turns the host's raw handles into the add-on's own objects and keeps those objects at file scope
 * between calls. Each entry point runs its work through Guarded. The wrappers made by InitAddOnDLL
 * and the owners made by TvnAddOnMainForm stay here until ClearAddOnDLL frees what is left of
 * them.
 */
#include "addon/THostBridge.h"

#include "addon/CalvoroLibrary.h"
#include "addon/DLLAddOn.h"
#include "addon/TvnAddOn.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TMainMenu.h"
#include "platform/ui/TScreen.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace {

// The owner of the menu host forms made for one host object: its Qt child,
// freed with it, freeing the forms it owns.
class THostOwner : public QObject, public TComponent {
public:
    explicit THostOwner(QObject* AHostObject) : QObject(AHostObject) {}
    ~THostOwner() override;
};

std::unique_ptr<TApplication> HostApplication;
std::unique_ptr<TScreen> HostScreen;
// A QPointer turns null when the host object takes its child along, so stale entries are harmless
// to delete.
QList<QPointer<QObject>> HostOwners; // THostOwner objects still alive
std::unique_ptr<THostOwner> UnownedForms; // forms of a NULL owner

THostOwner::~THostOwner() = default;

// A null text becomes an empty string; a null directory therefore reaches the database as "PATH=".
QString FromHost(const char* AText) { return AText ? QString::fromUtf8(AText) : QString(); }

// The initialisation runs inside RunHandler too, so its errors are handled like those of the body.
// An exception that got past RunHandler would end the process, because this function is noexcept.
void Guarded(const std::function<void()>& ABody) noexcept
{
    RunHandler([&] {
        CalvoroLibraryInit();
        ABody();
    });
}

void FreeHostOwners()
{
    // The list is emptied before the first delete, so the loop walks a detached copy.
    for (const QPointer<QObject>& P : std::exchange(HostOwners, {}))
        delete P.data();
    UnownedForms.reset();
}

} // namespace

namespace THostBridge {

void InitAddOnDLL(QObject* AScreen, QObject* AApplication) noexcept
{
    Guarded([&] {
        // Both wrappers are complete before anything global changes: if making one throws, the
        // earlier objects stay current. A handle that is null or no QWidget gives a null window.
        auto App = std::make_unique<TApplication>(nullptr, qobject_cast<QWidget*>(AApplication));
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            && !QGuiApplication::applicationDisplayName().isEmpty())
            App->SetTitle(QGuiApplication::applicationDisplayName());
        auto Scr = std::make_unique<TScreen>(nullptr, AScreen ? AScreen : QCoreApplication::instance());
        // The new objects become current before the assignments below destroy the earlier
        // wrappers; the other order would leave the current pointers naming freed objects for a
        // while.
        DLLAddOn::InitAddOnDLL(Scr.get(), App.get());
        HostApplication = std::move(App);
        HostScreen = std::move(Scr);
    });
}

void ClearAddOnDLL() noexcept
{
    Guarded([] {
        // Must come first, so that the host wrappers are no longer current when they are
        // destroyed. The forms go before the wrappers.
        DLLAddOn::ClearAddOnDLL();
        FreeHostOwners();
        HostApplication.reset();
        HostScreen.reset();
    });
}

void TvnAddOnDLL(const char* AKeyPath) noexcept
{
    Guarded([&] { TvnAddOn::TvnAddOnDLL(FromHost(AKeyPath)); });
}

QObject* TvnAddOnMainForm(QObject* AOwner) noexcept
{
    QObject* Result = nullptr;
    Guarded([&] {
        TComponent* Owner = nullptr;
        if (AOwner) {
            // One adopter serves each host object: a second call with the same owner finds it by
            // name and adds its form there.
            auto* Adopter = AOwner->findChild<QObject*>(QStringLiteral("CalvoroHostOwner"), Qt::FindDirectChildrenOnly);
            if (!Adopter) {
                Adopter = new THostOwner(AOwner);
                Adopter->setObjectName(QStringLiteral("CalvoroHostOwner"));
                HostOwners << Adopter;
            }
            // The cast must go through THostOwner, since QObject and TComponent are separate bases
            // of it.
            Owner = static_cast<THostOwner*>(Adopter);
        } else {
            if (!UnownedForms)
                UnownedForms = std::make_unique<THostOwner>(nullptr);
            Owner = UnownedForms.get();
        }
        Result = TvnAddOn::TvnAddOnMainForm(Owner)->MenuBar();
    });
    return Result;
}

void TvnAddOnAddTables(int AValue) noexcept
{
    Guarded([&] { TvnAddOn::TvnAddOnAddTables(AValue); });
}

const char* TvnAddOnGetName() noexcept
{
    // The empty body only triggers the initialisation; the name is returned even if that fails.
    Guarded([] {});
    return TvnAddOn::TvnAddOnGetName();
}

void TvnAddOnChangeDB(const char* ADirectory) noexcept
{
    Guarded([&] { TvnAddOn::TvnAddOnChangeDB(FromHost(ADirectory)); });
}

} // namespace THostBridge
