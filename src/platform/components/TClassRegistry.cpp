/*
 * Maps class names to component factories in one shared hash, filled by the register functions and
 * read through FindClass.
 */
#include "platform/components/TClassRegistry.h"

#include "platform/components/TGenericComponent.h"

#include <QHash>

namespace {

// Keyed by the lower-case name: texts name classes in any case.
QHash<QString, TRegisteredClass>& Registry()
{
    static QHash<QString, TRegisteredClass> R;
    return R;
}

} // namespace

void RegisterClass(const QString& ClassName, TComponentFactory Create)
{
    auto& R = Registry();
    const QString Key = ClassName.toLower();
    auto It = R.find(Key);
    // A generic entry falls through, and insert overwrites it under the same key.
    if (It != R.end() && !It->Generic)
        return;
    R.insert(Key, TRegisteredClass{ClassName, std::move(Create), false});
}

void RegisterGenericClass(const QString& ClassName)
{
    auto& R = Registry();
    const QString Key = ClassName.toLower();
    if (R.contains(Key))
        return;
    R.insert(Key, TRegisteredClass{
                      ClassName, [ClassName](TComponent* Owner) -> TComponent* {
                          return new TGenericComponent(ClassName, Owner);
                      },
                      true});
}

void RegisterGenericClasses(const QStringList& ClassNames)
{
    for (const QString& N : ClassNames)
        RegisterGenericClass(N);
}

// The pointer leads into the hash itself: a later registration or removal may invalidate it, so
// don't keep it across either.
const TRegisteredClass* FindClass(const QString& ClassName)
{
    auto& R = Registry();
    auto It = R.constFind(ClassName.toLower());
    return It == R.constEnd() ? nullptr : &*It;
}

void UnregisterClass(const QString& ClassName) { Registry().remove(ClassName.toLower()); }
