/*
 * Collects the children handed over during reading, skipping null and repeated ones, and finds a
 * property among the stream extras by name, ignoring case.
 */
#include "platform/components/TGenericComponent.h"

TGenericComponent::TGenericComponent(const QString& AClassName, TComponent* AOwner)
    : TComponent(AOwner), FClassName(AClassName)
{
}

void TGenericComponent::ReadChild(TComponent* Child)
{
    if (Child && !FChildren.contains(Child))
        FChildren.append(Child);
}

const TStreamProperty* TGenericComponent::FindProperty(const QString& Name) const
{
    for (const TStreamExtra& E : StreamExtras())
        if (E.Property.Name.compare(Name, Qt::CaseInsensitive) == 0)
            return &E.Property;
    return nullptr;
}
