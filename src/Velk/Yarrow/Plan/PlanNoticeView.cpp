#include "PlanNoticeView.h"

#include <Velk/Shell/Palette.h>
#include <Velk/Yarrow/PaletteLabel.h>
#include <Velk/Yarrow/SymbolView.h>
#include <Velk/Yarrow/TextStyle.h>

#include <QPushButton>

#include <QVBoxLayout>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

constexpr int symbolSide = 36;

} // namespace

PlanNoticeView::PlanNoticeView(const QString& title, Look look, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(look.spacing);
    layout->addStretch(1);
    if (look.symbol)
        layout->addWidget(
            new SymbolView(*look.symbol, symbolSide, Palette::textSecondary(), this), 0, Qt::AlignHCenter);
    m_title = new PaletteLabel(title, textStyleFont(TextStyle::title3), Palette::textPrimary(), this);
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    m_message = new PaletteLabel(QString(), textStyleFont(TextStyle::callout), Palette::textSecondary(), this);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    // A wrapped label in a centred slot is only as wide as its longest word: the
    // width is fixed.
    m_message->setFixedWidth(look.maximumWidth);
    layout->addWidget(m_message, 0, Qt::AlignHCenter);
    if (look.retry) {
        m_retry = new QPushButton(u"Retry"_s, this);
        m_retry->setDefault(true);
        connect(m_retry, &QPushButton::clicked, this, look.retry);
        layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
}

void PlanNoticeView::setMessage(const QString& text, Qt::TextFormat format)
{
    m_message->setTextFormat(format);
    m_message->setText(text);
    // A label centred in its column is given one line unless told how tall its wrapped text is.
    m_message->setFixedHeight(
        std::max(m_message->heightForWidth(m_message->width()), m_message->fontMetrics().height()));
    m_message->setHidden(text.isEmpty());
}

QString PlanNoticeView::message() const
{
    return m_message->text();
}

} // namespace velk
