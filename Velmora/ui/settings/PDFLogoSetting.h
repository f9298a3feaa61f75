#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QToolButton;

// The settings row of the logo on generated PDFs: a preview, "From Photos" and "From file"
// to choose one, a button to remove it, and a red line when a chosen image could not be read.
class PDFLogoSetting : public QWidget {
    Q_OBJECT
public:
    // Shows an image file dialog starting in the folder; an empty answer means cancelled.
    using ImageChooser = std::function<QString(QWidget* parent, const QString& folder)>;

    explicit PDFLogoSetting(QWidget* parent = nullptr);

    void setChooser(ImageChooser chooser) { m_choose = std::move(chooser); }
    bool hasPreview() const { return m_preview.has_value(); }
    bool showsFailure() const;
    QToolButton* photosButton() const { return m_fromPhotos; }
    QToolButton* fileButton() const { return m_fromFile; }
    QToolButton* removeButton() const { return m_remove; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chooseFrom(const QString& folder);
    void use(const QByteArray& imageFile);
    void remove();
    void sync();
    void paintPreview(QWidget* box);

    ImageChooser m_choose;
    std::optional<QImage> m_preview;
    bool m_failed = false;
    QWidget* m_box;
    QToolButton* m_fromPhotos;
    QToolButton* m_fromFile;
    QToolButton* m_remove;
    QLabel* m_failure;
};
