// The agent server's arguments held against the input schema each tool publishes, before the tool
// reads any of them: what the schema declares is what is enforced (unknown properties, types,
// sizes), so that no argument costs more than its bounds allow. A pure function of the schema and
// the value; it knows the keywords the tools' schemas use.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

// What in value breaks schema ("suffix: longer than 64 characters"), or none. Keywords read: type
// (one or a list), properties, required, additionalProperties (false), items, maxItems, maxLength
// (in characters of UTF-8), minimum, maximum, enum.
std::optional<std::string> SchemaViolation(const nlohmann::json& schema, const nlohmann::json& value,
                                           const std::string& where = "the arguments");
