#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// A search for places nearby as the model fills it in.
struct SuchFilter {
    static constexpr int kMinKm = 1;
    static constexpr int kMaxKm = 100;

    QString kategorie;
    int maxEntfernungKm = kMinKm;  // the model keeps it within 1…100; direct construction does not
    bool nurGeoeffnet = false;

    // The schema the model answers with, its fields in this order.
    static QJsonObject schema();
    // A category word, a number, a flag and their keys.
    static constexpr int maxRecordTokens = 96;
    // Every field present and of its type; else none.
    static std::optional<SuchFilter> fromJson(const QJsonObject& record);
    QJsonObject toJson() const;

    bool operator==(const SuchFilter&) const = default;
};
