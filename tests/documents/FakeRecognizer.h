#pragma once

#include "platform/vision/TextRecognizer.h"

#include <QList>
#include <QSize>
#include <memory>

// Stands in for text recognition: "reads" its text on any image with a dark pixel and
// nothing on a blank one, and notes the size of every image it is shown.
class FakeRecognizer final : public TextRecognizer {
public:
    // Serves the process while the returned handle lives.
    static std::shared_ptr<FakeRecognizer> install(QString text);

    explicit FakeRecognizer(QString text);
    QCoro::Task<QString> recognize(QImage image) override;

    QList<QSize> sizes() const { return m_sizes; }

private:
    QString m_text;
    QList<QSize> m_sizes;
};
