#include "platform/XmlTree.h"
#include "platform/XmlTreeStore.h"

#include "platform/XmlChars.h"

#include <QSaveFile>

// Text form
// ---------
// XML 1.0 in UTF-8 with a declaration, one element per line, two blanks of
// indentation per level. Every text comes back exactly as it was given:
//
// - Bodies and attribute values: & < > are written as entities, and so is "
//   in attribute values. CR is always written as &#13;, TAB and LF as &#9; and
//   &#10; inside attribute values, so that no XML reader normalises them. A
//   body made only of blanks (space, TAB, LF, CR) is written entirely as
//   character references, so that it cannot be taken for layout.
// - Code units that XML 1.0 cannot carry (C0 controls other than TAB, LF and
//   CR, U+FFFE, U+FFFF and unpaired surrogates) are written as U+241B followed
//   by the unit's four upper-case hex digits; U+241B itself is written the
//   same way ("\u241B241B"), so the escape is unambiguous. A U+241B that is not
//   followed by four hex digits is read as itself.
// - Element and attribute names: a character that may not stand at its place
//   in an XML name (and ':') is written as _xHHHH_ (one per UTF-16 unit); an
//   underscore followed by 'x' is written as _x005F_. The empty name is _x_.
// - An element's body comes before its children, with no layout between the
//   body and the first child; blanks between child elements are layout.

namespace {

using xmlchars::Hex4;
using xmlchars::IsXmlSpace;
using xmlchars::kEsc;
using xmlchars::Utf8CharLength;

// XML 1.0 (fifth edition) name characters, without ':' so that the names stay
// free of namespace meaning.
bool IsNameStart(uint32_t cp)
{
    return (cp >= 'A' && cp <= 'Z') || cp == '_' || (cp >= 'a' && cp <= 'z') || (cp >= 0xC0 && cp <= 0xD6) ||
           (cp >= 0xD8 && cp <= 0xF6) || (cp >= 0xF8 && cp <= 0x2FF) || (cp >= 0x370 && cp <= 0x37D) ||
           (cp >= 0x37F && cp <= 0x1FFF) || (cp >= 0x200C && cp <= 0x200D) || (cp >= 0x2070 && cp <= 0x218F) ||
           (cp >= 0x2C00 && cp <= 0x2FEF) || (cp >= 0x3001 && cp <= 0xD7FF) || (cp >= 0xF900 && cp <= 0xFDCF) ||
           (cp >= 0xFDF0 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0xEFFFF);
}

bool IsNameChar(uint32_t cp)
{
    return IsNameStart(cp) || cp == '-' || cp == '.' || (cp >= '0' && cp <= '9') || cp == 0xB7 ||
           (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x203F && cp <= 0x2040);
}

// ---------------------------------------------------------------- writing

class Writer {
public:
    explicit Writer(QByteArray& out) : m_out(out) {}

    void Element(const XmlTreeItem& item, int depth);

private:
    void Indent(int depth) { m_out.append(depth * 2, ' '); }
    void Utf8(uint32_t cp);
    void Escape(char16_t unit);
    void Name(const QString& name);
    void Text(const QChar* s, qsizetype n, bool attr);
    void Body(const QString& body);

    QByteArray& m_out;
};

void Writer::Utf8(uint32_t cp)
{
    if (cp < 0x80) {
        m_out.append(static_cast<char>(cp));
    } else if (cp < 0x800) {
        const char b[2] = {static_cast<char>(0xC0 | (cp >> 6)), static_cast<char>(0x80 | (cp & 0x3F))};
        m_out.append(b, 2);
    } else if (cp < 0x10000) {
        const char b[3] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (cp & 0x3F))};
        m_out.append(b, 3);
    } else {
        const char b[4] = {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                           static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        m_out.append(b, 4);
    }
}

void Writer::Escape(char16_t unit)
{
    static const char kHex[] = "0123456789ABCDEF";
    const char b[7] = {
        '\xE2',          '\x90', '\x9B', kHex[(unit >> 12) & 0xF], kHex[(unit >> 8) & 0xF], kHex[(unit >> 4) & 0xF],
        kHex[unit & 0xF]};
    m_out.append(b, 7);
}

void Writer::Name(const QString& name)
{
    if (name.isEmpty()) {
        m_out.append("_x_");
        return;
    }
    static const char kHex[] = "0123456789ABCDEF";
    auto escapeUnit = [this](char16_t u) {
        const char b[7] = {'_',           'x', kHex[(u >> 12) & 0xF], kHex[(u >> 8) & 0xF], kHex[(u >> 4) & 0xF],
                           kHex[u & 0xF], '_'};
        m_out.append(b, 7);
    };
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name[i].unicode();
        uint32_t cp = c;
        bool pair = false;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(name[i + 1].unicode())) {
            cp = QChar::surrogateToUcs4(c, name[i + 1].unicode());
            pair = true;
        } else if (QChar::isSurrogate(c)) {
            escapeUnit(c);
            continue;
        }
        const bool ok = (i == 0 ? IsNameStart(cp) : IsNameChar(cp)) && !(c == u'_' && i + 1 < n && name[i + 1] == u'x');
        if (ok) {
            Utf8(cp);
        } else {
            escapeUnit(c);
            if (pair)
                escapeUnit(name[i + 1].unicode());
        }
        if (pair)
            ++i;
    }
}

void Writer::Text(const QChar* s, qsizetype n, bool attr)
{
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case u'&':
                m_out.append("&amp;");
                break;
            case u'<':
                m_out.append("&lt;");
                break;
            case u'>':
                m_out.append("&gt;");
                break;
            case u'"':
                if (attr)
                    m_out.append("&quot;");
                else
                    m_out.append('"');
                break;
            case u'\r':
                m_out.append("&#13;");
                break;
            case u'\t':
            case u'\n':
                if (attr)
                    m_out.append(c == u'\t' ? "&#9;" : "&#10;");
                else
                    m_out.append(static_cast<char>(c));
                break;
            default:
                if (c < 0x20)
                    Escape(c);
                else
                    m_out.append(static_cast<char>(c));
            }
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1].unicode())) {
            Utf8(QChar::surrogateToUcs4(c, s[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF || c == kEsc) {
            Escape(c);
        } else {
            Utf8(c);
        }
    }
}

void Writer::Body(const QString& body)
{
    if (body.isEmpty())
        return;
    for (QChar c : body) {
        if (!IsXmlSpace(c.unicode())) {
            Text(body.constData(), body.size(), false);
            return;
        }
    }
    for (QChar c : body) {
        switch (c.unicode()) {
        case u' ':
            m_out.append("&#32;");
            break;
        case u'\t':
            m_out.append("&#9;");
            break;
        case u'\n':
            m_out.append("&#10;");
            break;
        default:
            m_out.append("&#13;");
        }
    }
}

void Writer::Element(const XmlTreeItem& item, int depth)
{
    m_out.append('<');
    Name(item.Name());
    for (uint32_t k = 0; k < XmlTreeIo::AttrCount(item); ++k) {
        m_out.append(' ');
        Name(XmlTreeIo::AttrName(item, k));
        m_out.append("=\"");
        const QStringView value = XmlTreeIo::AttrValue(item, k);
        Text(value.data(), value.size(), true);
        m_out.append('"');
    }
    const XmlTree* sub = item.SubTree();
    const bool children = sub && sub->Count() > 0;
    if (!children && item.Body().isEmpty()) {
        m_out.append("/>\n");
        return;
    }
    m_out.append('>');
    Body(item.Body());
    if (children) {
        // Layout only where it cannot join the body.
        const bool bodyFirst = !item.Body().isEmpty();
        if (!bodyFirst)
            m_out.append('\n');
        bool first = true;
        for (const auto& child : *sub) {
            if (!first || !bodyFirst)
                Indent(depth + 1);
            Element(*child, depth + 1);
            first = false;
        }
        Indent(depth);
    }
    m_out.append("</");
    Name(item.Name());
    m_out.append(">\n");
}

} // namespace

// ---------------------------------------------------------------- text form

QByteArray WriteTreeToBuffer(const XmlTree& tree)
{
    QByteArray out;
    out.reserve(4096);
    out.append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    Writer writer(out);
    for (const auto& item : tree)
        writer.Element(*item, 0);
    return out;
}

bool WriteTreeToFile(const XmlTree& tree, const QString& hostPath, int format)
{
    Q_UNUSED(format);
    const QByteArray text = WriteTreeToBuffer(tree);
    QSaveFile file(hostPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
