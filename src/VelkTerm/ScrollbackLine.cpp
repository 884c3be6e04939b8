#include "ScrollbackLine.h"

#include "Utf8Decoder.h"

#include <bit>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif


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
char* putBytes(char* out, Value value)
{
    std::memcpy(out, &value, sizeof(Value));
    return out + sizeof(Value);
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
    // Put together whole and appended once: a line's runs are appended while it is encoded.
    char bytes[sizeof(firstColumn) + sizeof(parts) + sizeof(PackedStyle)];
    char* end = putBytes(putBytes(bytes, firstColumn), parts);
    if (parts & foregroundPart)
        end = putBytes(end, style.foreground);
    if (parts & backgroundPart)
        end = putBytes(end, style.background);
    if (parts & underlineColorPart)
        end = putBytes(end, style.underlineColor);
    if (parts & flagsPart)
        end = putBytes(end, style.flags);
    if (parts & linkPart)
        end = putBytes(end, style.link);
    out.insert(out.end(), bytes, end);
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

bool isPlainAscii(const ScreenCell& cell, StyleIndex style)
{
    return cell.code < 0x80 && cell.attributes == style;
}

char plainByte(const ScreenCell& cell)
{
    return cell.code == 0 ? ' ' : static_cast<char>(cell.code);
}

// Copies the leading cells that are plain ASCII in `style` (a code below 0x80, attributes that
// are the style's index alone) to `out` as their bytes and returns how many it took. This is most
// of the work of keeping a line: with SSE2, eight cells cost a few vector instructions.
size_t copyPlainAscii(const ScreenCell* cells, size_t count, StyleIndex style, char* out)
{
    size_t done = 0;
#if defined(__SSE2__)
    // Two cells to a vector: code, attributes, code, attributes. Against the expected attributes,
    // a plain cell leaves its code and a zero.
    const __m128i expected = _mm_set_epi32(static_cast<int>(style), 0, static_cast<int>(style), 0);
    const __m128i checked = _mm_set_epi32(-1, ~0x7F, -1, ~0x7F);
    const __m128i zero = _mm_setzero_si128();
    constexpr size_t group = 8;
    for (; done + group <= count; done += group) {
        // Written out rather than looped over four: the compiler keeps them all in registers then.
        const auto* in = reinterpret_cast<const __m128i*>(cells + done);
        const __m128i first = _mm_xor_si128(_mm_loadu_si128(in), expected);
        const __m128i second = _mm_xor_si128(_mm_loadu_si128(in + 1), expected);
        const __m128i third = _mm_xor_si128(_mm_loadu_si128(in + 2), expected);
        const __m128i fourth = _mm_xor_si128(_mm_loadu_si128(in + 3), expected);
        // The bytes go out first: past the first cell that is not plain they are written over later.
        // A plain cell's lanes are its code (below 0x80) and a zero, which the three narrowing steps
        // keep as they are; a never written cell (code 0) becomes a space.
        const __m128i low = _mm_packs_epi32(first, second);
        const __m128i high = _mm_packs_epi32(third, fourth);
        __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, high), zero);
        bytes = _mm_or_si128(bytes, _mm_and_si128(_mm_cmpeq_epi8(bytes, zero), _mm_set1_epi8(' ')));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + done), bytes);
        const __m128i any = _mm_and_si128(_mm_or_si128(_mm_or_si128(first, second), _mm_or_si128(third, fourth)), checked);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) == 0xFFFF)
            continue;
        // One bit per code and one per attributes, cell by cell: the first cell without both ends the run.
        const auto same = [&](__m128i pair) { return _mm_cmpeq_epi32(_mm_and_si128(pair, checked), zero); };
        const __m128i lanes =
            _mm_packs_epi16(_mm_packs_epi32(same(first), same(second)), _mm_packs_epi32(same(third), same(fourth)));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(lanes));
        return done + static_cast<size_t>(std::countr_one((mask & (mask >> 1) & 0x5555u) | 0xAAAAu)) / 2;
    }
#endif
    for (; done < count && isPlainAscii(cells[done], style); ++done)
        out[done] = plainByte(cells[done]);
    return done;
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

ScrollbackLine::Encoded ScrollbackLine::encode(const ScreenRow& row, const StyleTable& styles)
{
    const ScreenCell* cells = row.cells.data();
    size_t end = row.wrapped ? row.cells.size() : std::min<size_t>(static_cast<size_t>(row.extent), row.cells.size());
    if (!row.wrapped) {
        while (end > 0 && styles.isPlainBlank(cells[end - 1]))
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
    encoded.clear();
    char* const textStart = buffer.data();
    char* out = textStart;
    // Styles go in as runs, each where it starts: most lines have a handful.
    int runCount = 0;
    StyleIndex style = end > 0 ? cells[0].style() : 0;
    if (end > 0) {
        encodeRun(encoded, 0, styles.at(style));
        ++runCount;
    }
    const auto nextStyle = [&](size_t column, StyleIndex cellStyle) {
        if (cellStyle == style)
            return;
        // Another index may still hold the same style.
        const bool same = styles.at(cellStyle) == styles.at(style);
        style = cellStyle;
        if (same)
            return;
        encodeRun(encoded, static_cast<quint16>(column), styles.at(style));
        ++runCount;
    };
    // Most cells are one ASCII character each: those need no offsets and only a style check.
    size_t column = 0;
    while (column < end) {
        const size_t copied = copyPlainAscii(cells + column, end - column, style, out);
        column += copied;
        out += copied;
        if (column == end || !isPlainAscii(cells[column], cells[column].style()))
            break;
        nextStyle(column, cells[column].style());
    }
    // The rest of the row, from its first cell that is not plain ASCII, also records where each
    // cell's bytes start.
    const bool simple = column == end;
    quint16* offset = nullptr;
    if (!simple) {
        if (offsets.size() < end + 1)
            offsets.resize(end + 1);
        offset = offsets.data();
        std::iota(offset, offset + column, quint16{0});
    }
    while (column < end) {
        const ScreenCell& cell = cells[column];
        nextStyle(column, cell.style());
        if (isPlainAscii(cell, style)) {
            const size_t copied = copyPlainAscii(cells + column, end - column, style, out);
            for (size_t i = 0; i < copied; ++i)
                offset[column + i] = static_cast<quint16>(out - textStart + static_cast<qsizetype>(i));
            column += copied;
            out += copied;
            continue;
        }
        offset[column] = static_cast<quint16>(out - textStart);
        if (cell.shape() != ScreenCell::wideTail) {
            out = appendUtf8(out, cell.code == 0 ? U' ' : cell.code);
            if (cell.marks()) {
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
        ++column;
    }
    if (!simple)
        offset[end] = static_cast<quint16>(out - textStart);
    const std::string_view text(textStart, static_cast<size_t>(out - textStart));

    m_columns = static_cast<quint16>(end);
    m_runCount = static_cast<quint16>(runCount);
    m_textBytes = static_cast<quint16>(text.size());
    m_hasOffsets = !simple;
    m_wrapped = row.wrapped;
    // Whether the column a wide character skipped still holds nothing: a space a program wrote
    // there since is text of the line.
    m_wrappedBeforeWide = row.wrapped && row.wrappedBeforeWide && end > 0 && cells[end - 1].code == 0;
    return {{reinterpret_cast<const char*>(offsets.data()), simple ? 0 : (end + 1) * sizeof(quint16)},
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

void ScrollbackLine::toRow(ScreenRow& row, StyleTable& styles) const
{
    row.cells.assign(m_columns, ScreenCell{});
    row.marks.clear();
    row.extent = m_columns;
    row.wrapped = m_wrapped;
    row.wrappedBeforeWide = m_wrappedBeforeWide;
    PackedStyle lastStyle;
    StyleIndex lastIndex = 0;
    forEachCell([&](int column, const PackedStyle& style, const std::u32string& characters) {
        ScreenCell& cell = row.cells[static_cast<size_t>(column)];
        if (!(style == lastStyle)) {
            lastStyle = style;
            lastIndex = styles.intern(style);
        }
        cell.setStyle(lastIndex);
        if (characters.empty()) {
            cell.setShape(ScreenCell::wideTail);
            if (column > 0)
                row.cells[static_cast<size_t>(column - 1)].setShape(ScreenCell::wide);
            return;
        }
        cell.code = characters[0];
        for (size_t i = 1; i < characters.size(); ++i)
            row.addMark(column, characters[i]);
    });
    if (m_wrappedBeforeWide && !row.cells.empty())
        row.cells.back().code = 0;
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
        cell.characters = characters;
    });
}

QString ScrollbackLine::text() const
{
    return QString::fromUtf8(utf8(), m_textBytes);
}

} // namespace velk::term
