#include "RunningProgramsDialog.h"

#include "RunningProgramsQuestion.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <algorithm>

namespace velk {

namespace {

// A message box makes itself as narrow as its words allow: the explanation wraps after every few
// words, and the window leaves its title little more than the title's own width, which a window
// manager that puts an icon and three buttons on the bar cuts short ("Close… tab?"). The text
// column takes the explanation on one line up to a reading width, and the window holds the title
// beside the frame's buttons.
void sizeToText(QMessageBox& box, const RunningProgramsQuestion& question)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid)
        return;
    const QFontMetrics metrics = box.fontMetrics();
    // A character to spare: the label's wrapping adds up glyphs more finely than one advance does.
    const int textWidth =
        std::min(metrics.horizontalAdvance(question.text) + metrics.averageCharWidth(), 45 * metrics.averageCharWidth());
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(question.title) + 8 * metrics.height();
    const int row = grid->rowCount();
    grid->addItem(new QSpacerItem(textWidth, 0), row, grid->columnCount() - 1);
    grid->addItem(new QSpacerItem(titleWidth, 0), row + 1, 0, 1, grid->columnCount());
}

} // namespace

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
    // The keyboard starts on it too, whenever the window manager gets round to activating the box.
    cancel->setFocus();
    sizeToText(box, question);
    box.exec();
    return box.clickedButton() == close;
}

} // namespace velk
