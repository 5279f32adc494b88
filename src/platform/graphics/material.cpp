/*
 * Reads and writes a material's colours by shader property name. Both directions share one lookup,
 * which gives null for an unknown name; the callers then report it and carry on.
 */
#include "platform/graphics/material.h"

#include <string>

#include "platform/engine/log.h"

namespace kw {

namespace {
Color* slot(Material& m, std::string_view property) {
    if (property == "_Color") return &m.color;
    if (property == "_TintColor") return &m.tintColor;
    if (property == "_EmissionColor") return &m.emission;
    return nullptr;
}
void reportUnknown(std::string_view property) {
    Log::errorOnce("material-property:" + std::string(property),
                   "material has no colour property '" + std::string(property) + "'");
}
}  // namespace

bool Material::setColor(std::string_view property, const Color& value) {
    Color* c = slot(*this, property);
    if (!c) {
        reportUnknown(property);
        return false;
    }
    *c = value;
    return true;
}

Color Material::getColor(std::string_view property) const {
    // The cast only lets a const material use the shared lookup; the colour is copied out and
    // nothing is written.
    if (Color* c = slot(const_cast<Material&>(*this), property)) return *c;
    reportUnknown(property);
    return colors::white;
}

}  // namespace kw
