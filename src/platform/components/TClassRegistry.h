#pragma once
// The class registry of component streaming: reading a text creates each
// object by looking its class name up here (case-insensitively, as texts
// are written by hand too).
//
// Registering a name that is already registered has no effect, with one
// exception: a real class replaces a generic stand-in of the same name, so
// the layers that model a class (report, db) may register it before or after
// the generic lists are registered. Registration is explicit: layers expose
// an idempotent RegisterXxxClasses() that the add-on and the tool call.
// Used on the user-interface thread only.
#include <QString>
#include <QStringList>

#include <functional>

class TComponent;

using TComponentFactory = std::function<TComponent*(TComponent* Owner)>;

struct TRegisteredClass {
    QString ClassName;         // as registered
    TComponentFactory Create;  // a new object of the class, owned by Owner (may be null)
    bool Generic = false;      // a TGenericComponent stand-in
};

// Registers a real class. No effect when a real class of that name is
// registered; replaces a generic stand-in.
void RegisterClass(const QString& ClassName, TComponentFactory Create);
template <class T>
void RegisterClass(const QString& ClassName)
{
    RegisterClass(ClassName, [](TComponent* Owner) -> TComponent* { return new T(Owner); });
}
// Registers a generic stand-in that keeps what it reads. No effect when the
// name is registered already.
void RegisterGenericClass(const QString& ClassName);
void RegisterGenericClasses(const QStringList& ClassNames);
// The registered class of that name, or nullptr.
const TRegisteredClass* FindClass(const QString& ClassName);
// Takes a class out (tests only).
void UnregisterClass(const QString& ClassName);
