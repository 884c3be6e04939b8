#include "RunningProgramsDialog.h"

#include "RunningProgramsQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace velk {

bool askToCloseRunningPrograms(QWidget* parent, CloseScope scope, const QStringList& programs)
{
    const RunningProgramsQuestion question = runningProgramsQuestion(scope, programs);
    QMessageBox box(QMessageBox::Warning, question.title, question.title, QMessageBox::NoButton, parent);
    box.setInformativeText(question.text);
    QPushButton* close = box.addButton(question.closeButton, QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(question.cancelButton, QMessageBox::RejectRole);
    // Return must not end a build by accident: the safe answer is the default.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == close;
}

} // namespace velk
