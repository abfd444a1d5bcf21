#pragma once
// The .reg store's file operations, shared by TRegistry_reg.cpp and its tests.
#include "platform/registry/TRegFile.h"

#include <functional>

namespace RegistryStore {
// The file's registry; empty when the file does not exist.
TRegFile Load(const QString& AFileName);
// Under the file's lock: reads the file again, lets AChange change it
// (returning whether it did) and, if it did, writes it atomically.
void Modify(const QString& AFileName, const std::function<bool(TRegFile&)>& AChange);
// Called after the new text is written and before it replaces the old file;
// may throw to simulate a failed write. Tests only.
extern std::function<void()> BeforeCommit;
} // namespace RegistryStore
