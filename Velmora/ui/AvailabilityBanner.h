#pragma once

#include "platform/lm/ModelAvailability.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class ModelFileButton;
class QLabel;

// One line that says whether the local language model can answer: a green seal when it is
// ready, else an orange warning with the reason and the button to choose a model file.
class AvailabilityBanner : public QWidget {
    Q_OBJECT
public:
    explicit AvailabilityBanner(QWidget* parent = nullptr);

    QString text() const;
    QString symbol() const { return m_symbol; }
    ModelFileButton* modelFileButton() const { return m_chooseModel; }
    // Shows the availability as the model reports it now.
    void refresh();

    static QString textFor(const ModelAvailability& availability);
    static QString symbolFor(const ModelAvailability& availability);

private:
    static QString lookedAt(const ModelAvailability& availability);
    // A model still loading reads "not ready" until it has loaded or failed to.
    QCoro::Task<> refreshWhenLoaded();

    QLabel* m_symbolLabel;
    QLabel* m_text;
    ModelFileButton* m_chooseModel;
    QString m_symbol;
};
