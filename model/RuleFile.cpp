/*
 * Packs rule data into 16-bit words, joins five sections into one rule file and parses such a file
 * back with strict checks. The Pack functions append to a word vector owned by the caller,
 * AssembleRuleFile adds the header and end mark, and RuleWordsToBytes fixes the byte order.
 * ReadRuleFile first checks the header's lengths against the file size, then gives each section
 * its own bounded WordReader, whose words must be used up exactly. Both directions rely on the
 * same layout, so a change to one needs the matching change in the other.
 */
#include "model/RuleFile.h"

#include "model/FilterTexts.h"
#include "platform/Crypto.h"
#include "platform/WinPath.h"

#include <algorithm>

namespace {

void SetError(RuleBuildError* error, RuleBuildError::Kind kind, const QString& item)
{
    if (error) {
        error->m_kind = kind;
        error->m_item = item;
    }
}

} // namespace

QString RuleSectionName(int section)
{
    switch (section) {
    case 1:
        return QStringLiteral("folder rules");
    case 2:
        return QStringLiteral("filters");
    case 3:
        return QStringLiteral("trusted programs");
    case 4:
        return QStringLiteral("hidden and protected paths");
    case 5:
        return QStringLiteral("trusted users");
    default:
        return QStringLiteral("data file");
    }
}

void PutChars(RuleWords& out, QStringView text)
{
    const auto* units = reinterpret_cast<const uint16_t*>(text.utf16());
    out.insert(out.end(), units, units + text.size());
}

// Appends one entry and returns the number of words added. An empty short name is just its 0
// length without a terminator, while the long name has one in either case: no short name and the
// long name "AB" give 0, 2, A, B, 0, access, visibility, which is 7 words. ReadEntry expects a
// child-level length word next, which is left to the caller.
size_t PackRuleEntry(QStringView shortName, QStringView longName, uint16_t access, uint16_t visibility, RuleWords& out)
{
    const size_t start = out.size();
    out.push_back(uint16_t(shortName.size()));
    if (!shortName.isEmpty()) {
        PutChars(out, shortName);
        out.push_back(0);
    }
    out.push_back(uint16_t(longName.size()));
    PutChars(out, longName);
    out.push_back(0);
    out.push_back(access);
    out.push_back(visibility);
    return out.size() - start;
}

// Appends each item as its length plus one, its characters and a 0 word, then one more 0 after the
// last item. Without a converter "*.txt" becomes 6, *.TXT, 0, 0, which is 8 words. A list that
// yields no item appends nothing. On failure out is cut back to its former size.
bool PackPatternList(QStringView text, const PatternConverter& convert, RuleWords& out, RuleBuildError* error)
{
    const size_t start = out.size();
    const bool done = ForEachFilterListItem(text, [&](QStringView token) {
        if (token.size() > RULE_MAX_NAME) {
            SetError(error, RuleBuildError::NameTooLong, token.toString());
            return false;
        }
        QString item = convert ? convert(token.toString()) : token.toString();
        if (item.isEmpty())
            return true;
        item = StripBackSlash(item);
        MyDriverCore::Uppercase(item);
        // The length is tested again because the converter may have returned a longer name than
        // the token it was given.
        if (item.size() > RULE_MAX_NAME) {
            SetError(error, RuleBuildError::NameTooLong, item);
            return false;
        }
        out.push_back(uint16_t(item.size() + 1));
        PutChars(out, item);
        out.push_back(0);
        return true;
    });
    if (!done) {
        out.resize(start);
        return false;
    }
    if (out.size() > start)
        out.push_back(0);
    return true;
}

// Reserves the length word, packs the list behind it and fills the word in once the size is known.
// The length leaves itself out: "*.txt" gives 8 and then 8 words, an empty list a single 0. On
// failure the reserved word is removed too.
bool PackPatternField(QStringView text, const PatternConverter& convert, RuleWords& out, RuleBuildError* error)
{
    const size_t countAt = out.size();
    out.push_back(0);
    if (!PackPatternList(text, convert, out, error)) {
        out.resize(countAt);
        return false;
    }
    const size_t m = out.size() - countAt - 1;
    if (m > RULE_MAX_WORDS) {
        SetError(error, RuleBuildError::TooLarge, RuleSectionName(2));
        out.resize(countAt);
        return false;
    }
    out[countAt] = uint16_t(m);
    return true;
}

bool AssembleRuleFile(const RuleWords sections[RULE_FILE_SECTIONS], RuleWords& file, RuleBuildError* error)
{
    // All size checks come before the first write, so file is unchanged when this returns false.
    size_t total = RULE_FILE_HEADER_WORDS;
    for (int s = 0; s < RULE_FILE_SECTIONS; ++s) {
        if (sections[s].size() > RULE_MAX_WORDS) {
            SetError(error, RuleBuildError::TooLarge, RuleSectionName(s + 1));
            return false;
        }
        total += sections[s].size();
    }
    if (total > RULE_MAX_WORDS) {
        SetError(error, RuleBuildError::TooLarge, RuleSectionName(0));
        return false;
    }
    // The zero fill also settles words 3, 9 and 10, which are not set below and which ReadRuleFile
    // requires to be 0.
    file.assign(RULE_FILE_HEADER_WORDS, 0);
    file.reserve(total + 1);
    file[0] = RULE_FILE_MARK0;
    file[1] = RULE_FILE_MARK1;
    file[2] = RULE_FILE_MARK2;
    for (int s = 0; s < RULE_FILE_SECTIONS; ++s) {
        file[4 + s] = uint16_t(sections[s].size());
        file.insert(file.end(), sections[s].begin(), sections[s].end());
    }
    // total leaves out the end mark, so it is also the index where that mark lands: a first
    // section of 10 words with the others empty puts it at RULE_FILE_HEADER_WORDS + 10.
    file[11] = uint16_t(total);
    file.push_back(RULE_FILE_END_MARK);
    return true;
}

QByteArray RuleWordsToBytes(const RuleWords& words)
{
    QByteArray bytes(qsizetype(words.size() * 2), Qt::Uninitialized);
    char* p = bytes.data();
    for (uint16_t w : words) {
        *p++ = char(w & 0xFF);
        *p++ = char(w >> 8);
    }
    return bytes;
}

RuleWords RuleWordsFromBytes(const QByteArray& bytes)
{
    RuleWords words(size_t(bytes.size() / 2));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(p[2 * i] | p[2 * i + 1] << 8);
    return words;
}

// --- reader

namespace {

// Deepest rule-tree nesting accepted: a path of 259 characters has fewer
// levels than this.
constexpr int kMaxLevelDepth = 160;

// A bounds-checked cursor over words it does not own, so the vector behind m_p must outlive it and
// its sub-readers. The reading methods return false on failure; sub-readers share the error string
// but keep their own position.
class WordReader {
public:
    WordReader(const uint16_t* words, size_t size, QString* error) : m_p(words), m_size(size), m_error(error) {}

    bool AtEnd() const { return m_pos >= m_size; }
    // Gives 0 beyond the end as well, so a caller looking for 0 words must check Left() first.
    uint16_t Peek(size_t ahead) const { return m_pos + ahead < m_size ? m_p[m_pos + ahead] : 0; }
    void Skip(size_t n) { m_pos = std::min(m_size, m_pos + n); }
    size_t Pos() const { return m_pos; }
    size_t Left() const { return m_size - m_pos; }
    bool Failed() const { return m_failed; }

    bool Fail(const QString& why)
    {
        // Only the first message is kept, so the innermost cause survives when the outer callers
        // fail in turn. Adding m_base turns the position into a word index from the start of the
        // file.
        if (!m_failed && m_error && m_error->isEmpty())
            *m_error = QStringLiteral("%1 (word %2)").arg(why).arg(m_base + m_pos);
        m_failed = true;
        return false;
    }

    bool Word(uint16_t& w, const char* what)
    {
        if (AtEnd())
            return Fail(QStringLiteral("%1 missing").arg(QLatin1String(what)));
        w = m_p[m_pos++];
        return true;
    }
    // length characters followed by a 0 word.
    bool Text(size_t length, QString& out, const char* what)
    {
        if (length > size_t(RULE_MAX_NAME))
            return Fail(QStringLiteral("%1 longer than %2 characters").arg(QLatin1String(what)).arg(RULE_MAX_NAME));
        // The extra word is the terminator, which is read below without a further bounds check.
        if (Left() < length + 1)
            return Fail(QStringLiteral("%1 cut short").arg(QLatin1String(what)));
        out = QString(reinterpret_cast<const QChar*>(m_p + m_pos), qsizetype(length));
        for (QChar c : out)
            if (c.unicode() == 0)
                return Fail(QStringLiteral("%1 holds a 0 character").arg(QLatin1String(what)));
        m_pos += length;
        if (m_p[m_pos++] != 0)
            return Fail(QStringLiteral("%1 not followed by a 0 word").arg(QLatin1String(what)));
        return true;
    }
    // A 0-terminated string; an empty one ends a run.
    bool String(QString& out, const char* what)
    {
        size_t end = m_pos;
        while (end < m_size && m_p[end] != 0)
            ++end;
        if (end >= m_size)
            return Fail(QStringLiteral("%1 not terminated").arg(QLatin1String(what)));
        if (end - m_pos > size_t(RULE_MAX_NAME))
            return Fail(QStringLiteral("%1 longer than %2 characters").arg(QLatin1String(what)).arg(RULE_MAX_NAME));
        out = QString(reinterpret_cast<const QChar*>(m_p + m_pos), qsizetype(end - m_pos));
        m_pos = end + 1;
        return true;
    }
    // 0-terminated strings up to the empty one that ends the run.
    bool Strings(QStringList& out, const char* what)
    {
        for (;;) {
            QString s;
            if (!String(s, what))
                return false;
            // The 0 word of the empty string is consumed too: A, 0, B, 0, 0 gives two strings and
            // uses all five words. A 0 right at the start succeeds with nothing added, and the
            // callers decide whether that is allowed.
            if (s.isEmpty())
                return true;
            out.append(s);
        }
    }
    WordReader Sub(size_t length)
    {
        // The length is not checked here, so it must already be known to fit in Left(). This
        // reader then moves past the whole range, however much of it the sub-reader uses.
        WordReader sub(m_p + m_pos, length, m_error);
        sub.m_base = m_base + m_pos;
        m_pos += length;
        return sub;
    }

private:
    const uint16_t* m_p;
    size_t m_size;
    size_t m_pos = 0;
    size_t m_base = 0;
    QString* m_error;
    bool m_failed = false;
};

bool ReadLevel(WordReader& r, RuleLevel& level, int depth);

bool ReadEntry(WordReader& r, RuleEntry& entry, int depth)
{
    uint16_t s = 0, l = 0, k = 0;
    if (!r.Word(s, "short-name length"))
        return false;
    // A short-name length of 0 has no terminator behind it, so Text must not be called then; the
    // long name has its 0 word even when its length is 0.
    if (s > 0 && !r.Text(s, entry.m_shortName, "short name"))
        return false;
    if (!r.Word(l, "long-name length") || !r.Text(l, entry.m_longName, "long name"))
        return false;
    if (l == 0)
        return r.Fail(QStringLiteral("entry without a long name"));
    if (!r.Word(entry.m_access, "entry access") || !r.Word(entry.m_visibility, "entry visibility") ||
        !r.Word(k, "child-level length"))
        return false;
    if (entry.m_access < 1 || entry.m_access > 3)
        return r.Fail(QStringLiteral("entry access %1 outside 1-3").arg(entry.m_access));
    // The two lock bits are masked off for the range test only; the stored visibility keeps them.
    const uint16_t vis = entry.m_visibility & ~(RULE_LOCKED_LOCAL | RULE_LOCKED_NETWORK);
    if (vis < 1 || vis > 3)
        return r.Fail(QStringLiteral("entry visibility %1 outside 1-3").arg(entry.m_visibility));
    // A length of 0 means no child level. Otherwise the k words must hold exactly one level, read
    // one step deeper through a reader that ends with them.
    if (k > 0) {
        if (k > r.Left())
            return r.Fail(QStringLiteral("child level longer than its section"));
        WordReader sub = r.Sub(k);
        entry.m_level.emplace_back();
        if (!ReadLevel(sub, entry.m_level.back(), depth + 1))
            return r.Fail(QStringLiteral("bad child level"));
    }
    return true;
}

// Reads three header words, then entries up to the closing pair; ReadEntry calls back here for
// child levels. A smallest level has 12 words: the header 0, 1, 1, the entry 0, 1, A, 0, 1, 1, 0
// and the closing 0, 0.
bool ReadLevel(WordReader& r, RuleLevel& level, int depth)
{
    if (depth > kMaxLevelDepth)
        return r.Fail(QStringLiteral("rule tree nested deeper than %1 levels").arg(kMaxLevelDepth));
    if (!r.Word(level.m_hidden, "level hidden flag") || !r.Word(level.m_access, "level access") ||
        !r.Word(level.m_visibility, "level visibility"))
        return false;
    if (level.m_hidden > 1 || level.m_access < 1 || level.m_access > 3 || level.m_visibility < 1 ||
        level.m_visibility > 3)
        return r.Fail(QStringLiteral("bad level header"));
    // The level ends with two 0 words. An entry never starts with two 0 words
    // (its long name is never empty), so they cannot be taken for one.
    for (;;) {
        // Must come before Peek, which would let a level that is cut off pass as closed.
        if (r.Left() < 2)
            return r.Fail(QStringLiteral("level not closed"));
        if (r.Peek(0) == 0 && r.Peek(1) == 0) {
            r.Skip(2);
            break;
        }
        level.m_entries.emplace_back();
        if (!ReadEntry(r, level.m_entries.back(), depth))
            return false;
    }
    if (level.m_entries.empty())
        return r.Fail(QStringLiteral("level without entries"));
    if (!r.AtEnd())
        return r.Fail(QStringLiteral("words after the end of a level"));
    return true;
}

// A run of 0-terminated strings and two more 0 words; an empty list takes no
// words. Reading stops at the end of the words.
bool ReadStringRun(WordReader& r, QStringList& out, const char* what)
{
    if (r.AtEnd())
        return true;
    if (!r.Strings(out, what))
        return false;
    if (out.isEmpty())
        return r.Fail(QStringLiteral("%1 list without strings").arg(QLatin1String(what)));
    // Strings has already taken the 0 that ends the run, so this is the second closing word: a
    // list with the single string A is A, 0, 0, 0.
    uint16_t w = 1;
    if (!r.Word(w, "closing 0 word") || w != 0)
        return r.Fail(QStringLiteral("%1 list not closed by two 0 words").arg(QLatin1String(what)));
    return true;
}

// Strings each followed by a 0 word, then one closing 0 word.
bool ReadStringList(WordReader& r, QStringList& out, const char* what)
{
    // Unlike ReadStringRun, this accepts a lone 0 word as an empty list.
    if (!r.Strings(out, what))
        return false;
    if (!r.AtEnd())
        return r.Fail(QStringLiteral("words after the %1 list").arg(QLatin1String(what)));
    return true;
}

// Reads back what PackPatternField writes. For 8, 6, *.TXT, 0, 0 the sub-reader covers 8 words,
// the item has 6 - 1 = 5 characters because its length counts the terminator, and the last 0 ends
// the loop.
bool ReadPatternField(WordReader& r, QStringList& items)
{
    uint16_t m = 0;
    if (!r.Word(m, "pattern-field length"))
        return false;
    if (m == 0)
        return true;
    if (m > r.Left())
        return r.Fail(QStringLiteral("pattern field longer than its record"));
    WordReader f = r.Sub(m);
    for (;;) {
        uint16_t k = 0;
        if (!f.Word(k, "pattern-item length"))
            return false;
        if (k == 0)
            break;
        QString item;
        if (!f.Text(size_t(k - 1), item, "pattern item"))
            return false;
        if (item.isEmpty())
            return f.Fail(QStringLiteral("empty pattern item"));
        items.append(item);
    }
    // An empty field is a length of 0 and nothing else, so a non-zero length that holds only the
    // closing 0 is refused.
    if (!f.AtEnd() || items.isEmpty())
        return f.Fail(QStringLiteral("pattern field length does not match its items"));
    return true;
}

// Each filter is a length, six pattern fields and an access word, and a length of 0 closes the
// section. The length leaves itself out: a filter with six empty fields has length 7 and, standing
// alone, makes a section of 9 words.
bool ReadFilters(WordReader& r, std::vector<RuleFilter>& filters)
{
    if (r.AtEnd())
        return true;
    for (;;) {
        uint16_t k = 0;
        if (!r.Word(k, "filter length"))
            return false;
        if (k == 0)
            break;
        if (k > r.Left())
            return r.Fail(QStringLiteral("filter longer than its section"));
        WordReader f = r.Sub(k);
        RuleFilter filter;
        filter.m_fields.resize(6);
        for (QStringList& field : filter.m_fields)
            if (!ReadPatternField(f, field))
                return false;
        if (!f.Word(filter.m_access, "filter access"))
            return false;
        if (filter.m_access < 1 || filter.m_access > 3)
            return f.Fail(QStringLiteral("filter access %1 outside 1-3").arg(filter.m_access));
        if (!f.AtEnd())
            return f.Fail(QStringLiteral("filter length does not match its fields"));
        filters.push_back(std::move(filter));
    }
    if (filters.empty())
        return r.Fail(QStringLiteral("filters section without a filter"));
    if (!r.AtEnd())
        return r.Fail(QStringLiteral("words after the filters"));
    return true;
}

} // namespace

std::optional<RuleFileContent> ReadRuleFile(const QByteArray& bytes, QString* error)
{
    // Supplies a general text only when no reader has left a detailed one, which is why error is
    // cleared before the first check.
    auto fail = [error](const QString& why) -> std::optional<RuleFileContent> {
        if (error && error->isEmpty())
            *error = why;
        return std::nullopt;
    };
    if (error)
        error->clear();
    if (bytes.size() % 2 != 0)
        return fail(QStringLiteral("odd file length"));
    // A valid file has at most 65536 words; anything larger is refused unread.
    if (bytes.size() > qsizetype((RULE_MAX_WORDS + 1) * 2))
        return fail(QStringLiteral("file larger than 65536 words"));
    const RuleWords w = RuleWordsFromBytes(bytes);
    if (w.size() < RULE_FILE_HEADER_WORDS + 1)
        return fail(QStringLiteral("file shorter than its header"));
    if (w[0] != RULE_FILE_MARK0 || w[1] != RULE_FILE_MARK1 || w[2] != RULE_FILE_MARK2 || w[3] != 0 || w[9] != 0 ||
        w[10] != 0)
        return fail(QStringLiteral("bad header"));
    RuleFileContent content;
    size_t total = RULE_FILE_HEADER_WORDS;
    for (int s = 0; s < RULE_FILE_SECTIONS; ++s) {
        content.m_counts[s] = w[4 + s];
        total += w[4 + s];
    }
    // total is wider than 16 bits, so section lengths that add up beyond 65535 fail this
    // comparison instead of wrapping to a match.
    if (w[11] != total)
        return fail(QStringLiteral("end-mark index %1 does not match the section lengths (%2)").arg(w[11]).arg(total));
    if (w.size() != total + 1)
        return fail(QStringLiteral("file length %1 words, expected %2").arg(w.size()).arg(total + 1));
    if (w[total] != RULE_FILE_END_MARK)
        return fail(QStringLiteral("end mark missing"));

    WordReader all(w.data(), total, error);
    all.Skip(RULE_FILE_HEADER_WORDS);
    // A braced list is evaluated from left to right, which matters here because each Sub starts
    // where the one before it ended. The checks on total guarantee that the five lengths fit.
    WordReader sec[RULE_FILE_SECTIONS] = {all.Sub(content.m_counts[0]), all.Sub(content.m_counts[1]),
                                          all.Sub(content.m_counts[2]), all.Sub(content.m_counts[3]),
                                          all.Sub(content.m_counts[4])};
    if (!sec[0].AtEnd()) {
        content.m_tree.emplace();
        if (!ReadLevel(sec[0], *content.m_tree, 0))
            return fail(QStringLiteral("bad rule tree"));
    }
    if (!ReadFilters(sec[1], content.m_filters))
        return fail(QStringLiteral("bad filters"));
    // A non-empty section starts with the flag word, so 1, 0 is valid and means the flag is set
    // with no programs listed.
    if (!sec[2].AtEnd()) {
        uint16_t flag = 0;
        sec[2].Word(flag, "");
        if (flag > 1)
            return fail(QStringLiteral("bad trusted-programs flag %1").arg(flag));
        content.m_trustedNotListed = flag;
        if (!ReadStringList(sec[2], content.m_trustedPrograms, "trusted program"))
            return fail(QStringLiteral("bad trusted programs"));
    }
    // Either list may be empty. A hidden folder is a full path ("C:..." or
    // a UNC path); a protected path starts with its marker letter before
    // such a path, so the first string tells whether the hidden list is there.
    const bool hiddenFirst =
        !sec[3].AtEnd() && (sec[3].Peek(1) == u':' || (sec[3].Peek(0) == u'\\' && sec[3].Peek(1) == u'\\'));
    // A hidden folder such as "C:\X" has its colon at index 1, while a protected "DC:\X" has it at
    // index 2 and is left for the second list.
    if (hiddenFirst && !ReadStringRun(sec[3], content.m_hiddenFolders, "hidden folder"))
        return fail(QStringLiteral("bad hidden-folder list"));
    QStringList protectedPaths;
    if (!ReadStringRun(sec[3], protectedPaths, "protected path"))
        return fail(QStringLiteral("bad protected-path list"));
    if (!sec[3].AtEnd())
        return fail(QStringLiteral("words after the path lists"));
    for (const QString& p : protectedPaths) {
        // Strings stops at an empty string and does not add it, so front() has a character to
        // return. A marker with no path behind it is refused.
        const QChar m = p.front();
        if ((m != u'D' && m != u'd' && m != u'F' && m != u'f') || p.size() < 2)
            return fail(QStringLiteral("bad protected-path marker"));
        content.m_protectedPaths.push_back({m, p.mid(1)});
    }
    if (!sec[4].AtEnd() && !ReadStringList(sec[4], content.m_trustedUsers, "trusted user"))
        return fail(QStringLiteral("bad trusted users"));
    return content;
}
