#include "platform/engine/errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "platform/engine/log.h"

namespace kw {
namespace {

void defaultHandler(const std::string& message) {
    Log::error("programmer error: " + message);
    std::abort();
}

ProgrammerErrorHandler g_handler = &defaultHandler;

}  // namespace

void configError(std::string message) {
    throw ConfigError(std::move(message));
}

void programmerError(std::string message) {
    g_handler(message);
    // A handler that returns would let a broken invariant run on.
    std::abort();
}

ProgrammerErrorHandler setProgrammerErrorHandler(ProgrammerErrorHandler handler) {
    ProgrammerErrorHandler old = g_handler;
    g_handler = handler ? handler : &defaultHandler;
    return old;
}

void throwProgrammerError(const std::string& message) {
    throw ProgrammerError(message);
}

std::string readableTypeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Keep the class's own name: drop namespaces and enclosing scopes, but not template arguments.
    int depth = 0;
    size_t cut = 0;
    for (size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && name[i + 1] == ':') cut = i + 2;
    }
    return name.substr(cut);
}

}  // namespace kw
