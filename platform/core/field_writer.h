#pragma once

#include <string_view>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace arena {

// Receives a component's fields by name, for the headless runner's snapshots and debug views.
class FieldWriter {
public:
    virtual ~FieldWriter() = default;
    virtual void Field(std::string_view name, double value) = 0;
    virtual void Field(std::string_view name, bool value) = 0;
    virtual void Field(std::string_view name, std::string_view value) = 0;
    virtual void Field(std::string_view name, Vector3 value) = 0;
    void Field(std::string_view name, int value) { Field(name, static_cast<double>(value)); }
    void Field(std::string_view name, float value) { Field(name, static_cast<double>(value)); }
    void Field(std::string_view name, const char* value) { Field(name, std::string_view(value)); }
};

}  // namespace arena
