#pragma once

#include <QAbstractButton>
#include <QString>

namespace velk {

// A pull request's title as a borderless button: wrapped to the card's width, at most three lines,
// the third cut with an ellipsis where the title goes on. Its height follows its width.
class PullRequestTitleButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int maximumLines = 3;

    explicit PullRequestTitleButton(const QString& title, QWidget* parent = nullptr);

    // The lines as drawn at `width`, the last one elided when the title is longer.
    QStringList lines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int lineHeight() const;
};

} // namespace velk
