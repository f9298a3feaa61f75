#pragma once

#include "ui/GrowingTextField.h"

class AppSettings;

// The field of the instructions every new session starts with: shows the stored text,
// stores every keystroke, and follows changes made elsewhere.
class InstructionsField : public GrowingTextField {
    Q_OBJECT
public:
    InstructionsField(AppSettings& settings, int minLines, int maxLines, QWidget* parent = nullptr);
};
