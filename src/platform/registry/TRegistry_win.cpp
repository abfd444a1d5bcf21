// The Windows store of TRegistry: the system registry through RegOpenKeyExW,
// RegCreateKeyExW, RegQueryValueExW, RegSetValueExW, RegEnumKeyExW and
// RegDeleteTreeW. Built on Windows only; elsewhere TRegistry_reg.cpp serves.
#ifdef _WIN32
#error "The Windows registry store is not written yet: build TRegistry_reg.cpp with a .reg store file instead."
#endif
