#pragma once
// Expects a statement to raise one of our error classes with a given
// message:
//   EXPECT_ERROR(TQRPageFile::Load(Path), EReadError, "The file is damaged");
//   EXPECT_ERROR(W.Commit(), EInOutError, testing::StartsWith("Cannot write"));
// The message is a QString, a C or std::string (compared whole), or a
// GoogleTest string matcher. The test fails when the statement raises
// nothing or the message differs; an error of another class passes on and
// fails the test as any unexpected exception does.
#include "platform/components/Exception.h"

#include <QString>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace CalvoroTest {

using TMessageMatcher = testing::Matcher<const std::string&>;

inline TMessageMatcher MessageMatcher(const QString& Message) { return testing::Eq(Message.toStdString()); }
inline TMessageMatcher MessageMatcher(const char* Message) { return testing::Eq(std::string(Message)); }
inline TMessageMatcher MessageMatcher(const std::string& Message) { return testing::Eq(Message); }
template <class TMatcher>
TMessageMatcher MessageMatcher(const TMatcher& Matcher)
{
    return testing::MatcherCast<const std::string&>(Matcher);
}

template <class TError, class TStatement>
testing::AssertionResult Raises(TStatement&& Statement, const char* ErrorName, const TMessageMatcher& Message)
{
    try {
        Statement();
    } catch (const TError& E) {
        const std::string Got = E.Message().toStdString();
        if (Message.Matches(Got))
            return testing::AssertionSuccess();
        std::ostringstream Wanted;
        Message.DescribeTo(&Wanted);
        return testing::AssertionFailure() << ErrorName << " raised with the message \"" << Got
                                           << "\", expected one that " << Wanted.str();
    }
    return testing::AssertionFailure() << "no " << ErrorName << " raised";
}

} // namespace CalvoroTest

#define EXPECT_ERROR(Statement, ErrorClass, Message)                                                                  \
    EXPECT_TRUE(::CalvoroTest::Raises<ErrorClass>([&] { Statement; }, #ErrorClass,                                    \
                                                  ::CalvoroTest::MessageMatcher(Message)))
