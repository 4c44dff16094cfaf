#include "core/rtfreader.h"

#include "core/text.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kMaxDepth = 256;
// Qt lays out long words and paragraphs of many runs in quadratic time,
// so a document is kept within these.
constexpr qsizetype kMaxPieces = 1 << 16; // runs and paragraphs
constexpr qsizetype kMaxChars = 1 << 20;
constexpr int kMaxRunsPerParagraph = 256;
constexpr int kMaxWord = 1000;
constexpr int kMaxFonts = 256;
constexpr int kMaxColours = 1024;
constexpr int kMaxCodePages = 16;
constexpr int kMaxTabs = 64;
constexpr qsizetype kMaxFontName = 256;
constexpr int kMaxTwips = 31680; // 22 inches
constexpr int kTwipsPerPixel = 15; // 1440 twips an inch at 96 pixels an inch
constexpr int kDefaultHalfPoints = 24;
constexpr int kAnsi = 1252;

// Windows-1252 bytes 0x80 to 0x9F; the rest is Latin-1. Undefined bytes
// map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString decodeCp1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const uchar b = uchar(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

// Decoders for the code pages a document names, opened once each.
class CodePages
{
public:
    QString decode(int codePage, QByteArrayView bytes)
    {
        if (codePage == kAnsi)
            return decodeCp1252(bytes);
        QStringDecoder *decoder = find(codePage);
        if (!decoder)
            return decodeCp1252(bytes);
        decoder->resetState();
        return decoder->decode(bytes);
    }

private:
    QStringDecoder *find(int codePage)
    {
        auto it = m_decoders.find(codePage);
        if (it != m_decoders.end())
            return it->second.get();
        if (int(m_decoders.size()) >= kMaxCodePages)
            return nullptr;
        std::unique_ptr<QStringDecoder> decoder;
        const auto open = [&](const QByteArray &name) {
            auto d = std::make_unique<QStringDecoder>(name.constData(), QStringConverter::Flag::Stateless);
            if (d->isValid())
                decoder = std::move(d);
        };
        if (codePage == 65001)
            open("UTF-8");
        else if (codePage == 10000)
            open("macintosh");
        if (!decoder && codePage > 0 && codePage < 100000)
            open("windows-" + QByteArray::number(codePage));
        if (!decoder && codePage > 0 && codePage < 100000)
            open("cp" + QByteArray::number(codePage));
        QStringDecoder *result = decoder.get();
        m_decoders.emplace(codePage, std::move(decoder));
        return result;
    }

    std::unordered_map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

int codePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return kAnsi;
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 255: return 437;
    default: return 0; // the document's code page
    }
}

// Characters that must not reach the document: controls other than the
// tab (C1 controls included), the characters QTextDocument uses for its own structure, and
// unpaired surrogates.
void sanitize(QString &text)
{
    QChar *p = text.data();
    QChar *const end = p + text.size();
    QChar *out = p;
    for (; p != end; ++p) {
        const char16_t c = p->unicode();
        if ((c < 0x20 && c != u'\t') || (c >= 0x7F && c < 0xA0))
            continue;
        if (QChar::isHighSurrogate(c) && p + 1 != end && QChar::isLowSurrogate(p[1].unicode())) {
            *out++ = *p++;
            *out++ = *p;
            continue;
        }
        if (QChar::isSurrogate(c) || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC)
            *out++ = QChar(QChar::ReplacementCharacter);
        else if (c == QChar::ParagraphSeparator)
            *out++ = QChar(QChar::LineSeparator);
        else
            *out++ = *p;
    }
    text.truncate(out - text.data());
}

bool isBreak(QChar c)
{
    return c.isSpace() || c == u'-' || c == QChar::SoftHyphen || c == u'\u200B';
}

// Counts what goes into a document and stops it at the limits.
class Budget
{
public:
    bool spent() const { return m_spent; }

    // Counts a run or a paragraph.
    void piece()
    {
        if (++m_pieces >= kMaxPieces)
            m_spent = true;
    }

    void paragraphEnd() { m_word = 0; }

    // Cuts text to what is left and gives words longer than kMaxWord an
    // invisible break opportunity.
    void take(QString &text)
    {
        if (m_chars + text.size() >= kMaxChars) {
            text.truncate(kMaxChars - m_chars);
            if (!text.isEmpty() && text.back().isHighSurrogate())
                text.chop(1);
            m_spent = true;
        }
        m_chars += text.size();
        QString out;
        qsizetype copied = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (isBreak(c)) {
                m_word = 0;
            } else if (++m_word > kMaxWord && !c.isLowSurrogate()) {
                out.append(QStringView(text).sliced(copied, i - copied));
                out.append(QChar(u'\u200B'));
                copied = i;
                m_word = 1;
            }
        }
        if (copied > 0) {
            out.append(QStringView(text).sliced(copied));
            text = out;
        }
    }

private:
    qsizetype m_chars = 0;
    qsizetype m_pieces = 0;
    int m_word = 0;
    bool m_spent = false;
};

struct CharProps
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool hidden = false;
    int font = -1; // -1: the default font, \deff
    int halfPoints = kDefaultHalfPoints;
    int foreground = 0; // colour table index; 0 is "auto"
    int background = 0;
    bool operator==(const CharProps &) const = default;
};

struct ParaProps
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0; // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    QList<int> tabs; // twips
};

enum class Dest { Text, Skip, FontTable, ColourTable };

struct State
{
    Dest dest = Dest::Text;
    CharProps chars;
    ParaProps para;
    int uc = 1;
};

struct Font
{
    QString name;
    int codePage = 0;
};

enum class Word {
    None,
    Skip, // a destination whose content is not shown
    FontTable, ColourTable, Red, Green, Blue, FontCharset, CodePage,
    Ansi, Mac, Pc, Pca, AnsiCodePage, DefaultFont, UnicodeSkip, Unicode, Binary,
    Plain, Bold, Italic, Underline, UnderlineNone, Hidden, FontSize, FontNumber,
    Foreground, Background,
    Pard, Par, Line, Tab, Cell, Left, Right, Centre, Justify,
    LeftIndent, RightIndent, FirstIndent, SpaceBefore, SpaceAfter, TabStop,
    LeftQuote, RightQuote, LeftDoubleQuote, RightDoubleQuote, Bullet, EnDash, EmDash,
    EnSpace, EmSpace,
};

const QHash<QByteArray, Word> &words()
{
    static const QHash<QByteArray, Word> table = [] {
        QHash<QByteArray, Word> t;
        for (const char *skip : {
                 "info", "pict", "object", "objdata", "objclass", "stylesheet", "header", "headerl",
                 "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote",
                 "annotation", "atnid", "atnauthor", "fldinst", "xe", "tc", "txe", "rxe", "private",
                 "listtable", "listoverridetable", "revtbl", "rsidtbl", "themedata",
                 "colorschememapping", "datastore", "latentstyles", "generator", "filetbl",
                 "pgdsctbl", "nonshppict", "shp", "shpinst", "sp", "bkmkstart", "bkmkend", "pn",
                 "pntxta", "pntxtb", "template", "ftnsep", "ftnsepc", "ftncn", "aftnsep",
                 "aftnsepc", "aftncn", "userprops", "docvar", "xmlnstbl", "do", "blipuid",
                 "picprop", "falt", "panose" })
            t.insert(skip, Word::Skip);
        for (const char *ul : {
                 "ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash",
                 "ulth", "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash",
                 "ululdbwave", "ulw", "ulwave" })
            t.insert(ul, Word::Underline);
        const std::pair<const char *, Word> named[] = {
            {"fonttbl", Word::FontTable}, {"colortbl", Word::ColourTable},
            {"red", Word::Red}, {"green", Word::Green}, {"blue", Word::Blue},
            {"fcharset", Word::FontCharset}, {"cpg", Word::CodePage},
            {"ansi", Word::Ansi}, {"mac", Word::Mac}, {"pc", Word::Pc}, {"pca", Word::Pca},
            {"ansicpg", Word::AnsiCodePage}, {"deff", Word::DefaultFont},
            {"uc", Word::UnicodeSkip}, {"u", Word::Unicode}, {"bin", Word::Binary},
            {"plain", Word::Plain}, {"b", Word::Bold}, {"i", Word::Italic},
            {"ulnone", Word::UnderlineNone}, {"v", Word::Hidden}, {"fs", Word::FontSize},
            {"f", Word::FontNumber}, {"cf", Word::Foreground}, {"highlight", Word::Background},
            {"cb", Word::Background},
            {"pard", Word::Pard}, {"par", Word::Par}, {"sect", Word::Par}, {"page", Word::Par},
            {"row", Word::Par}, {"line", Word::Line}, {"tab", Word::Tab}, {"cell", Word::Cell},
            {"ql", Word::Left}, {"qr", Word::Right}, {"qc", Word::Centre}, {"qj", Word::Justify},
            {"li", Word::LeftIndent}, {"ri", Word::RightIndent}, {"fi", Word::FirstIndent},
            {"sb", Word::SpaceBefore}, {"sa", Word::SpaceAfter}, {"tx", Word::TabStop},
            {"lquote", Word::LeftQuote}, {"rquote", Word::RightQuote},
            {"ldblquote", Word::LeftDoubleQuote}, {"rdblquote", Word::RightDoubleQuote},
            {"bullet", Word::Bullet}, {"endash", Word::EnDash}, {"emdash", Word::EmDash},
            {"enspace", Word::EnSpace}, {"emspace", Word::EmSpace},
        };
        for (const auto &[name, word] : named)
            t.insert(name, word);
        return t;
    }();
    return table;
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

class RtfReader
{
public:
    RtfReader(QByteArrayView data, QTextDocument &doc) : m_data(data), m_cursor(&doc) {}

    void run()
    {
        const qsizetype n = m_data.size();
        qsizetype i = 0;
        while (i < n && !m_budget.spent()) {
            const char c = m_data[i];
            if (c == '{') {
                ++i;
                m_ucSkip = 0;
                openGroup();
            } else if (c == '}') {
                ++i;
                m_ucSkip = 0;
                if (closeGroup())
                    return;
            } else if (c == '\\') {
                i = control(i + 1);
            } else {
                ++i;
                if (c == '\r' || c == '\n' || m_overflow > 0)
                    continue;
                if (m_ucSkip > 0) {
                    --m_ucSkip;
                    continue;
                }
                textByte(uchar(c), c == ';');
            }
        }
        // Truncated, unbalanced or over budget: keep what was read.
        if (!m_stack.empty())
            finish(m_stack.back().para);
        else
            finish(ParaProps());
    }

private:
    State &state() { return m_stack.back(); }

    void openGroup()
    {
        if (m_overflow > 0 || int(m_stack.size()) >= kMaxDepth) {
            ++m_overflow;
            return;
        }
        if (m_stack.empty())
            m_stack.emplace_back();
        else
            m_stack.push_back(m_stack.back());
    }

    // True when the outermost group has closed: the document ends there.
    bool closeGroup()
    {
        if (m_overflow > 0) {
            --m_overflow;
            return false;
        }
        if (m_stack.empty())
            return true;
        if (state().dest == Dest::FontTable)
            commitFont();
        if (m_stack.size() == 1) {
            finish(state().para);
            m_stack.pop_back();
            return true;
        }
        m_stack.pop_back();
        return false;
    }

    // Reads the control word or symbol after a backslash at i; returns the
    // position after it.
    qsizetype control(qsizetype i)
    {
        const qsizetype n = m_data.size();
        if (i >= n)
            return n;
        const char c = m_data[i];
        if (isLetter(c)) {
            const qsizetype start = i;
            while (i < n && isLetter(m_data[i]))
                ++i;
            // Control words have at most 32 letters; a longer one is unknown.
            const QByteArrayView name = i - start <= 32 ? m_data.sliced(start, i - start) : QByteArrayView("?");
            bool hasParam = false;
            bool negative = false;
            qint64 value = 0;
            if (i + 1 < n && m_data[i] == '-' && isDigit(m_data[i + 1])) {
                negative = true;
                ++i;
            }
            while (i < n && isDigit(m_data[i])) {
                hasParam = true;
                if (value < 1000000000)
                    value = value * 10 + (m_data[i] - '0');
                ++i;
            }
            if (i < n && m_data[i] == ' ')
                ++i;
            const int param = int(std::clamp<qint64>(negative ? -value : value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
            word(name, hasParam, param, i);
            return i;
        }
        if (c == '\'') {
            ++i;
            if (i + 1 < n && hexDigitValue(m_data[i]) >= 0 && hexDigitValue(m_data[i + 1]) >= 0) {
                const uchar byte = uchar(hexDigitValue(m_data[i]) * 16 + hexDigitValue(m_data[i + 1]));
                i += 2;
                if (m_overflow > 0)
                    return i;
                if (m_ucSkip > 0) {
                    --m_ucSkip;
                    return i;
                }
                textByte(byte, false);
            }
            return i;
        }
        ++i;
        if (m_overflow > 0 || m_stack.empty())
            return i;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return i;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}':
            textByte(uchar(c), false);
            break;
        case '~': emitChar(QChar::Nbsp); break;
        case '-': emitChar(QChar::SoftHyphen); break;
        case '_': emitChar(u'\u2011'); break;
        case '*': state().dest = Dest::Skip; break;
        case '\r':
        case '\n':
            if (state().dest == Dest::Text)
                paragraph();
            break;
        default: break;
        }
        return i;
    }

    void word(QByteArrayView name, bool hasParam, int param, qsizetype &i)
    {
        const Word w = words().value(name.toByteArray(), Word::None);
        if (w == Word::Binary) {
            // Binary data is never text; step over it wherever it stands.
            const qsizetype length = hasParam && param > 0 ? param : 0;
            i += std::min(length, m_data.size() - i);
            if (m_ucSkip > 0)
                --m_ucSkip;
            return;
        }
        if (m_overflow > 0 || m_stack.empty())
            return;
        if (m_ucSkip > 0) {
            --m_ucSkip;
            return;
        }
        State &s = state();
        const bool on = !hasParam || param != 0;
        switch (s.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            switch (w) {
            case Word::FontNumber:
                commitFont();
                m_fontId = hasParam ? std::max(param, 0) : 0;
                m_fontCodePage = 0;
                break;
            case Word::FontCharset: m_fontCodePage = codePageOfCharset(param); break;
            case Word::CodePage: m_fontCodePage = param; break;
            case Word::Skip: s.dest = Dest::Skip; break;
            case Word::Unicode: m_ucSkip = s.uc; break;
            default: break;
            }
            return;
        case Dest::ColourTable:
            switch (w) {
            case Word::Red: m_red = std::clamp(param, 0, 255); m_colourSet = true; break;
            case Word::Green: m_green = std::clamp(param, 0, 255); m_colourSet = true; break;
            case Word::Blue: m_blue = std::clamp(param, 0, 255); m_colourSet = true; break;
            case Word::Skip: s.dest = Dest::Skip; break;
            default: break;
            }
            return;
        case Dest::Text:
            break;
        }
        CharProps &ch = s.chars;
        ParaProps &pa = s.para;
        switch (w) {
        case Word::None:
        case Word::Binary:
        case Word::Red:
        case Word::Green:
        case Word::Blue:
        case Word::FontCharset:
        case Word::CodePage:
            break;
        case Word::Skip: s.dest = Dest::Skip; break;
        case Word::FontTable:
            s.dest = Dest::FontTable;
            m_fontId = -1;
            m_fontName.clear();
            break;
        case Word::ColourTable:
            s.dest = Dest::ColourTable;
            m_colourSet = false;
            m_red = m_green = m_blue = 0;
            break;
        case Word::Ansi: m_codePage = kAnsi; break;
        case Word::Mac: m_codePage = 10000; break;
        case Word::Pc: m_codePage = 437; break;
        case Word::Pca: m_codePage = 850; break;
        case Word::AnsiCodePage:
            if (param > 0)
                m_codePage = param;
            break;
        case Word::DefaultFont: m_defaultFont = std::max(param, 0); break;
        case Word::UnicodeSkip: s.uc = std::clamp(param, 0, 255); break;
        case Word::Unicode: {
            const int code = param < 0 ? param + 65536 : param;
            emitChar(code >= 0 && code <= 0xFFFF ? QChar(char16_t(code)) : QChar(QChar::ReplacementCharacter));
            m_ucSkip = s.uc;
            break;
        }
        case Word::Plain: ch = CharProps(); break;
        case Word::Bold: ch.bold = on; break;
        case Word::Italic: ch.italic = on; break;
        case Word::Underline: ch.underline = on; break;
        case Word::UnderlineNone: ch.underline = false; break;
        case Word::Hidden: ch.hidden = on; break;
        case Word::FontSize: ch.halfPoints = hasParam ? std::clamp(param, 2, 400) : kDefaultHalfPoints; break;
        case Word::FontNumber: ch.font = hasParam ? std::max(param, 0) : 0; break;
        case Word::Foreground: ch.foreground = std::max(param, 0); break;
        case Word::Background: ch.background = std::max(param, 0); break;
        case Word::Pard: pa = ParaProps(); break;
        case Word::Par: paragraph(); break;
        case Word::Line: emitChar(QChar::LineSeparator); break;
        case Word::Tab:
        case Word::Cell: emitChar(u'\t'); break;
        case Word::Left: pa.alignment = Qt::AlignLeft; break;
        case Word::Right: pa.alignment = Qt::AlignRight; break;
        case Word::Centre: pa.alignment = Qt::AlignHCenter; break;
        case Word::Justify: pa.alignment = Qt::AlignJustify; break;
        case Word::LeftIndent: pa.left = std::clamp(param, 0, kMaxTwips); break;
        case Word::RightIndent: pa.right = std::clamp(param, 0, kMaxTwips); break;
        case Word::FirstIndent: pa.first = std::clamp(param, -kMaxTwips, kMaxTwips); break;
        case Word::SpaceBefore: pa.before = std::clamp(param, 0, kMaxTwips); break;
        case Word::SpaceAfter: pa.after = std::clamp(param, 0, kMaxTwips); break;
        case Word::TabStop:
            if (pa.tabs.size() < kMaxTabs)
                pa.tabs.append(std::clamp(param, 0, kMaxTwips));
            break;
        case Word::LeftQuote: emitChar(u'\u2018'); break;
        case Word::RightQuote: emitChar(u'\u2019'); break;
        case Word::LeftDoubleQuote: emitChar(u'\u201C'); break;
        case Word::RightDoubleQuote: emitChar(u'\u201D'); break;
        case Word::Bullet: emitChar(u'\u2022'); break;
        case Word::EnDash: emitChar(u'\u2013'); break;
        case Word::EmDash: emitChar(u'\u2014'); break;
        case Word::EnSpace: emitChar(u'\u2002'); break;
        case Word::EmSpace: emitChar(u'\u2003'); break;
        }
    }

    // A byte of text, raw or escaped. A raw ";" ends a table entry.
    void textByte(uchar byte, bool entryEnd)
    {
        if (m_stack.empty())
            return;
        switch (state().dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (entryEnd)
                commitFont();
            else if (m_fontId >= 0 && m_fontName.size() < kMaxFontName)
                m_fontName.append(char(byte));
            return;
        case Dest::ColourTable:
            if (entryEnd) {
                if (int(m_colours.size()) < kMaxColours)
                    m_colours.push_back(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
                m_colourSet = false;
                m_red = m_green = m_blue = 0;
            }
            return;
        case Dest::Text:
            break;
        }
        if (byte == '\t') {
            emitChar(u'\t');
            return;
        }
        if (byte < 0x20)
            return;
        const CharProps &props = state().chars;
        if (props.hidden)
            return;
        startRun(props);
        const int cp = codePageOf(props);
        if (cp != m_bytesCodePage) {
            flushBytes();
            m_bytesCodePage = cp;
        }
        m_bytes.append(char(byte));
    }

    void emitChar(QChar c)
    {
        if (m_stack.empty() || state().dest != Dest::Text)
            return;
        const CharProps &props = state().chars;
        if (props.hidden)
            return;
        startRun(props);
        flushBytes();
        m_run.append(c);
    }

    // Past its limit of runs a paragraph goes on in the format it has.
    void startRun(const CharProps &props)
    {
        if (props == m_runProps || m_paragraphRuns + 1 >= kMaxRunsPerParagraph)
            return;
        flushRun();
        m_runProps = props;
    }

    void flushBytes()
    {
        if (m_bytes.isEmpty())
            return;
        m_run += m_codePages.decode(m_bytesCodePage, m_bytes);
        m_bytes.clear();
    }

    void flushRun()
    {
        flushBytes();
        if (m_run.isEmpty())
            return;
        sanitize(m_run);
        if (!m_budget.spent())
            m_budget.take(m_run);
        if (!m_run.isEmpty()) {
            m_cursor.insertText(m_run, charFormat(m_runProps));
            m_budget.piece();
            ++m_paragraphRuns;
        }
        m_run.clear();
    }

    void paragraph()
    {
        flushRun();
        if (m_budget.spent())
            return;
        const QTextBlockFormat format = blockFormat(state().para);
        m_cursor.setBlockFormat(format);
        m_cursor.insertBlock(format, charFormat(state().chars));
        m_budget.piece();
        m_budget.paragraphEnd();
        m_paragraphRuns = 0;
    }

    void finish(const ParaProps &para)
    {
        if (m_finished)
            return;
        m_finished = true;
        flushRun();
        m_cursor.setBlockFormat(blockFormat(para));
    }

    void commitFont()
    {
        if (m_fontId >= 0 && !m_fontName.isEmpty() && m_fonts.size() < kMaxFonts) {
            const int cp = m_fontCodePage > 0 ? m_fontCodePage : m_codePage;
            QString name = m_codePages.decode(cp, m_fontName).trimmed();
            sanitize(name);
            m_fonts.insert(m_fontId, Font{name, m_fontCodePage});
        }
        m_fontId = -1;
        m_fontName.clear();
        m_fontCodePage = 0;
    }

    // A font the table does not hold is the default font.
    const Font *fontOf(const CharProps &props) const
    {
        auto it = m_fonts.constFind(props.font >= 0 ? props.font : m_defaultFont);
        if (it == m_fonts.constEnd())
            it = m_fonts.constFind(m_defaultFont);
        return it == m_fonts.constEnd() ? nullptr : &*it;
    }

    int codePageOf(const CharProps &props) const
    {
        const Font *font = fontOf(props);
        return font && font->codePage > 0 ? font->codePage : m_codePage;
    }

    QColor colour(int index) const
    {
        return index > 0 && index < int(m_colours.size()) ? m_colours[index] : QColor();
    }

    QTextCharFormat charFormat(const CharProps &props) const
    {
        QTextCharFormat format;
        format.setFontWeight(props.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(props.italic);
        format.setFontUnderline(props.underline);
        format.setFontPointSize(props.halfPoints / 2.0);
        if (const Font *font = fontOf(props); font && !font->name.isEmpty())
            format.setFontFamilies(QStringList{font->name});
        if (const QColor fg = colour(props.foreground); fg.isValid())
            format.setForeground(fg);
        if (const QColor bg = colour(props.background); bg.isValid())
            format.setBackground(bg);
        return format;
    }

    static QTextBlockFormat blockFormat(const ParaProps &para)
    {
        QTextBlockFormat format;
        format.setAlignment(para.alignment);
        format.setLeftMargin(qreal(para.left) / kTwipsPerPixel);
        format.setRightMargin(qreal(para.right) / kTwipsPerPixel);
        format.setTextIndent(qreal(para.first) / kTwipsPerPixel);
        format.setTopMargin(qreal(para.before) / kTwipsPerPixel);
        format.setBottomMargin(qreal(para.after) / kTwipsPerPixel);
        if (!para.tabs.isEmpty()) {
            QList<int> sorted = para.tabs;
            std::sort(sorted.begin(), sorted.end());
            QList<QTextOption::Tab> tabs;
            for (const int twips : sorted)
                tabs.append(QTextOption::Tab(qreal(twips) / kTwipsPerPixel, QTextOption::LeftTab));
            format.setTabPositions(tabs);
        }
        return format;
    }

    QByteArrayView m_data;
    QTextCursor m_cursor;
    std::vector<State> m_stack;
    int m_overflow = 0;
    int m_ucSkip = 0;
    bool m_finished = false;
    Budget m_budget;
    int m_paragraphRuns = 0;

    int m_codePage = kAnsi;
    int m_defaultFont = 0;
    CodePages m_codePages;

    QHash<int, Font> m_fonts;
    int m_fontId = -1;
    int m_fontCodePage = 0;
    QByteArray m_fontName;

    std::vector<QColor> m_colours;
    bool m_colourSet = false;
    int m_red = 0, m_green = 0, m_blue = 0;

    CharProps m_runProps;
    QString m_run;
    QByteArray m_bytes;
    int m_bytesCodePage = kAnsi;
};

// Builds a document from scratch without undo history or a layout pass
// per insertion.
template <class Build>
void rebuild(QTextDocument &doc, Build &&build)
{
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    {
        QTextCursor batch(&doc);
        batch.beginEditBlock();
        build();
        batch.endEditBlock();
    }
    doc.setUndoRedoEnabled(undo);
}

} // namespace

bool readRtf(QByteArrayView data, QTextDocument &doc)
{
    if (!data.startsWith("{\\rtf"))
        return false;
    rebuild(doc, [&] { RtfReader(data, doc).run(); });
    return true;
}

bool readPlainText(QByteArrayView data, QTextDocument &doc)
{
    QString text;
    if (data.size() >= 2 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xFE)
        text = QStringDecoder(QStringConverter::Utf16LE).decode(data.sliced(2));
    else if (data.size() >= 2 && uchar(data[0]) == 0xFE && uchar(data[1]) == 0xFF)
        text = QStringDecoder(QStringConverter::Utf16BE).decode(data.sliced(2));
    else if (data.isValidUtf8())
        text = QString::fromUtf8(data.startsWith("\xEF\xBB\xBF") ? data.sliced(3) : data);
    else
        text = decodeCp1252(data);
    if (text.contains(QChar(0)))
        return false;

    rebuild(doc, [&] {
        QTextCursor cursor(&doc);
        Budget budget;
        const QChar *p = text.constData();
        const QChar *const end = p + text.size();
        while (p != end) {
            const QChar *eol = p;
            while (eol != end && *eol != u'\r' && *eol != u'\n')
                ++eol;
            QString line(p, eol - p);
            sanitize(line);
            budget.take(line);
            if (!line.isEmpty())
                cursor.insertText(line);
            if (eol == end || budget.spent())
                break;
            p = eol + 1;
            if (*eol == u'\r' && p != end && *p == u'\n')
                ++p;
            cursor.insertBlock();
            budget.piece();
            budget.paragraphEnd();
            if (budget.spent())
                break;
        }
    });
    return true;
}

bool readHelpText(QByteArrayView data, QTextDocument &doc)
{
    return readRtf(data, doc) || readPlainText(data, doc);
}
