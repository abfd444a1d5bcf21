// The designer's handlers, case by case, on a copy of the demo catalogue.
#include "TDesignerFixture.h"
