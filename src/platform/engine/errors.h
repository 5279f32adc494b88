#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

namespace kw {

/// Bad scene set-up or bad data met at run time: a required reference that is absent, an index a table
/// does not know. The frame loop catches it around every component step, logs it once and switches the
/// offending component off; the game keeps running.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void configError(std::string message);

/// A broken invariant of the code itself. It goes to the programmer-error handler, which by default logs
/// the message and aborts; tests install a handler that throws `ProgrammerError` so they can catch it.
class ProgrammerError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

using ProgrammerErrorHandler = void (*)(const std::string& message);
[[noreturn]] void programmerError(std::string message);
ProgrammerErrorHandler setProgrammerErrorHandler(ProgrammerErrorHandler handler);
void throwProgrammerError(const std::string& message);  ///< a handler for tests

/// The readable name of a type ("WeaponBehavior" for kw::WeaponBehavior).
std::string readableTypeName(const std::type_info& type);
template <class T>
std::string typeName() {
    return readableTypeName(typeid(T));
}

}  // namespace kw

#define KW_ASSERT(cond, message)                                                                  \
    do {                                                                                          \
        if (!(cond))                                                                              \
            ::kw::programmerError(std::string(__FILE__) + ":" + std::to_string(__LINE__) + ": " + \
                                  (message));                                                     \
    } while (0)
