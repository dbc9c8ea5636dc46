/*
 * Turns the folder tree, the filter list and the trusted lists into the 16-bit words of one user's
 * rule file. BuildDataBlock runs the section builders and hands their arrays to AssembleRuleFile.
 * One recursive walk yields both the rule tree and the path lists: WalkItem writes a child's level
 * first, and WriteEntry then inserts the child's entry in front of it, when the level's length is
 * known. WalkItem returns a size and not a status, so its callers must test m_error after it.
 */
#include "model/RuleFileCompiler.h"

#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/RuleFileServices.h"
#include "model/TrustedLists.h"
#include "platform/Crypto.h"
#include "platform/WinFs.h"
#include "platform/WinPath.h"

#include <algorithm>

namespace {

constexpr uint32_t FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x2000;
// Words a rule tree may run over the limit while levels are still open
// (their three header words are dropped again when they stay empty). Past
// this the compile stops at once rather than fill memory.
constexpr size_t kOpenLevelSlack = 4096;

QString Upper(QString text)
{
    MyDriverCore::Uppercase(text);
    return text;
}

// One trailing backslash removed, whatever precedes it.
QString StripOneBackslash(const QString& text)
{
    return text.endsWith(u'\\') ? text.left(text.size() - 1) : text;
}

// Whether an item goes into the protected-path list.
bool ListProtected(const AttrPair& own, bool hasPasswords)
{
    // The pair tested is the item's own-or-default one, so a child that merely inherits hidden
    // from its folder is not listed for that.
    return own.m_visibility == 2 || own.m_visibility == 3 || own.m_access == 3 || hasPasswords;
}

} // namespace

// State shared by one walk. The two path lists grow side by side because section 4 holds the whole
// hidden list before the protected one, while the walk meets their items mixed.
struct RuleFileCompiler::Walk {
    uint16_t m_user = 0;
    RuleWords* m_tree = nullptr;
    RuleWords m_hidden;
    RuleWords m_protected;
    QStringList* m_networkLocked = nullptr;
};

RuleFileCompiler::RuleFileCompiler(const FolderTree& tree, const FilterList& filters, const TrustedLists& trusted,
                                   const RuleFileServices& services)
    : m_tree(tree), m_filters(filters), m_trusted(trusted), m_services(services)
{
}

bool RuleFileCompiler::Fail(RuleBuildError::Kind kind, const QString& item)
{
    // An error already recorded stays, so the first cause is the one reported.
    if (!m_error) {
        m_error.m_kind = kind;
        m_error.m_item = item;
    }
    return false;
}

std::optional<RuleWords> RuleFileCompiler::BuildDataBlock(uint16_t user, QStringList* networkLocked)
{
    // One compiler can serve several users in turn. An error left from the last one would be kept
    // by Fail and would stop WalkItem at its first child.
    m_error = RuleBuildError();
    RuleWords sections[RULE_FILE_SECTIONS];
    if (!BuildTreeSections(user, sections[0], sections[3], networkLocked))
        return std::nullopt;
    if (!BuildFiltersBlock(user, sections[1]))
        return std::nullopt;
    if (user == 0 && (!BuildTrustedProgramsBlock(sections[2]) || !BuildTrustedUsersBlock(sections[4])))
        return std::nullopt;
    RuleWords file;
    if (!AssembleRuleFile(sections, file, &m_error))
        return std::nullopt;
    return file;
}

// --- sections 1 and 4

bool RuleFileCompiler::BuildTreeSections(uint16_t user, RuleWords& ruleTree, RuleWords& pathLists,
                                         QStringList* networkLocked)
{
    const FolderNode* root = m_tree.GetRootItem();
    if (!root)
        return true;
    Walk w;
    w.m_user = user;
    w.m_tree = &ruleTree;
    w.m_networkLocked = networkLocked;
    const size_t treeStart = ruleTree.size();
    AttrPair own;
    AttrPair effective;
    // The root has nothing to inherit from, so the walk starts with access 1 and visibility 1;
    // values set on the root itself replace them.
    WalkItem(w, root, 1, 1, 1, own, effective);
    if (m_error)
        return false;
    // WalkItem allows some slack while levels are open, so the exact limit is tested here.
    if (ruleTree.size() - treeStart > RULE_MAX_WORDS)
        return Fail(RuleBuildError::TooLarge, RuleSectionName(1));
    const size_t listStart = pathLists.size();
    // Each string already ends in a 0 word and two more close the list, so C:\A alone gives 4 + 1
    // + 2 = 7 words in the hidden list. An empty list writes nothing, not even the closing words.
    for (RuleWords* list : {&w.m_hidden, &w.m_protected}) {
        if (list->empty())
            continue;
        list->push_back(0);
        list->push_back(0);
        pathLists.insert(pathLists.end(), list->begin(), list->end());
    }
    if (pathLists.size() - listStart > RULE_MAX_WORDS)
        return Fail(RuleBuildError::TooLarge, RuleSectionName(4));
    return true;
}

// Works depth-first: the item's pair, then each child's level by recursion, and only then the
// decision whether that child needs an entry. A result of 0 without an error means the tree array
// is back at the length it had on entry; the caller relies on this when it skips a child.
size_t RuleFileCompiler::WalkItem(Walk& w, const FolderNode* item, uint8_t ia, uint8_t ivLevel, uint8_t ivEffective,
                                  AttrPair& own, AttrPair& effective)
{
    const FolderItemData& d = item->Data();
    own = d.GetUserAttrOrDefault(w.m_user);
    const AttrPair caps = d.GetCaps(); // 4 when there is no cap
    // An own value of 0 is unset and takes the inherited one; the cap can only lower the result.
    // Own 0, inherited 3 and cap 2 give 2, and with no cap (4) they give 3.
    const uint8_t a = std::min(own.m_access ? own.m_access : ia, caps.m_access);
    // The level passes its visibility down as it is; the cached effective
    // pair passes empty down as hidden. Both give the same level header.
    const uint8_t vLevel = std::min(own.m_visibility ? own.m_visibility : ivLevel, caps.m_visibility);
    const uint8_t vEffective = std::min(own.m_visibility ? own.m_visibility : ivEffective, caps.m_visibility);
    effective = {a, vEffective};
    // Empty (2) holds for the item itself; what lies in it counts as hidden (3), so the level
    // header says 3.
    const uint16_t levelVisibility = vLevel == 2 ? 3 : vLevel;
    const uint8_t childInheritedEffective = vEffective == 2 ? 3 : vEffective;
    const bool hasPasswords = d.HasPasswords();
    bool listHidden = own.m_visibility == 2 || own.m_visibility == 3;
    const FolderChildren& children = item->Children();
    // Such an item can have no level, so only its path lists remain. The root is left out because
    // its path is empty.
    if (children.Empty() && !hasPasswords) {
        if (item->Parent() && (listHidden || ListProtected(own, false)))
            WritePathLists(w, item, own, listHidden, false); // a failure is in m_error
        return 0;
    }

    RuleWords& t = *w.m_tree;
    const size_t start = t.size();
    // Room for the level's header, made before the first child that may give
    // an entry and filled once the entries are known.
    bool header = false;
    auto reserveHeader = [&] {
        if (!header)
            t.resize(start + 3);
        header = true;
    };
    bool hiddenFlag = false;
    size_t entries = 0;

    // The children sit apart in memory; asking for all of them at once lets
    // their loads overlap instead of waiting for each in turn.
    PrefetchNodes(children.begin(), children.end());
    for (const FolderNode* child : children) {
        const FolderItemData& leaf = child->Data();
        // A leaf with nothing of its own takes the level's pair, lists
        // nothing and gives no entry.
        if (leaf.IsEmpty() && child->Children().Empty() && !leaf.HasPasswords())
            continue;
        reserveHeader();
        // Both positions are taken before the recursion: the child's entry must land before its
        // level, and its locked path before those of its descendants.
        const size_t childStart = t.size();
        const qsizetype networkAt = w.m_networkLocked ? w.m_networkLocked->size() : 0;
        AttrPair childOwn;
        AttrPair childEffective;
        const size_t sub = WalkItem(w, child, a, vLevel, childInheritedEffective, childOwn, childEffective);
        if (m_error)
            return 0;
        const FolderItemData& cd = child->Data();
        // A child hidden by its own or default value puts this folder in the hidden list as well.
        if (!cd.IsEmpty() && childOwn.m_visibility == 3)
            listHidden = true;
        const bool childPasswords = cd.HasPasswords();
        // A child without values still needs an entry when something below it differs, because the
        // entry carries that level.
        if (cd.IsEmpty() && sub == 0 && !childPasswords)
            continue;
        const uint16_t ca = childEffective.m_access;
        // Under a folder with passwords, a child that gets an entry is written as hidden, while
        // the level header keeps the folder's own visibility.
        const uint16_t cv = hasPasswords ? 3 : childEffective.m_visibility;
        // The entry would only repeat the level header. Skipping it leaves no stray words, since
        // sub is 0.
        if (ca == a && cv == levelVisibility && sub == 0 && cd.GetLegacyLock() == 0 && !childPasswords)
            continue;
        if (cv == 3)
            hiddenFlag = true;
        if (!WriteEntry(w, child, ca, cv, childStart, networkAt))
            return 0;
        ++entries;
        if (t.size() > RULE_MAX_WORDS + kOpenLevelSlack) {
            Fail(RuleBuildError::TooLarge, RuleSectionName(1));
            return 0;
        }
    }
    if (hasPasswords) {
        reserveHeader();
        hiddenFlag = true;
        // The entry takes 11 + 5 = 16 words, and the 0 pushed next says it has no level of its
        // own. As the only entry it makes a level of 3 + 17 + 2 = 22 words.
        PackRuleEntry(QStringView(), QStringView(RULE_DESKTOP_INI), 2, 3, t);
        t.push_back(0);
        ++entries;
    }
    if (entries == 0) {
        if (header)
            t.resize(start);
    } else {
        // The first word tells whether an entry here has visibility 3. The two closing 0 words
        // stand where the next entry's S and L would be.
        t[start] = hiddenFlag ? 1 : 0;
        t[start + 1] = a;
        t[start + 2] = levelVisibility;
        t.push_back(0);
        t.push_back(0);
    }

    // The path lists: the item's descendants are already in, the item follows.
    if (item->Parent() && (listHidden || ListProtected(own, hasPasswords)) &&
        !WritePathLists(w, item, own, listHidden, hasPasswords))
        return 0;
    return entries ? t.size() - start : 0;
}

bool RuleFileCompiler::WritePathLists(Walk& w, const FolderNode* item, const AttrPair& own, bool listHidden,
                                      bool hasPasswords)
{
    const FolderItemData& d = item->Data();
    const bool listProtected = ListProtected(own, hasPasswords);
    QString path;
    if (!ItemPath(item, path))
        return false;
    const QString upper = Upper(path);
    const bool network = IsNetworkPath(path);
    if (listHidden) {
        PutChars(w.m_hidden, upper);
        w.m_hidden.push_back(0);
        if (network) {
            if (std::optional<QString> resolved = m_services.ResolveUncPath(path)) {
                // ItemPath has checked only the tree's path; the resolved one is a second string
                // and may be longer.
                if (resolved->size() > RULE_MAX_NAME) {
                    Fail(RuleBuildError::NameTooLong, *resolved);
                    return false;
                }
                PutChars(w.m_hidden, Upper(*resolved));
                w.m_hidden.push_back(0);
            }
        }
    }
    if (listProtected && !network) {
        const uint32_t attributes = m_services.GetFileAttributes(upper);
        // Attributes that cannot be read count as not indexed. A folder with 0x10 gets 'D', one
        // with 0x2010 gets 'd'.
        const bool indexed =
            attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        const char16_t marker = d.IsFile() ? (indexed ? u'F' : u'f') : (indexed ? u'D' : u'd');
        w.m_protected.push_back(marker);
        PutChars(w.m_protected, upper);
        w.m_protected.push_back(0);
    }
    if (w.m_hidden.size() + w.m_protected.size() > RULE_MAX_WORDS) {
        Fail(RuleBuildError::TooLarge, RuleSectionName(4));
        return false;
    }
    return true;
}

bool RuleFileCompiler::WriteEntry(Walk& w, const FolderNode* child, uint16_t access, uint16_t visibility,
                                  size_t levelStart, size_t networkAt)
{
    const FolderItemData& cd = child->Data();
    QString path;
    if (!ItemPath(child, path))
        return false;
    QString shortName;
    QString longName = Upper(LastComponent(path));
    QString lockedPath; // what the network-locked list receives
    switch (cd.GetKind()) {
    case 0:
        shortName = Upper(LastComponent(m_services.ConvertToShortPath(path)));
        // The short slot is used only when it adds something: Docs gives just DOCS, while Program
        // Files may give PROGRA~1 beside the long name.
        if (shortName == longName)
            shortName.clear();
        lockedPath = path.left(LastComponentOffset(path)) + longName;
        break;
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
        if (const QString device = m_services.QueryDosDevice(path); !device.isEmpty()) {
            // The drive's name ("E:") stays in the short slot.
            shortName = Upper(StripOneBackslash(LastComponent(m_services.ConvertToShortPath(path))));
            longName = Upper(StripOneBackslash(device));
        }
        // Without a device the drive is written like a fixed one.
        lockedPath = longName;
        break;
    case FOLDER_KIND_NETWORK: {
        QString target = Upper(path);
        if (target.size() == 2 && target[1] == u':')
            target += u'\\';
        if (IsRootFolder(target))
            if (const QString unc = m_services.GetUniversalName(target); !unc.isEmpty())
                target = unc;
        if (IsNetworkPath(target))
            longName = Upper(StripOneBackslash(target));
        lockedPath = longName;
        break;
    }
    default:
        lockedPath = longName;
        break;
    }
    if (shortName.size() > RULE_MAX_NAME)
        return Fail(RuleBuildError::NameTooLong, shortName);
    // With both names empty an entry would begin with two 0 words, just like the end of a level.
    if (longName.isEmpty() || longName.size() > RULE_MAX_NAME)
        return Fail(RuleBuildError::NameTooLong, longName.isEmpty() ? path : longName);

    uint16_t flags = 0;
    // The flags of all password entries add up: one for any local and one for any network user
    // give 0x30, with visibility 3 the word is 0x33. The legacy lock counts only when there is no
    // password list.
    if (const FolderPwList* set = cd.GetPwList()) {
        for (uint32_t i = 0; i < set->GetCount(); ++i) {
            const uint32_t f = set->GetEntry(i)->GetFlags();
            if (f & FOLDER_PW_ANY_LOCAL_USER)
                flags |= RULE_LOCKED_LOCAL;
            if (f & FOLDER_PW_ANY_NETWORK_USER)
                flags |= RULE_LOCKED_NETWORK;
        }
    } else if (cd.GetLegacyLock() != 0) {
        flags |= RULE_LOCKED_LOCAL;
    }
    // The child is handled after its descendants, so inserting at the position noted before its
    // walk is what keeps the list in tree order.
    if (w.m_networkLocked && !cd.IsFile() && (flags & RULE_LOCKED_NETWORK))
        w.m_networkLocked->insert(qsizetype(networkAt), lockedPath);

    // The child's level is already written at levelStart; its entry goes in
    // front of it, closed by the level's length.
    RuleWords& t = *w.m_tree;
    const size_t sub = t.size() - levelStart;
    RuleWords entry;
    entry.reserve(size_t(shortName.size() + longName.size()) + 7);
    PackRuleEntry(shortName, longName, access, uint16_t(visibility | flags), entry);
    entry.push_back(uint16_t(std::min(sub, RULE_MAX_WORDS))); // larger levels fail the section anyway
    t.insert(t.begin() + ptrdiff_t(levelStart), entry.begin(), entry.end());
    return true;
}

bool RuleFileCompiler::ItemPath(const FolderNode* item, QString& path)
{
    // The names below the root, joined with a backslash where the left part
    // does not end with one (as the tree forms paths), but never cut: a cut
    // path would name another folder.
    const FolderNode* chain[MAX_PATH];
    int depth = 0;
    qsizetype length = 0;
    for (const FolderNode* n = item; n && n->Parent(); n = n->Parent()) {
        length += n->Data().GetName().size() + 1;
        // length counts one separator per name, at most 260 too many. Beyond 259 + 260 = 519 the
        // names alone exceed 259 characters, so the climb can stop. The depth test keeps chain
        // within its bounds.
        if (depth == MAX_PATH || length > RULE_MAX_NAME + MAX_PATH)
            return Fail(RuleBuildError::NameTooLong, m_tree.GetItemPath(item));
        chain[depth++] = n;
    }
    path.clear();
    path.reserve(length);
    for (int i = depth - 1; i >= 0; --i) {
        if (!path.isEmpty() && path.back() != u'\\')
            path += u'\\';
        path += chain[i]->Data().GetName();
    }
    if (path.size() > RULE_MAX_NAME)
        return Fail(RuleBuildError::NameTooLong, path);
    return true;
}

// --- section 2

bool RuleFileCompiler::BuildFiltersBlock(uint16_t user, RuleWords& out)
{
    const size_t start = out.size();
    // One map serves all rows, so a drive letter is looked up once for the whole block.
    ModulePathMap map(m_services);
    const PatternConverter toDevice = [&map](const QString& p) { return map.ModuleDosToDevicePath(p); };
    for (int row = 0; row < m_filters.GetRowCount(); ++row) {
        const size_t lengthAt = out.size();
        out.push_back(0);
        if (!PackFilter(row, user, toDevice, out))
            return false;
        // A written record has at least seven words, six empty fields of one word and the access,
        // so k is 0 only when PackFilter wrote nothing.
        const size_t k = out.size() - lengthAt - 1;
        if (k == 0) {
            out.pop_back(); // the filter does not apply
            continue;
        }
        if (out.size() - start > RULE_MAX_WORDS)
            return Fail(RuleBuildError::TooLarge, RuleSectionName(2));
        out[lengthAt] = uint16_t(k);
    }
    if (out.size() > start)
        out.push_back(0);
    if (out.size() - start > RULE_MAX_WORDS)
        return Fail(RuleBuildError::TooLarge, RuleSectionName(2));
    return true;
}

bool RuleFileCompiler::PackFilter(int row, uint16_t user, const PatternConverter& toDevice, RuleWords& out)
{
    const FilterItemData* data = m_filters.GetRowItemData(row);
    const FilterTexts* texts = m_filters.GetRowTexts(row);
    if (!data || !texts)
        return true;
    const uint8_t access = data->GetUserAttrOrDefault(user).m_access;
    if (access == 0)
        return true;
    // The reader takes the fields in this fixed order. Only program patterns are converted to
    // device form; folder and file patterns are not.
    for (int column : {FC_ExcludePrograms, FC_ApplyToPrograms}) {
        if (!PackPatternField((*texts)[column], toDevice, out, &m_error))
            return false;
    }
    for (int column : {FC_ExcludeFolders, FC_ApplyToFolders, FC_ExcludeFiles, FC_ApplyToFiles}) {
        if (!PackPatternField((*texts)[column], PatternConverter(), out, &m_error))
            return false;
    }
    out.push_back(access);
    return true;
}

// --- sections 3 and 5

bool RuleFileCompiler::BuildTrustedProgramsBlock(RuleWords& out)
{
    // A copy: the product's own programs join it only for this block.
    QStringList programs = m_trusted.m_programs;
    if (m_trusted.m_trustedNotListed == 0)
        for (const char* name : RULE_SATELLITE_PROGRAMS)
            programs.append(m_services.GetSatellitePath(QString::fromLatin1(name)));
    // With the flag at 0 the product's programs are in the list, so it is not empty here. With the
    // flag set and no programs, the section has no words at all, not even the flag.
    if (programs.isEmpty())
        return true;
    const size_t start = out.size();
    out.push_back(m_trusted.m_trustedNotListed ? 1 : 0);
    ModulePathMap map(m_services);
    for (const QString& program : programs) {
        const QString device = Upper(map.ModuleDosToDevicePath(program));
        // An empty string would be a lone 0 word, which is how the list ends.
        if (device.isEmpty())
            continue;
        if (device.size() > RULE_MAX_NAME)
            return Fail(RuleBuildError::NameTooLong, program);
        PutChars(out, device);
        out.push_back(0);
    }
    out.push_back(0);
    if (out.size() - start > RULE_MAX_WORDS)
        return Fail(RuleBuildError::TooLarge, RuleSectionName(3));
    return true;
}

bool RuleFileCompiler::BuildTrustedUsersBlock(RuleWords& out)
{
    const size_t start = out.size();
    // There is no leading flag word as in section 3, so a list of empty names leaves the section
    // empty. ANN and BOB give 4 + 4 + 1 = 9 words.
    for (const QString& name : m_trusted.m_users) {
        if (name.isEmpty())
            continue;
        if (name.size() > RULE_MAX_NAME)
            return Fail(RuleBuildError::NameTooLong, name);
        PutChars(out, Upper(name));
        out.push_back(0);
    }
    if (out.size() > start)
        out.push_back(0);
    if (out.size() - start > RULE_MAX_WORDS)
        return Fail(RuleBuildError::TooLarge, RuleSectionName(5));
    return true;
}

// --- users

UserIdSet RuleFileCompiler::CollectUsersWithValues() const
{
    UserIdSet ids;
    std::vector<const FolderNode*> stack;
    if (const FolderNode* root = m_tree.GetRootItem())
        stack.push_back(root);
    // An explicit stack keeps deep trees off the call stack. The visiting order does not matter,
    // since ids are only set in a bitset and repeats fall together.
    while (!stack.empty()) {
        const FolderNode* n = stack.back();
        stack.pop_back();
        for (const AttrUserEntry& e : n->Data().GetUserEntries())
            ids.set(e.m_userId);
        for (const FolderNode* c : n->Children())
            stack.push_back(c);
    }
    for (int row = 0; row < m_filters.GetRowCount(); ++row)
        if (const FilterItemData* data = m_filters.GetRowItemData(row))
            for (const AttrUserEntry& e : data->GetUserEntries())
                ids.set(e.m_userId);
    ids.reset(0); // the Default entry always has its file
    return ids;
}
