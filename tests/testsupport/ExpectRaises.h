#pragma once

// ExpectRaises<E>(call, "EClass", message): the call must raise E (or a subclass of it) whose class name is
// "EClass" and whose message matches: a text for the whole message, or a matcher such as HasSubstr(...) or
// _ (any message). A failure names the line of the test that asked.

#include "foundation/nuvException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

using namespace nuv;

namespace nuvtest
{

/// Runs ACall and checks the exception it raises. Returns a copy of the exception for further checks (its
/// raising object, say), or nothing when the call raised none.
template <class E = Exception, class TCall>
std::optional<E> ExpectRaises(TCall&& ACall, std::string_view AClassName,
                              const ::testing::Matcher<const std::string&>& AMessage,
                              std::source_location AWhere = std::source_location::current())
{
    const ::testing::ScopedTrace Trace(AWhere.file_name(), static_cast<int>(AWhere.line()), "ExpectRaises");
    try
    {
        std::forward<TCall>(ACall)();
    }
    catch (const E& Error)
    {
        EXPECT_EQ(std::string_view(ExceptionClassName(Error)), AClassName);
        EXPECT_THAT(std::string(Error.what()), AMessage);
        return Error;
    }
    ADD_FAILURE_AT(AWhere.file_name(), static_cast<int>(AWhere.line()))
        << "no exception, expected " << AClassName << " with a message that "
        << ::testing::DescribeMatcher<const std::string&>(AMessage);
    return std::nullopt;
}

} // namespace nuvtest
