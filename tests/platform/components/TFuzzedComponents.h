#pragma once
// The component classes the component fuzz target reads texts into (every
// kind of declared property, nested objects, references and a generic
// stand-in) and the check it makes on each text. The kept inputs under
// tests/data/fuzz/components go through the same check in every build.
#include <QByteArray>

namespace TFuzzedComponents {

// Registers the classes (TFuzzPrintable, TGeneric); once is enough.
void Register();

// Reads Text into the classes. Empty when the text is refused with
// EReadError, or when what is read writes a text that reads back and writes
// the same again; otherwise what went wrong, with the texts.
QByteArray Check(const QByteArray& Text);

} // namespace TFuzzedComponents
