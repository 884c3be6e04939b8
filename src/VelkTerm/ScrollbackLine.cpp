#include "ScrollbackLine.h"

#include "Utf8Decoder.h"

#include <cstring>


namespace velk::term {

namespace {

char* appendUtf8(char* out, char32_t c)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

constexpr size_t maxTextBytes = 0xFFFF;

// A style run as bytes: its first column, a byte saying which parts of the style are not zero,
// then those parts.
enum RunPart : quint8 { foregroundPart = 1, backgroundPart = 2, underlineColorPart = 4, flagsPart = 8, linkPart = 16 };

template<typename Value>
void appendBytes(std::vector<char>& out, Value value)
{
    const char* bytes = reinterpret_cast<const char*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(Value));
}

template<typename Value>
Value readBytes(const char*& in)
{
    Value value;
    std::memcpy(&value, in, sizeof(Value));
    in += sizeof(Value);
    return value;
}

void encodeRun(std::vector<char>& out, quint16 firstColumn, const PackedStyle& style)
{
    const quint8 parts = static_cast<quint8>((style.foreground ? foregroundPart : 0) |
                                             (style.background ? backgroundPart : 0) |
                                             (style.underlineColor ? underlineColorPart : 0) |
                                             (style.flags ? flagsPart : 0) | (style.link ? linkPart : 0));
    appendBytes(out, firstColumn);
    appendBytes(out, parts);
    if (parts & foregroundPart)
        appendBytes(out, style.foreground);
    if (parts & backgroundPart)
        appendBytes(out, style.background);
    if (parts & underlineColorPart)
        appendBytes(out, style.underlineColor);
    if (parts & flagsPart)
        appendBytes(out, style.flags);
    if (parts & linkPart)
        appendBytes(out, style.link);
}

void decodeRun(const char*& in, quint16& firstColumn, PackedStyle& style)
{
    firstColumn = readBytes<quint16>(in);
    const quint8 parts = readBytes<quint8>(in);
    style = PackedStyle{};
    if (parts & foregroundPart)
        style.foreground = readBytes<PackedColor>(in);
    if (parts & backgroundPart)
        style.background = readBytes<PackedColor>(in);
    if (parts & underlineColorPart)
        style.underlineColor = readBytes<PackedColor>(in);
    if (parts & flagsPart)
        style.flags = readBytes<quint16>(in);
    if (parts & linkPart)
        style.link = readBytes<quint16>(in);
}

} // namespace

const quint16* ScrollbackLine::offsets() const
{
    return reinterpret_cast<const quint16*>(m_data);
}

const char* ScrollbackLine::utf8() const
{
    return m_data + (m_hasOffsets ? (m_columns + 1) * sizeof(quint16) : 0);
}

std::pair<qsizetype, qsizetype> ScrollbackLine::cellBytes(int column) const
{
    if (!m_hasOffsets)
        return {column, column + 1};
    return {offsets()[column], offsets()[column + 1]};
}

ScrollbackLine::Encoded ScrollbackLine::encode(const ScreenRow& row)
{
    const ScreenCell* cells = row.cells.data();
    size_t end = row.wrapped ? row.cells.size() : std::min<size_t>(static_cast<size_t>(row.extent), row.cells.size());
    if (!row.wrapped) {
        while (end > 0 && cells[end - 1].isPlainBlank() && cells[end - 1].shape == ScreenCell::normal)
            --end;
    }
    // Scratch space reused line after line.
    thread_local std::vector<quint16> offsets;
    thread_local std::vector<char> buffer;
    thread_local std::vector<char> encoded;
    size_t markCount = 0;
    for (const auto& entry : row.marks)
        markCount += entry.second.size();
    // Grown only: shrinking and growing again would zero the bytes on every line.
    if (buffer.size() < 4 * (end + markCount))
        buffer.resize(4 * (end + markCount));
    offsets.clear();
    encoded.clear();
    char* const textStart = buffer.data();
    char* out = textStart;
    // Styles go in as runs, each where it starts: most lines have a handful.
    int runCount = 0;
    PackedStyle style = end > 0 ? cells[0].style : PackedStyle{};
    if (end > 0) {
        encodeRun(encoded, 0, style);
        ++runCount;
    }
    const auto nextStyle = [&](size_t column, const PackedStyle& cellStyle) {
        if (cellStyle == style)
            return;
        style = cellStyle;
        encodeRun(encoded, static_cast<quint16>(column), style);
        ++runCount;
    };
    // Most cells are one ASCII character each: those need no offsets and only a style check.
    size_t column = 0;
    for (; column < end; ++column) {
        const ScreenCell& cell = cells[column];
        if (cell.code >= 0x80 || cell.shape != ScreenCell::normal || cell.marks)
            break;
        nextStyle(column, cell.style);
        *out++ = cell.code == 0 ? ' ' : static_cast<char>(cell.code);
    }
    const bool simple = column == end;
    if (!simple) {
        for (size_t earlier = 0; earlier < column; ++earlier)
            offsets.push_back(static_cast<quint16>(earlier));
    }
    for (; column < end; ++column) {
        const ScreenCell& cell = cells[column];
        nextStyle(column, cell.style);
        offsets.push_back(static_cast<quint16>(out - textStart));
        if (cell.shape == ScreenCell::wideTail)
            continue;
        out = appendUtf8(out, cell.code == 0 ? U' ' : cell.code);
        if (cell.marks) {
            if (const std::u32string* marks = row.marksAt(static_cast<int>(column))) {
                // A line's text is counted in 16 bits. Only marks can take it past that (a very
                // wide row of marked characters): those that do not fit are dropped, keeping room
                // for the rest of the row's characters.
                const size_t rest = 4 * (end - column - 1);
                for (char32_t mark : *marks) {
                    if (static_cast<size_t>(out - textStart) + 4 + rest > maxTextBytes)
                        break;
                    out = appendUtf8(out, mark);
                }
            }
        }
    }
    if (!simple)
        offsets.push_back(static_cast<quint16>(out - textStart));
    const std::string_view text(textStart, static_cast<size_t>(out - textStart));

    m_columns = static_cast<quint16>(end);
    m_runCount = static_cast<quint16>(runCount);
    m_textBytes = static_cast<quint16>(text.size());
    m_hasOffsets = !simple;
    m_wrapped = row.wrapped;
    return {{reinterpret_cast<const char*>(offsets.data()), offsets.size() * sizeof(quint16)},
            text,
            {encoded.data(), encoded.size()}};
}

template<typename Visit>
void ScrollbackLine::forEachCell(Visit&& visit) const
{
    // visit(column, style, first code point or 0 for a wide character's tail, further code points)
    const char* bytes = utf8();
    const char* nextRun = encodedRuns();
    int runsLeft = m_runCount;
    PackedStyle style;
    quint16 nextColumn = 0;
    PackedStyle nextStyle;
    if (runsLeft > 0) {
        decodeRun(nextRun, nextColumn, nextStyle);
        --runsLeft;
    }
    bool pending = m_runCount > 0;
    std::u32string characters;
    for (int column = 0; column < m_columns; ++column) {
        while (pending && nextColumn <= column) {
            style = nextStyle;
            pending = runsLeft > 0;
            if (pending) {
                decodeRun(nextRun, nextColumn, nextStyle);
                --runsLeft;
            }
        }
        const auto [begin, end] = cellBytes(column);
        characters.clear();
        Utf8Decoder decoder;
        char32_t out[2];
        for (qsizetype i = begin; i < end; ++i) {
            const int count = decoder.decode(static_cast<quint8>(bytes[i]), out);
            characters.append(out, static_cast<size_t>(count));
        }
        visit(column, style, characters);
    }
}

void ScrollbackLine::toRow(ScreenRow& row) const
{
    row.cells.assign(m_columns, ScreenCell{});
    row.marks.clear();
    row.extent = m_columns;
    row.wrapped = m_wrapped;
    forEachCell([&](int column, const PackedStyle& style, const std::u32string& characters) {
        ScreenCell& cell = row.cells[static_cast<size_t>(column)];
        cell.style = style;
        if (characters.empty()) {
            cell.shape = ScreenCell::wideTail;
            if (column > 0)
                row.cells[static_cast<size_t>(column - 1)].shape = ScreenCell::wide;
            return;
        }
        cell.code = characters[0];
        for (size_t i = 1; i < characters.size(); ++i)
            row.addMark(column, characters[i]);
    });
}

void ScrollbackLine::toCells(int columns, std::vector<Cell>& out) const
{
    out.assign(static_cast<size_t>(columns), Cell{});
    PackedStyle lastPacked;
    CellStyle lastStyle;
    forEachCell([&](int column, const PackedStyle& style, const std::u32string& characters) {
        if (column >= columns)
            return;
        Cell& cell = out[static_cast<size_t>(column)];
        if (!(style == lastPacked)) {
            lastPacked = style;
            lastStyle = unpackStyle(style);
        }
        cell.style = lastStyle;
        if (characters.empty()) {
            cell.width = 0;
            if (column > 0)
                out[static_cast<size_t>(column - 1)].width = 2;
            return;
        }
        for (size_t i = 0; i < characters.size() && i < Cell::maxCharacters; ++i)
            cell.characters[i] = characters[i];
    });
}

QString ScrollbackLine::text() const
{
    return QString::fromUtf8(utf8(), m_textBytes);
}

} // namespace velk::term
