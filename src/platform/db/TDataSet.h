#pragma once
// TDataSet: the base of queries and tables. (Grown by the data set layer:
// fields, navigation, events.)
#include "platform/components/TComponent.h"

class TDataSet : public TComponent {
public:
    using TComponent::TComponent;
    QString ClassName() const override { return QStringLiteral("TDataSet"); }
    virtual bool Active() const = 0;
    virtual void Close() = 0;
};
