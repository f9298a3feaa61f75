/*
 * Translates between enum values and names in both directions by searching a table the caller
 * passes.
 */
#pragma once

#include <QLatin1String>
#include <QString>
#include <array>
#include <optional>
#include <utility>

// Raw names of enum values, kept in one table per enum.
namespace EnumNames {

template <typename Enum>
using Entry = std::pair<Enum, const char*>;

// A value missing from the table gives a null string.
template <typename Enum, std::size_t N>
QString nameOf(const std::array<Entry<Enum>, N>& table, Enum value) {
    for (const auto& [candidate, name] : table) {
        if (candidate == value) {
            return QString::fromLatin1(name);
        }
    }
    return {};
}

// The comparison is exact, case included; an unknown name gives nullopt, not some default value.
template <typename Enum, std::size_t N>
std::optional<Enum> valueNamed(const std::array<Entry<Enum>, N>& table, const QString& name) {
    for (const auto& [value, candidate] : table) {
        if (name == QLatin1String(candidate)) {
            return value;
        }
    }
    return std::nullopt;
}

}
