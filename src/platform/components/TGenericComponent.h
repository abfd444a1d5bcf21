#pragma once
// A component of a class we do not model: it keeps every property it was read
// with (all of them are StreamExtras) and the children read inside it, and
// writes them back unchanged. Its children are owned by the top object of the
// tree read, like every other object read.
#include "platform/components/TComponent.h"

class TGenericComponent : public TComponent {
public:
    TGenericComponent(const QString& AClassName, TComponent* AOwner = nullptr);
    QString ClassName() const override { return FClassName; }
    QList<TComponent*> GetChildren() const override { return FChildren; }
    void ReadChild(TComponent* Child) override;
    // Property of that name as read, or nullptr.
    const TStreamProperty* FindProperty(const QString& Name) const;

private:
    QString FClassName;
    QList<TComponent*> FChildren;
};
