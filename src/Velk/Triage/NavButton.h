#pragma once

#include <Velk/AnswerSurface/GlassButton.h>

namespace velk {

// A round glass button holding one symbol, beside "Open" under the triage card.
class NavButton : public GlassButton {
    Q_OBJECT

public:
    NavButton(const QString& symbol, QWidget* parent = nullptr);
};

} // namespace velk
