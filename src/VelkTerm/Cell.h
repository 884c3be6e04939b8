#pragma once

#include <QString>
#include <QtGlobal>

#include <string>

namespace velk::term {

// A colour as the program asked for it: the terminal's default, one of the 256 palette entries, or 24-bit.
struct TerminalColor {
    enum class Kind : quint8 { defaultColor, indexed, rgb };

    Kind kind = Kind::defaultColor;
    quint8 index = 0;
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;

    static TerminalColor fromIndex(int index)
    {
        return {Kind::indexed, static_cast<quint8>(index), 0, 0, 0};
    }
    static TerminalColor fromRgb(int red, int green, int blue)
    {
        return {Kind::rgb, 0, static_cast<quint8>(red), static_cast<quint8>(green),
                static_cast<quint8>(blue)};
    }
    bool isDefault() const { return kind == Kind::defaultColor; }

    friend bool operator==(const TerminalColor&, const TerminalColor&) = default;
};

struct CellStyle {
    TerminalColor foreground;
    TerminalColor background;
    bool bold = false;
    bool italic = false;
    bool blink = false;
    bool reverse = false;
    bool strike = false;
    bool dim = false;
    bool hidden = false;
    bool overline = false;
    quint8 underline = 0; // 0 none, 1 single, 2 double, 3 curly, 4 dotted, 5 dashed
    TerminalColor underlineColor; // the default: the text's own colour

    friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// One character cell. A wide character occupies two cells: the first has width 2, the second width 0.
struct Cell {
    // The most code points a cell keeps: room for any emoji tag sequence (a subdivision's flag
    // takes seven, the longest nine) and for letters with deep stacks of marks, while a stream of
    // marks after one character cannot grow a row, or the scroll-back, without end.
    static constexpr int maxCharacters = 16;

    // The character and the marks that join it, whole (up to maxCharacters); empty, or a first 0,
    // means blank. Most cells hold one code point, which the string keeps without allocating.
    std::u32string characters;
    quint8 width = 1;
    CellStyle style;

    bool isBlank() const { return characters[0] == 0 || (characters[0] == U' ' && characters[1] == 0); }
    void appendTo(QString& text) const;
};

inline void Cell::appendTo(QString& text) const
{
    if (width == 0)
        return;
    if (characters[0] == 0) {
        text += QLatin1Char(' ');
        return;
    }
    for (char32_t c : characters) {
        if (QChar::requiresSurrogates(c)) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(static_cast<char16_t>(c));
        }
    }
}

} // namespace velk::term
