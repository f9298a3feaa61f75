#pragma once

#include <QToolButton>
#include <functional>

// "Choose model file …": a file dialog for a GGUF file; the chosen file becomes the setting
// "modelPath" and the model is loaded from it at once.
class ModelFileButton : public QToolButton {
    Q_OBJECT
public:
    // Shows the dialog; an empty answer means cancelled.
    using Chooser = std::function<QString(QWidget* parent)>;

    explicit ModelFileButton(QWidget* parent = nullptr);

    void setChooser(Chooser chooser) { m_choose = std::move(chooser); }
    static QString title();
    // Where the dialog opens: the current model's folder, else the models folder, made if missing.
    static QString startFolder();

private:
    void choose();

    Chooser m_choose;
};
