// The reader against two references. expat, a conforming XML 1.0 parser,
// decides whether a text is well-formed: the reader accepts exactly what expat
// accepts, apart from what the format leaves out on purpose or XML 1.0's fifth
// edition says where expat keeps to the older rules (listed at Allowed).
// pugixml reads the same text into the tree: with its own decoding of
// references, and only the format's own escapes undone here (XmlChars.h),
// its names, bodies and attribute values must be the reader's.
#include "FuzzCommon.h"

#include "platform/XmlChars.h"
#include "platform/XmlTree.h"

#include <expat.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// ---------------------------------------------------------------- expat

bool ExpatAccepts(const uint8_t* data, size_t size)
{
    // UTF-8 whatever the text declares: the format has no other encoding.
    XML_Parser parser = XML_ParserCreate("UTF-8");
    Check(parser != nullptr);
    bool ok = true;
    // In slices, so that a size beyond int still goes through.
    constexpr size_t kSlice = 1 << 20;
    size_t at = 0;
    do {
        const size_t n = std::min(kSlice, size - at);
        ok = XML_Parse(parser, reinterpret_cast<const char*>(data + at), static_cast<int>(n), at + n == size) ==
             XML_STATUS_OK;
        at += n;
    } while (ok && at < size);
    XML_ParserFree(parser);
    return ok;
}

// Where the reader and expat may differ, judged from the reader's reason:
// - refused by design: DOCTYPE and other declarations, an encoding other
//   than UTF-8 (UTF-16 too, which expat reads when it finds it), the bounds
//   of size, depth and count;
// - refused where expat does not look: the version number and the encoding
//   name of the XML declaration (expat checks neither's spelling), and two
//   attributes whose names differ as spelt but are one name once the
//   format's escape (_xHHHH_) is undone;
// - accepted where expat refuses: names with characters that the fifth
//   edition allows and expat's older name tables do not.
bool RefusedByDesign(const QString& error)
{
    for (const char* reason :
         {"DOCTYPE", "declares the encoding", "UTF-16 text", "nested too deeply", "too many elements", "larger than",
          "version number", "encoding name", "appears twice"}) {
        if (error.contains(QLatin1String(reason)))
            return true;
    }
    return false;
}

bool HasNonAsciiName(const XmlTree* tree)
{
    if (!tree)
        return false;
    for (const XmlTreeItem* item : *tree) {
        auto nonAscii = [](const QString& s) {
            for (const QChar c : s) {
                if (c.unicode() >= 0x80)
                    return true;
            }
            return false;
        };
        if (nonAscii(item->Name()) || HasNonAsciiName(item->SubTree()))
            return true;
        for (const auto& [name, value] : item->Attrs()) {
            if (nonAscii(name))
                return true;
        }
    }
    return false;
}

// A processing instruction whose target holds a byte beyond ASCII.
bool HasNonAsciiTarget(const uint8_t* data, size_t size)
{
    for (size_t i = 0; i + 2 < size; ++i) {
        if (data[i] != '<' || data[i + 1] != '?')
            continue;
        for (size_t k = i + 2;
             k < size && data[k] != ' ' && data[k] != '\t' && data[k] != '\n' && data[k] != '\r' && data[k] != '?';
             ++k) {
            if (data[k] >= 0x80)
                return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- pugixml

// References decoded by pugixml; line ends, blanks in values and whitespace
// left as they stand, as the reader leaves them.
constexpr unsigned kParseFlags = pugi::parse_cdata | pugi::parse_ws_pcdata_single | pugi::parse_escapes;

QString FromUtf8(const char* s)
{
    // QString::fromUtf8 drops one leading U+FEFF; here it is part of the text.
    if (s[0] == '\xEF' && s[1] == '\xBB' && s[2] == '\xBF')
        return QString::fromUtf8(s).prepend(QChar(0xFEFF));
    return QString::fromUtf8(s);
}

// One piece of text with the format's escapes undone, as the reader undoes
// them: piece by piece.
QString Unescaped(const char* raw)
{
    QString s = FromUtf8(raw);
    s.resize(static_cast<qsizetype>(
        xmlchars::UndoEscapes(reinterpret_cast<char16_t*>(s.data()), static_cast<size_t>(s.size()))));
    return s;
}

void CheckSame(const pugi::xml_node& parent, const XmlTree* tree)
{
    int i = 0;
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        Check(tree && i < tree->Count());
        const XmlTreeItem* item = tree->At(i++);
        Check(xmlchars::DecodeName(n.name(), std::strlen(n.name())) == item->Name());
        QString body;
        bool children = false;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                body += Unescaped(c.value());
            children = children || c.type() == pugi::node_element;
        }
        Check(body == item->Body());
        std::vector<std::pair<QString, QString>> attrs;
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            attrs.emplace_back(xmlchars::DecodeName(a.name(), std::strlen(a.name())), Unescaped(a.value()));
        Check(attrs == item->Attrs());
        Check(children == (item->SubTree() != nullptr));
        if (children)
            CheckSame(n, item->SubTree());
    }
    Check(i == (tree ? tree->Count() : 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    XmlTree tree;
    QString error;
    const bool accepts = ReadTreeFromBuffer(tree, input, &error);
    Check(accepts ? error.isEmpty() : tree.Count() == 0 && !error.isEmpty());

    const bool wellFormed = ExpatAccepts(data, size);
    if (accepts && !wellFormed)
        Check(HasNonAsciiName(&tree) || HasNonAsciiTarget(data, size));
    if (!accepts && wellFormed)
        Check(RefusedByDesign(error));
    if (!accepts)
        return 0;

    std::vector<char> bytes(data, data + size);
    pugi::xml_document doc;
    Check(doc.load_buffer_inplace(bytes.data(), size, kParseFlags, pugi::encoding_utf8));
    CheckSame(doc, &tree);
    return 0;
}
