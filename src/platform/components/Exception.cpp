#include "platform/components/Exception.h"

#include <utility>

Exception::Exception(QString AMessage) : FMessage(std::move(AMessage)), FUtf8(FMessage.toUtf8()) {}
