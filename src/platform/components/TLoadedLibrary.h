#pragma once
// A shared library loaded the first time one of its functions is asked for,
// for libraries only some runs need: linked, they would be mapped and their
// symbols resolved on every start. A library or function that cannot be
// found makes the call that asked for it raise what the library's failure
// function makes of the loader's reason. Thread-safe.
#include <QString>

class TLoadedLibrary {
public:
    // AFailed raises the library's own error for AReason; it must not return.
    using TFailure = void (*)(const char* ALibrary, const QString& AReason);
    constexpr TLoadedLibrary(const char* AName, TFailure AFailed) : FName(AName), FFailed(AFailed) {}

    // The function AName of the library, which is loaded at the first call.
    template <typename TFunction> TFunction* Function(const char* AName) const
    {
        return reinterpret_cast<TFunction*>(Symbol(AName));
    }

private:
    void* Symbol(const char* AName) const;
    [[noreturn]] void Failed() const;

    const char* FName;
    TFailure FFailed;
};
