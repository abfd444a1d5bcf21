#pragma once
// Components to the generic object tree and back, through their declared
// properties (TPropertyDefs), their kept unknown properties and the children
// they hand to streaming. The text form (TTextForm) sits on the tree.
//
// Reading creates every object through the class registry; a class that is
// not registered raises EReadError "Line N: class 'TName' is not registered".
// A value of the wrong kind raises EReadError "Line N: invalid value for
// property 'Name': <what was expected>". The component returned belongs to
// Owner (nullptr: to the caller), and owns every object read inside it.
#include "platform/components/TStreamObject.h"

#include <QByteArray>

#include <memory>

class TComponent;

namespace TComponentStream {

TStreamObject ToObject(const TComponent& Component);
TComponent* FromObject(const TStreamObject& Object, TComponent* Owner = nullptr);

QByteArray ComponentToText(const TComponent& Component);
// The component read from Text; on failure nothing is left behind.
TComponent* TextToComponent(const QByteArray& Text, TComponent* Owner = nullptr);

} // namespace TComponentStream
