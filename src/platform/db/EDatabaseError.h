#pragma once
// Every failure of the database engine: a missing table or directory, a bad
// statement, a key violation, a bad conversion, a corrupt table file.
#include "platform/components/Exception.h"

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};
