/*
 * Keeps the number only as text in the line edit: Value() parses and clamps it at each read, and
 * SetValue() writes clamped text back. Arrow steps and loss of focus both go through that pair, so
 * a typed number outside the limits is corrected there, while listeners learn of each text change
 * through Changed().
 */
#include "printing/TSpinEdit.h"

#include <QLineEdit>

#include <algorithm>

TSpinEdit::TSpinEdit(QWidget* AParent) : QAbstractSpinBox(AParent)
{
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    setAccelerated(true);
    lineEdit()->setText(QStringLiteral("0"));
    connect(lineEdit(), &QLineEdit::textChanged, this, [this] { emit Changed(); });
}

int TSpinEdit::CheckValue(int AValue) const
{
    if (FMinValue == FMaxValue)
        return AValue;
    // std::clamp needs the lower bound first, so limits given in reverse order are swapped here.
    return std::clamp(AValue, std::min(FMinValue, FMaxValue), std::max(FMinValue, FMaxValue));
}

int TSpinEdit::Value() const
{
    bool Ok = false;
    const int V = lineEdit()->text().trimmed().toInt(&Ok);
    return Ok ? CheckValue(V) : FMinValue;
}

void TSpinEdit::SetValue(int AValue)
{
    const QString Text = QString::number(CheckValue(AValue));
    if (lineEdit()->text() != Text)
        lineEdit()->setText(Text);
}

void TSpinEdit::stepBy(int ASteps)
{
    SetValue(Value() + ASteps * FIncrement);
    selectAll();
}

QAbstractSpinBox::StepEnabled TSpinEdit::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    if (FMinValue == FMaxValue)
        return StepUpEnabled | StepDownEnabled;
    StepEnabled E = StepNone;
    const int V = Value();
    if (V < FMaxValue)
        E |= StepUpEnabled;
    if (V > FMinValue)
        E |= StepDownEnabled;
    return E;
}

void TSpinEdit::focusOutEvent(QFocusEvent* AEvent)
{
    SetValue(Value());
    QAbstractSpinBox::focusOutEvent(AEvent);
}
