#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace velk::documents {

// The palette colours documents are drawn with, named here so the model stays free of any
// appearance: a view resolves each against light or dark when it draws.
enum class ColorRole {
    textPrimary,
    textSecondary,
    attention,
    separator,
    separatorStrong,
    controlBackground,
    syntaxKeyword,
    syntaxString,
    syntaxNumber,
    syntaxFunction,
    syntaxType,
};

enum class FontWeight { regular, medium, semibold, bold };

// A whole font: family kind, size in points, weight and slant. Setting one on a run replaces all
// four at once.
struct TextFont {
    bool monospaced = false;
    int pointSize = 13;
    FontWeight weight = FontWeight::regular;
    bool italic = false;

    friend bool operator==(const TextFont&, const TextFont&) = default;
};

// A fill colour at an opacity.
struct Fill {
    ColorRole role = ColorRole::controlBackground;
    double opacity = 1.0;

    friend bool operator==(const Fill&, const Fill&) = default;
};

// One stretch of text with the attributes set on it. What a run leaves unset comes from the block
// around it (its font and colour).
struct StyledRun {
    QString text;
    std::optional<TextFont> font;
    std::optional<ColorRole> color;
    std::optional<Fill> background;
    // Bold over whatever font applies (digest runs, which take their font from around them).
    bool bold = false;
    bool strikethrough = false;
    bool underline = false;
    // Where activating the run leads; empty for text that is no link.
    QUrl link;

    friend bool operator==(const StyledRun&, const StyledRun&) = default;
};

// Runs in reading order; their texts joined are the whole text.
using StyledText = QList<StyledRun>;

QString plainText(const StyledText& text);

// One link of a text: the runs in a row that lead to the same place, taken together.
struct TextLink {
    // Where its words stand in the plain text.
    qsizetype start = 0;
    qsizetype length = 0;
    QUrl target;
    QString text;

    friend bool operator==(const TextLink&, const TextLink&) = default;
};

// The links of a text in reading order.
QList<TextLink> links(const StyledText& text);

// Appends `run`, merging it into the last run when every attribute is the same.
void appendRun(StyledText& text, StyledRun run);

} // namespace velk::documents
