#pragma once

#include <QObject>
#include <QString>
#include <functional>

// What the user supplied or the system looked up for the current turn. Tools that take a
// place or a name from the model check it against this text, so invented names are caught.
class Grounding : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    static Grounding& shared();

    QString text() const;
    void setText(const QString& text);
    // The text made when it is first read: it may take the whole memory, which a turn that
    // checks no name never needs. Announced as a change.
    void setSource(std::function<QString()> source);

    // Whether the name (reduced to what comes before a comma or parenthesis, so "Malmö,
    // Schweden" counts as "Malmö") occurs in the text, ignoring case and diacritics.
    static bool mentions(const QString& name, const QString& text);

signals:
    void textChanged();

private:
    mutable QString m_text;
    mutable std::function<QString()> m_source;
};
