#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

/// Names of delayed calls and routines are interned once, so scheduling by name costs no allocation.
uint32_t internName(std::string_view name);
std::string_view nameOf(uint32_t id);

}  // namespace kw
