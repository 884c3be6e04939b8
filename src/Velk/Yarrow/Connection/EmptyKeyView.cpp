/*
 * Lays out a symbol, title, note and button in one centred column, all of it in the constructor. A
 * click on the button and a direct call of openSettings() take the same path: the tab is stored
 * first, then the host's callback runs.
 */
#include "EmptyKeyView.h"

#include <Velk/Settings/SettingsTabs.h>
#include <Velk/Yarrow/CentredNote.h>
#include <Velk/Shell/Appearance.h>
#include <Velk/Shell/Palette.h>
#include <Velk/Shell/SymbolImage.h>

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace velk {

namespace {

// Starts from the application's default font, so only the size differs from other text.
QFont textFont(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

} // namespace

EmptyKeyView::EmptyKeyView(std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent)
    , m_openSettings(std::move(openSettings))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    // This stretch and the equal one after the button share the spare height, which keeps the
    // column vertically centred.
    layout->addStretch(1);

    auto* symbol = new QLabel(this);
    const qreal ratio = devicePixelRatioF();
    QImage image = SymbolImage::render(u"newspaper"_s, QSize(36, 36), Palette::textSecondary().resolve(appearanceOf(palette())), ratio);
    symbol->setPixmap(QPixmap::fromImage(image));
    layout->addWidget(symbol, 0, Qt::AlignHCenter);

    auto* title = new QLabel(u"No Yarrow key yet"_s, this);
    title->setFont(textFont(15));
    layout->addWidget(title, 0, Qt::AlignHCenter);

    auto* note = new CentredNote(u"Add your Yarrow API key in Settings \u2192 Yarrow to see your daily digest here."_s, 360, this);
    note->setFont(textFont(12));
    // Works on a copy of the note's own palette, so roles other than WindowText stay as they were.
    QPalette secondary = note->palette();
    secondary.setColor(QPalette::WindowText, Palette::textSecondary().resolve(appearanceOf(palette())));
    note->setPalette(secondary);
    layout->addWidget(note, 0, Qt::AlignHCenter);

    m_button = new QPushButton(u"Open Settings"_s, this);
    m_button->setDefault(true);
    connect(m_button, &QPushButton::clicked, this, &EmptyKeyView::openSettings);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

void EmptyKeyView::openSettings()
{
    // The tab is stored before the window opens, since the callback shows whichever tab is
    // selected by then.
    SettingsTabs::shared().select(u"yarrow"_s);
    // Calling an empty std::function throws, so without a callback a click only selects the tab.
    if (m_openSettings)
        m_openSettings();
}

} // namespace velk
