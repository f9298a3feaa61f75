#pragma once

#include <QObject>
#include <QString>

// The model file the user picked: stored in the setting "modelPath" and loaded at once,
// without a restart. Sessions opened before keep the model they began with.
class ModelChoice : public QObject {
    Q_OBJECT
public:
    static const QString settingKey;

    static ModelChoice& shared();

    // Stores the path and loads the model from it; false, with the model left as it was,
    // when the setting could not be written.
    bool choose(const QString& path);

signals:
    // The model was replaced; its availability is worth asking again.
    void modelChanged();
};
