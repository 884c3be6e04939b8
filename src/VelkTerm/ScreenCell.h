#pragma once

#include "Cell.h"

#include <QtGlobal>

#include <cstring>
#include <type_traits>

namespace velk::term {

// A colour packed in 32 bits: the kind in the top byte, then the palette index or red, green, blue.
using PackedColor = quint32;

inline PackedColor packColor(const TerminalColor& color)
{
    switch (color.kind) {
    case TerminalColor::Kind::defaultColor: return 0;
    case TerminalColor::Kind::indexed: return (1u << 24) | color.index;
    case TerminalColor::Kind::rgb:
        return (2u << 24) | (quint32(color.red) << 16) | (quint32(color.green) << 8) | color.blue;
    }
    return 0;
}

inline TerminalColor unpackColor(PackedColor packed)
{
    switch (packed >> 24) {
    case 1: return TerminalColor::fromIndex(static_cast<int>(packed & 0xFF));
    case 2: return TerminalColor::fromRgb((packed >> 16) & 0xFF, (packed >> 8) & 0xFF, packed & 0xFF);
    default: return {};
    }
}

// The drawing attributes of a cell, compact and cheap to compare.
struct PackedStyle {
    enum Flag : quint16 {
        bold = 1 << 0,
        dim = 1 << 1,
        italic = 1 << 2,
        blink = 1 << 3,
        reverse = 1 << 4,
        hidden = 1 << 5,
        strike = 1 << 6,
        overline = 1 << 7,
        // Spared by a selective erase (DECSCA); not drawn, and never part of an erased cell's style.
        protectedCell = 1 << 11,
    };
    static constexpr int underlineShift = 8; // three bits, 8 to 10: the underline style
    static constexpr quint16 underlineMask = 7u << underlineShift;

    PackedColor foreground = 0;
    PackedColor background = 0;
    PackedColor underlineColor = 0;
    quint16 flags = 0;
    quint16 link = 0; // 0: none; otherwise the screen's hyperlink number

    int underline() const { return (flags & underlineMask) >> underlineShift; }
    void setUnderline(int style)
    {
        flags = static_cast<quint16>((flags & ~underlineMask) | ((style & 7) << underlineShift));
    }
    // What an erased cell keeps of the current style: only its background.
    PackedStyle erased() const { return {0, background, 0, 0, 0}; }
    // Whether a blank in this style looks like an unwritten cell: nothing drawn over the default background.
    bool isPlainBackground() const
    {
        return background == 0 && (flags & (reverse | underlineMask | strike | overline)) == 0;
    }

    // Compared as two words: styles are looked up by value when a program sets one.
    friend bool operator==(const PackedStyle& a, const PackedStyle& b)
    {
        return std::memcmp(&a, &b, sizeof(PackedStyle)) == 0;
    }
};
static_assert(sizeof(PackedStyle) == 16 && std::has_unique_object_representations_v<PackedStyle>);

// Where a cell's style sits in its screen's StyleTable; 0 is the default style.
using StyleIndex = quint32;

// One cell on screen, eight bytes: scrolling a line into the scroll-back and painting a row walk
// every cell. A wide character's first cell is `wide`, its second `wideTail`; combining marks live
// in the row beside the cells, and `marks()` says this cell has some. The style, shape and marks
// share one word, so a plain character in a given style is one known word next to its code.
struct ScreenCell {
    enum Shape : quint32 { normal = 0, wide = 1u << 24, wideTail = 2u << 24 };
    static constexpr quint32 styleMask = (1u << 24) - 1;
    static constexpr quint32 shapeMask = 3u << 24;
    static constexpr quint32 marksFlag = 1u << 26;

    char32_t code = 0; // 0: never written, shown as a blank
    quint32 attributes = 0; // the style's index, the shape and the marks flag

    StyleIndex style() const { return attributes & styleMask; }
    Shape shape() const { return static_cast<Shape>(attributes & shapeMask); }
    bool marks() const { return attributes & marksFlag; }
    void setStyle(StyleIndex style) { attributes = (attributes & ~styleMask) | style; }
    void setShape(Shape shape) { attributes = (attributes & ~shapeMask) | shape; }
    void setMarks() { attributes |= marksFlag; }

    bool isBlankCharacter() const { return (code == 0 || code == U' ') && (attributes & ~styleMask) == 0; }
};
static_assert(sizeof(ScreenCell) == 8 && std::has_unique_object_representations_v<ScreenCell>);

inline CellStyle unpackStyle(const PackedStyle& packed)
{
    CellStyle style;
    style.foreground = unpackColor(packed.foreground);
    style.background = unpackColor(packed.background);
    style.underlineColor = unpackColor(packed.underlineColor);
    style.bold = packed.flags & PackedStyle::bold;
    style.dim = packed.flags & PackedStyle::dim;
    style.italic = packed.flags & PackedStyle::italic;
    style.blink = packed.flags & PackedStyle::blink;
    style.reverse = packed.flags & PackedStyle::reverse;
    style.hidden = packed.flags & PackedStyle::hidden;
    style.strike = packed.flags & PackedStyle::strike;
    style.overline = packed.flags & PackedStyle::overline;
    style.underline = static_cast<quint8>(packed.underline());
    return style;
}

inline PackedStyle packStyle(const CellStyle& style)
{
    PackedStyle packed;
    packed.foreground = packColor(style.foreground);
    packed.background = packColor(style.background);
    packed.underlineColor = packColor(style.underlineColor);
    packed.flags = static_cast<quint16>((style.bold ? PackedStyle::bold : 0) | (style.dim ? PackedStyle::dim : 0) |
                                        (style.italic ? PackedStyle::italic : 0) |
                                        (style.blink ? PackedStyle::blink : 0) |
                                        (style.reverse ? PackedStyle::reverse : 0) |
                                        (style.hidden ? PackedStyle::hidden : 0) |
                                        (style.strike ? PackedStyle::strike : 0) |
                                        (style.overline ? PackedStyle::overline : 0));
    packed.setUnderline(style.underline);
    return packed;
}

} // namespace velk::term
