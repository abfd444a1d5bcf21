/*
 * Holds the single definition of the string the header declares extern.
 */
#include "platform/registry/AddOnKeyPath.h"

QString AddOnKeyPath;
