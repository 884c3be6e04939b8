#pragma once

#include <QLabel>

namespace velk {

// A section's title, as given (no upper-casing), small and semibold, marked as a header for
// assistive tools. No counts: the number of waiting terminals is on the triage pill.
class SectionHeader : public QLabel {
    Q_OBJECT

public:
    explicit SectionHeader(const QString& title, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyColour();
};

} // namespace velk
