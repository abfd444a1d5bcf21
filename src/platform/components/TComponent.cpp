/*
 * Keeps both sides of ownership in step: an owner's list holds a component exactly when that
 * component's FOwner points back, and destruction, insertion and removal each change the two
 * together.
 */
#include "platform/components/TComponent.h"

void TPersistent::DefineProperties(TPropertyDefs&) {}

TComponent::TComponent(TComponent* AOwner)
{
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // A component freed by its owner has already been taken out of the list.
    while (!FComponents.isEmpty()) {
        TComponent* Last = FComponents.takeLast();
        // With FOwner cleared, the destructor of Last does not call back into this list.
        Last->FOwner = nullptr;
        delete Last;
    }
    if (FOwner)
        FOwner->RemoveComponent(this);
}

void TComponent::SetName(const QString& AName) { FName = AName; }

TComponent* TComponent::FindComponent(const QString& AName) const
{
    if (AName.isEmpty())
        return nullptr;
    for (TComponent* C : FComponents)
        if (C->FName.compare(AName, Qt::CaseInsensitive) == 0)
            return C;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->FOwner == this)
        return;
    // Leaving the old owner first keeps a component from being in two lists and freed twice.
    if (AComponent->FOwner)
        AComponent->FOwner->RemoveComponent(AComponent);
    FComponents.append(AComponent);
    AComponent->FOwner = this;
}

void TComponent::RemoveComponent(TComponent* AComponent)
{
    if (!AComponent || AComponent->FOwner != this)
        return;
    FComponents.removeOne(AComponent);
    AComponent->FOwner = nullptr;
}
