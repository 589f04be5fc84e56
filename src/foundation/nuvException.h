#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <typeinfo>

namespace nuv
{

/// Base of every exception the system raises. It carries a message and reports its class name, because
/// messages quote class names.
class Exception : public std::runtime_error
{
  public:
    explicit Exception(const std::string& AMessage) : std::runtime_error(AMessage) {}

    /// The message text.
    std::string Message() const { return what(); }
    /// The class name as it appears in messages; every subclass overrides it.
    virtual const char* ClassName() const noexcept { return "Exception"; }
};

// The few platform errors the library relies on: conversion, range, integer overflow, list index,
// variant type cast, database and operating-system errors.
class EConvertError : public Exception
{
  public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EConvertError"; }
};

class ERangeError : public Exception
{
  public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "ERangeError"; }
};

class EIntOverflow : public Exception
{
  public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EIntOverflow"; }
};

class EListError : public Exception
{
  public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EListError"; }
};

class EVariantTypeCastError : public Exception
{
  public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EVariantTypeCastError"; }
};

class EDatabaseError : public Exception
{
  public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EDatabaseError"; }
};

class EOSError : public Exception
{
  public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EOSError"; }
};

/// The library's base exception: remembers which object raised it and, optionally, the exception that
/// caused it. The raising object is only borrowed; the inner exception is kept alive by its
/// exception_ptr so that it can still be inspected after the handler that caught it has ended.
class EnuvException : public Exception
{
  public:
    EnuvException(const void* ARaisingObject, const std::string& AMessage)
        : Exception(AMessage), FRaisingObject(ARaisingObject)
    {
    }
    EnuvException(const void* ARaisingObject, const std::string& AMessage, std::exception_ptr AInnerException)
        : EnuvException(ARaisingObject, AMessage)
    {
        FInnerException = std::move(AInnerException);
    }
    explicit EnuvException(const std::string& AMessage) : EnuvException(nullptr, AMessage) {}

    const char* ClassName() const noexcept override { return "EnuvException"; }

    /// The object that raised the exception, or nullptr; not owned.
    const void* RaisingObject() const noexcept { return FRaisingObject; }
    /// The exception that caused this one, or an empty pointer.
    const std::exception_ptr& InnerException() const noexcept { return FInnerException; }

  private:
    const void* FRaisingObject = nullptr;
    std::exception_ptr FInnerException;
};

/// The class name of any exception: ours report their own, standard ones their C++ kind.
const char* ExceptionClassName(const std::exception& AException) noexcept;
/// The C++ class name of a type without namespace qualifiers or template arguments, as messages quote it.
std::string nuvClassNameOf(const std::type_info& AType);

/// Raises EListError "Listenindex überschreitet das Maximum (AIndex)".
[[noreturn]] void RaiseListIndexError(int AIndex);
/// Raises EListError "Listenindex überschreitet das Maximum (n)" unless 0 <= AIndex < ACount. Inline:
/// lists check every index read, and the check is a comparison.
inline void CheckListIndex(int AIndex, int ACount)
{
    if (AIndex < 0 || AIndex >= ACount)
        RaiseListIndexError(AIndex);
}

} // namespace nuv
