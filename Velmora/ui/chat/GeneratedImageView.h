#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

class QMenu;

// A drawn picture of an answer, fitted into 320 × 320 with rounded corners, and a button
// whose menu saves it through the file dialog or opens it with the desktop's default program.
class GeneratedImageView : public QWidget {
    Q_OBJECT
public:
    static constexpr int largest = 320;

    explicit GeneratedImageView(const QByteArray& png, QWidget* parent = nullptr);

    QMenu* shareMenu() const { return m_menu; }
    // Writes the picture to the path; false (and the reason) when that failed.
    bool saveTo(const QString& path, QString* error = nullptr) const;
    // Writes the temporary copy and opens it with the desktop's default program.
    void openWithDefaultProgram() const;

private:
    void saveWithDialog();

    QByteArray m_png;
    QMenu* m_menu;
};
