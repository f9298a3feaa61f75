#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <optional>

// The four colour themes. The choice is stored under "appTheme" in the user's settings and
// read afresh at every use; an absent or unknown value means the brand theme. Used like an
// enum: AppTheme::amber, `theme == AppTheme::plum`.
class AppTheme {
public:
    enum Value : unsigned char { brand, amber, aurora, plum };

    constexpr AppTheme(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    static constexpr std::array<Value, 4> allCases{brand, amber, aurora, plum};
    static inline const QString key = QStringLiteral("appTheme");

    // "brand", "amber", "aurora", "plum"; fromRaw accepts exactly these (case-sensitive).
    QString rawValue() const;
    static std::optional<AppTheme> fromRaw(const QString& raw);

    QString name() const;  // in the UI language
    QColor accent() const;
    std::array<QColor, 3> glows() const;

    // The stored string, "" when none is stored.
    static QString storedRaw();
    // The stored theme; brand when none or an unknown one is stored.
    static AppTheme current();
    // Stores the choice and tells every themed view.
    static void store(AppTheme theme);

private:
    Value m_value;
};
