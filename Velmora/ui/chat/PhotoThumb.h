#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// One tile of a photo grid: a rounded placeholder until the photo's thumbnail, read from
// the photo library on a worker thread once the tile is first shown, fills it.
class PhotoThumb : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 78;

    explicit PhotoThumb(const QString& id, QWidget* parent = nullptr);

    QString photoID() const { return m_id; }
    bool hasImage() const { return !m_image.isNull(); }
    QSize sizeHint() const override { return {side, side}; }

signals:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_id;
    QImage m_image;
    bool m_loading = false;
};
