// Reading a driver rule file from arbitrary bytes: no crash, no leak, a reason
// for every refusal, and a file that was read is written back word for word
// from what the reader made of it (so the reader neither drops nor invents
// anything).
#include "FuzzCommon.h"

#include "model/RuleFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Text followed by one 0 word. Nothing is added for an empty text but that 0.
void PutString(RuleWords& out, const QString& text)
{
    PutChars(out, text);
    out.push_back(0);
}

// Writes a level depth first: three header words, then each entry followed by a count word and its
// nested level, then two 0 words. Recursion follows the nesting of the content.
void PutLevel(const RuleLevel& level, RuleWords& out)
{
    out.push_back(level.m_hidden);
    out.push_back(level.m_access);
    out.push_back(level.m_visibility);
    for (const RuleEntry& entry : level.m_entries) {
        PackRuleEntry(entry.m_shortName, entry.m_longName, entry.m_access, entry.m_visibility, out);
        // Reserves the count word, since the nested size is known only after it is written. An
        // index is kept because later push_back calls may move the storage.
        const size_t at = out.size();
        out.push_back(0);
        Check(entry.m_level.size() <= 1);
        if (!entry.m_level.empty()) {
            PutLevel(entry.m_level.front(), out);
            // The count leaves out its own word: a nested level without entries takes 3 + 2 words,
            // so 5 is stored. A 0 therefore stays free to mean no nested level.
            out[at] = uint16_t(out.size() - at - 1);
        }
    }
    out.push_back(0);
    out.push_back(0);
}

// Each filter is a count word, six fields and an access word, and one 0 word ends the list. No
// filters at all give no words, not a lone 0.
void PutFilters(const std::vector<RuleFilter>& filters, RuleWords& out)
{
    if (filters.empty())
        return;
    for (const RuleFilter& filter : filters) {
        const size_t at = out.size();
        out.push_back(0);
        Check(filter.m_fields.size() == 6);
        for (const QStringList& field : filter.m_fields) {
            const size_t fieldAt = out.size();
            out.push_back(0);
            // An empty field is just its 0 count, without the closing 0 that a filled one gets.
            if (field.isEmpty())
                continue;
            for (const QString& item : field) {
                // The stored length includes the closing 0: a two-character item gives 3.
                out.push_back(uint16_t(item.size() + 1));
                PutString(out, item);
            }
            out.push_back(0);
            out[fieldAt] = uint16_t(out.size() - fieldAt - 1);
        }
        out.push_back(filter.m_access);
        out[at] = uint16_t(out.size() - at - 1);
    }
    out.push_back(0);
}

// Strings closed by two 0 words; nothing at all for an empty run.
void PutRun(const QStringList& run, RuleWords& out)
{
    if (run.isEmpty())
        return;
    for (const QString& s : run)
        PutString(out, s);
    out.push_back(0);
    out.push_back(0);
}

// Rebuilds the file's words from the parsed content alone, so anything the reader lost or made up
// shows as a difference from the input.
RuleWords Rewrite(const RuleFileContent& content)
{
    RuleWords sections[RULE_FILE_SECTIONS];
    if (content.m_tree)
        PutLevel(*content.m_tree, sections[0]);
    PutFilters(content.m_filters, sections[1]);
    // Presence is tested, not the value: a stored 0 still yields a section, which without programs
    // is that word and the closing 0.
    if (content.m_trustedNotListed) {
        sections[2].push_back(*content.m_trustedNotListed);
        for (const QString& p : content.m_trustedPrograms)
            PutString(sections[2], p);
        sections[2].push_back(0);
    } else {
        Check(content.m_trustedPrograms.isEmpty());
    }
    PutRun(content.m_hiddenFolders, sections[3]);
    QStringList marked;
    for (const RuleProtectedPath& p : content.m_protectedPaths)
        marked.append(p.m_marker + p.m_path);
    // Shares section 3 with the hidden folders and must follow them, as the order of words is
    // compared too.
    PutRun(marked, sections[3]);
    // An empty user list is either no words or its closing 0 word alone.
    if (!content.m_trustedUsers.isEmpty() || content.m_counts[4] > 0) {
        for (const QString& u : content.m_trustedUsers)
            PutString(sections[4], u);
        sections[4].push_back(0);
    }
    // Comparing each section's size with the reader's count stops at the section that differs,
    // before the whole file is compared.
    for (int s = 0; s < RULE_FILE_SECTIONS; ++s)
        Check(sections[s].size() == content.m_counts[s]);
    RuleWords file;
    Check(AssembleRuleFile(sections, file, nullptr));
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // A preset text shows whether the reader sets the error itself: a refusal must replace it with
    // a reason, a success must clear it.
    QString error = QStringLiteral("left over from before");
    const std::optional<RuleFileContent> content = ReadRuleFile(input, &error);
    if (!content) {
        Check(!error.isEmpty() && error != QLatin1String("left over from before"));
        return 0;
    }
    Check(error.isEmpty());
    // Byte equality also means that an accepted file has just one spelling; a variant the reader
    // tolerated but Rewrite does not reproduce aborts here.
    Check(RuleWordsToBytes(Rewrite(*content)) == input);
    return 0;
}
