#pragma once
// TDataSource: the link between a data set and the controls that show it.
// Controls (grids, edit boxes) register a listener and hear every change of
// the data set: opened or closed, records changed, the cursor moved, a field
// of the record in edit changed, the state changed. OnDataChange runs for
// every change but a state change (with the changed field, or nullptr for
// the whole record); OnStateChange for state changes.
//
// The data source does not own its data set; either may be freed first.
#include "platform/components/TComponent.h"
#include "platform/db/TDataSet.h"

#include <QMap>

#include <functional>

class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* AOwner = nullptr);
    ~TDataSource() override;
    QString ClassName() const override { return QStringLiteral("TDataSource"); }
    void DefineProperties(TPropertyDefs& Defs) override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ADataSet);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue) { FEnabled = AValue; }
    TDataSetState State() const { return FDataSet ? FDataSet->State() : dsInactive; }

    std::function<void(TDataSource*, TField*)> OnDataChange;
    std::function<void(TDataSource*)> OnStateChange;

    using TListener = std::function<void(TDataEvent, TField*)>;
    // Returns a handle for RemoveListener.
    int AddListener(TListener AListener);
    void RemoveListener(int AHandle);

    // Called by the data set.
    void Notify(TDataEvent AEvent, TField* AField);

private:
    TDataSet* FDataSet = nullptr; // not owned
    bool FEnabled = true;
    QMap<int, TListener> FListeners;
    int FNextHandle = 1;
};
