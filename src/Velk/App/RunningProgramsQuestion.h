#pragma once

#include <Velk/Windows/WindowStore.h>

#include <QString>
#include <QStringList>

namespace velk {

// The words of the question asked before a close ends running programs: what is being closed,
// which programs run, and the two answers. Plain text; the dialog only shows it.
struct RunningProgramsQuestion {
    QString title;
    QString text;
    QString closeButton;
    QString cancelButton;

    friend bool operator==(const RunningProgramsQuestion&, const RunningProgramsQuestion&) = default;
};

// `programs` holds at least one name.
RunningProgramsQuestion runningProgramsQuestion(CloseScope scope, const QStringList& programs);

} // namespace velk
