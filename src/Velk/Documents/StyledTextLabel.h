#pragma once

#include <Velk/Shell/Appearance.h>
#include <VelkDocuments/StyledText.h>

#include <QMargins>
#include <QTextDocument>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace velk {

// Draws one styled text: a document's heading, paragraph, table cell, code or HTML box, or a digest
// text. Formats are built from the runs' attributes, never by reading the text as markup, and
// colours are resolved again whenever the palette changes between light and dark.
class StyledTextLabel : public QWidget {
    Q_OBJECT

public:
    struct Style {
        // What applies where a run sets no font or colour.
        documents::TextFont font;
        // Take the widget's own font and text colour instead, as a text that fits into its
        // surroundings does.
        bool inheritFontAndColor = false;
        documents::ColorRole color = documents::ColorRole::textPrimary;
        // Scales the alpha of every colour the text draws (quotes are drawn faded).
        qreal opacity = 1.0;
        int lineSpacing = 0;
        bool wrap = true;
        // Space between the edge and the text on every side, and a rounded fill behind it.
        QMargins padding;
        std::optional<documents::Fill> background;
        int cornerRadius = 0;
        Qt::Alignment alignment = Qt::AlignLeading;
    };

    StyledTextLabel(documents::StyledText text, Style style, QWidget* parent = nullptr);

    QString text() const;

    // The label's links, in reading order (documents::links), and where each stands.
    int linkCount() const { return int(m_links.size()); }
    QRect linkRect(int index) const;
    // Rings the link the keyboard is on; -1 for none.
    void setRingedLink(int index);

    bool hasHeightForWidth() const override { return m_style.wrap; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A run with a link target was clicked.
    void linkActivated(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTextDocument& document() const;
    int horizontalPadding() const { return m_style.padding.left() + m_style.padding.right(); }
    int verticalPadding() const { return m_style.padding.top() + m_style.padding.bottom(); }
    void build() const;
    QColor color(documents::ColorRole role) const;
    QColor runColor(const documents::StyledRun& run) const;
    QFont runFont(const documents::StyledRun& run) const;
    QUrl linkAt(QPointF position) const;
    // Sets the document's width as drawing does.
    void layOutText() const;

    documents::StyledText m_text;
    Style m_style;
    bool m_hasLinks = false;
    QList<documents::TextLink> m_links;
    int m_ringedLink = -1;
    QUrl m_pressedLink;
    mutable QTextDocument m_document;
    mutable bool m_built = false;
    mutable std::optional<Appearance> m_builtFor;
};

} // namespace velk
