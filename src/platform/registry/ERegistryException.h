#pragma once
// Every failure of the registry object: a store file that cannot be read,
// parsed, locked or written, a value of another type than asked for, a
// write to a key opened read-only.
#include "platform/components/Exception.h"

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};
