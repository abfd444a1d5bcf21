#pragma once
// TSpinEdit: an integer edit box with up and down arrows.
//
// Limits: MinValue and MaxValue bound the value only once they differ; while
// they are equal (both 0 at first) any number is kept as given. A value set
// through SetValue is clamped to the limits, and so is a typed value when the
// focus leaves the edit. Value() reads the text: a text that is not a number
// reads as MinValue, a number outside the limits as the nearer limit.
// Changed() is emitted whenever the text changes, typed or set (setting the
// text it already shows emits nothing).
#include <QAbstractSpinBox>

class TSpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit TSpinEdit(QWidget* AParent = nullptr);

    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    // Changing a limit leaves the text as it is; the next Value() reads it
    // within the new limits.
    void SetMinValue(int AValue) { FMinValue = AValue; }
    void SetMaxValue(int AValue) { FMaxValue = AValue; }
    int Increment() const { return FIncrement; }
    void SetIncrement(int AValue) { FIncrement = AValue; }

    int Value() const;
    void SetValue(int AValue);

    void stepBy(int ASteps) override;

signals:
    void Changed();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent* AEvent) override;

private:
    int CheckValue(int AValue) const;

    int FMinValue = 0, FMaxValue = 0;
    int FIncrement = 1;
};
