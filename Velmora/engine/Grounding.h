#pragma once

#include <QObject>
#include <QString>

// What the user supplied or the system looked up for the current turn. Tools that take a
// place or a name from the model check it against this text, so invented names are caught.
class Grounding : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    static Grounding& shared();

    QString text() const { return m_text; }
    void setText(const QString& text);

    // Whether the name (reduced to what comes before a comma or parenthesis, so "Malmö,
    // Schweden" counts as "Malmö") occurs in the text, ignoring case and diacritics.
    static bool mentions(const QString& name, const QString& text);

signals:
    void textChanged();

private:
    QString m_text;
};
