#pragma once
// The component text form: reads it into a generic object tree and writes a
// tree as text. Two-space indentation; line ends CR LF when written, CR LF or
// LF (or CR) when read. Floats go through "." whatever the locale. Bytes are in
// the current code page (TCodePage); a character it cannot hold is written as
// a # code, and # codes are read as Unicode code points.
//
// Malformed text raises EReadError "Line N: <what was expected>".
#include "platform/components/TStreamObject.h"

#include <QByteArray>

namespace TTextForm {

TStreamObject Read(const QByteArray& Text);
// Appends the text of Object, at nesting Level, to Out.
void Write(const TStreamObject& Object, QByteArray& Out, int Level = 0);
QByteArray Write(const TStreamObject& Object);

// Value helpers, exposed for tests and tools.
QByteArray FloatToText(double Value, TValueKind Kind); // "1.5", "12c", "127"
QByteArray ValueToText(const TStreamValue& Value, int Level = 0); // as after "Name = " at Level

} // namespace TTextForm
