#pragma once

#include <QString>
#include <QUuid>

// One utterance of the translator's conversation with its translation.
struct TranslatorTurn {
    TranslatorTurn(bool fromFirst, QString original, QString translation)
        : id(QUuid::createUuid()), fromFirst(fromFirst), original(std::move(original)), translation(std::move(translation)) {}

    QUuid id;
    bool fromFirst;       // said or typed by the first speaker
    QString original;
    QString translation;  // "…" until it is there

    bool operator==(const TranslatorTurn&) const = default;
};
