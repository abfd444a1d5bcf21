/*
 * Checks how TLoadedLibrary hands out functions of a shared library and how it reports failure.
 * Both tests give it Refused as the error handler, so a missing library and a missing function
 * each surface as EInOutError, with the loader's reason inside the message.
 */
#include "platform/components/Exception.h"
#include "platform/components/TLoadedLibrary.h"

#include <gtest/gtest.h>

namespace {

[[noreturn]] void Refused(const char* ALibrary, const QString& AReason)
{
    throw EInOutError(QStringLiteral("Cannot load %1: %2").arg(QLatin1String(ALibrary), AReason));
}

} // namespace

TEST(LoadedLibrary, GivesTheFunctionsOfALibraryLoadedOnFirstUse)
{
    const TLoadedLibrary Math("libm.so.6", Refused);
    auto* Cos = Math.Function<double(double)>("cos");
    ASSERT_NE(Cos, nullptr);
    EXPECT_DOUBLE_EQ(Cos(0.0), 1.0);
    EXPECT_EQ(Math.Function<double(double)>("cos"), Cos);
}

TEST(LoadedLibrary, AMissingLibraryOrFunctionRaisesTheLibrarysOwnError)
{
    // Built outside the try block: constructing it must not throw, as the library is first looked
    // for when Function is called.
    const TLoadedLibrary Missing("libcalvoro-missing.so.9", Refused);
    try {
        Missing.Function<void()>("anything");
        FAIL() << "no error";
    } catch (const EInOutError& E) {
        // The name appears twice because Refused puts it in front of a reason that itself begins
        // with it.
        EXPECT_TRUE(E.Message().startsWith(QStringLiteral("Cannot load libcalvoro-missing.so.9: libcalvoro-missing.so.9: ")))
            << E.Message().toStdString();
    }
    const TLoadedLibrary Math("libm.so.6", Refused);
    try {
        Math.Function<void()>("no_such_function_here");
        FAIL() << "no error";
    } catch (const EInOutError& E) {
        EXPECT_TRUE(E.Message().contains(QStringLiteral("no_such_function_here"))) << E.Message().toStdString();
    }
}
