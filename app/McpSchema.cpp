/*
 * Checks a JSON value against the part of JSON Schema that the tools' schemas use, and reports the
 * first breach as a sentence that names where it is. HasType maps a schema type name to nlohmann's
 * type test, and Characters counts UTF-8 code points for maxLength. SchemaViolation applies type
 * and enum, then the keywords for strings, numbers, arrays and objects. It recurses into array
 * items under an indexed path such as "the arguments[2]", and into properties under the property's
 * own name. No state is kept between calls.
 */
#include "McpSchema.h"

#include <algorithm>

namespace {
using TJson = nlohmann::json;

// An unknown type name matches nothing. "integer" accepts only JSON integers, while "number"
// accepts integers and floats: 3 passes both, and 3.5 passes only "number".
bool HasType(const TJson& value, const std::string& type)
{
    if (type == "string")
        return value.is_string();
    if (type == "array")
        return value.is_array();
    if (type == "object")
        return value.is_object();
    if (type == "boolean")
        return value.is_boolean();
    if (type == "integer")
        return value.is_number_integer();
    if (type == "number")
        return value.is_number();
    if (type == "null")
        return value.is_null();
    return false;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx). "é" is the two bytes 0xC3
// 0xA9, and since 0xA9 & 0xC0 is 0x80 it counts as one character.
std::size_t Characters(const std::string& text)
{
    return std::size_t(std::count_if(text.begin(), text.end(),
                                     [](char c) { return (static_cast<unsigned char>(c) & 0xc0) != 0x80; }));
}
} // namespace

std::optional<std::string> SchemaViolation(const TJson& schema, const TJson& value, const std::string& where)
{
    // A schema that is not an object constrains nothing.
    if (!schema.is_object())
        return std::nullopt;
    if (const auto type = schema.find("type"); type != schema.end()) {
        // A single type is wrapped into a one-element list, so one type and a list of types share
        // the none_of test below.
        const std::vector<std::string> types =
            type->is_array() ? type->get<std::vector<std::string>>() : std::vector<std::string>{*type};
        if (std::none_of(types.begin(), types.end(),
                         [&](const std::string& one) { return HasType(value, one); }))
            return where + " is not " + (types.size() == 1 ? "a " + types[0] : "of the types allowed");
    }
    // enum compares by JSON equality, so 1 and "1" are different values.
    if (const auto allowed = schema.find("enum");
        allowed != schema.end() && std::find(allowed->begin(), allowed->end(), value) == allowed->end())
        return where + " is none of " + allowed->dump();
    // The limit is in characters, not bytes: 64 two-byte characters (128 bytes) still pass a
    // maxLength of 64.
    if (value.is_string())
        if (const auto most = schema.find("maxLength");
            most != schema.end() &&
            Characters(value.get_ref<const std::string&>()) > most->get<std::size_t>())
            return where + " is longer than " + std::to_string(most->get<std::size_t>()) + " characters";
    if (value.is_number()) {
        // Both bounds are inclusive: a value equal to minimum or maximum passes.
        if (const auto least = schema.find("minimum"); least != schema.end() && value < *least)
            return where + " is less than " + least->dump();
        if (const auto most = schema.find("maximum"); most != schema.end() && value > *most)
            return where + " is more than " + most->dump();
    }
    if (value.is_array()) {
        // maxItems is checked first, so an over-long array is refused before any element is
        // visited.
        if (const auto most = schema.find("maxItems");
            most != schema.end() && value.size() > most->get<std::size_t>())
            return where + " holds more than " + std::to_string(most->get<std::size_t>()) + " items";
        // Elements are checked in order, and the first failing one is reported with its index.
        if (const auto items = schema.find("items"); items != schema.end())
            for (std::size_t i = 0; i < value.size(); ++i)
                if (auto why = SchemaViolation(*items, value[i], where + "[" + std::to_string(i) + "]"))
                    return why;
    }
    if (value.is_object()) {
        const TJson properties = schema.value("properties", TJson::object());
        // Required members are checked before any member's own schema.
        for (const std::string& name : schema.value("required", std::vector<std::string>()))
            if (!value.contains(name))
                return where + " lack " + name;
        for (const auto& [name, member] : value.items()) {
            const auto property = properties.find(name);
            if (property == properties.end()) {
                // additionalProperties defaults to true, so only a literal false refuses a member
                // the schema does not declare.
                if (schema.value("additionalProperties", true) == false)
                    return where + " hold " + name + ", which the tool does not take";
                continue;
            }
            // Members are visited in the value's key order, and the first breach inside one ends
            // the check.
            if (auto why = SchemaViolation(*property, member, name))
                return why;
        }
    }
    return std::nullopt;
}
