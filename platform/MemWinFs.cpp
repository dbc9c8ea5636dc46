/*
 * Keeps each drive and share as a tree of nodes, in which a folder owns its children under
 * upper-cased names. Find turns a path into a node: it tries the held folders, then walks the text
 * in place, then falls back to the full parse. A refused change leaves the trees as they were.
 * Held folders are plain pointers into the trees, so a change that removes or replaces a node
 * forgets them before it starts. Listings hand out copies taken beforehand, so the tree may change
 * while a callback runs.
 */
#include "MemWinFs.h"

#include "StandardLayout.h"
#include "WinPath.h"
#include "WinPathParts.h"

#include <algorithm>
#include <iterator>

namespace {
// Names are told apart as NTFS does: each character upper-cased on its own.
QString NameKey(const QString& name)
{
    QString key = name;
    // One character gives one character, so a key is as long as its name: "ß" stays "ß", where
    // QString::toUpper would give "SS". Child's buffer relies on this.
    for (QChar& c : key)
        c = c.toUpper();
    return key;
}

// Orders the children's keys as QString's operator< does, and lets a key
// built in a buffer be looked up without a QString of its own.
struct KeyLess {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a.compare(b) < 0; }
};

// Counted in 100 ns steps since 1601: 13222310400 seconds times 10000000.
constexpr FileTime kDefaultTime = 132223104000000000ULL; // 2020-01-01 00:00 UTC
// The attributes a caller may set; the others are masked off. FILE_ATTRIBUTE_NORMAL is therefore
// not stored, and DataOf puts it back when a file has no attribute at all.
constexpr uint32_t kSettable =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
} // namespace

// One file or folder. A folder owns its children, and parent is a plain link back that is null for
// the root of a drive or share. Nodes keep their address when siblings come and go, so a Node*
// holds until that node itself, or a folder above it, is destroyed.
struct MemWinFs::Node {
    QString name;
    QString shortName;
    bool folder = true;
    uint32_t attributes = 0; // without FILE_ATTRIBUTE_DIRECTORY
    bool unreadable = false;
    QByteArray data;
    FileTime created = 0;
    FileTime accessed = 0;
    FileTime written = 0;
    Node* parent = nullptr;
    std::map<QString, std::unique_ptr<Node>, KeyLess> children; // by NameKey, which is also the listing order

    Node* Child(QStringView n) const
    {
        // NameKey in a buffer: a path's names fit, so lookups allocate nothing.
        char16_t key[MAX_PATH];
        // A name of exactly MAX_PATH characters still fits, as the key is used with its length and
        // needs no terminator.
        if (n.size() > qsizetype(std::size(key))) {
            const auto it = children.find(NameKey(n.toString()));
            return it == children.end() ? nullptr : it->second.get();
        }
        // Must upper-case just as NameKey does, or names stored by Add would not be found here.
        for (qsizetype i = 0; i < n.size(); ++i)
            key[i] = n[i].toUpper().unicode();
        const auto it = children.find(QStringView(key, n.size()));
        return it == children.end() ? nullptr : it->second.get();
    }
    // What IsFolderHasSubfolders tells of this entry: a folder that can be
    // listed and holds at least one folder.
    bool HasSubfolders() const
    {
        return folder && !unreadable &&
               std::any_of(children.begin(), children.end(), [](const auto& c) { return c.second->folder; });
    }
    // Takes ownership and links the child to this folder. A child already stored under the same
    // key would be destroyed by the assignment, so callers look with Child first. The returned
    // pointer stays good after the move, as only the ownership changes hands.
    Node* Add(std::unique_ptr<Node> child)
    {
        child->parent = this;
        Node* raw = child.get();
        children[NameKey(raw->name)] = std::move(child);
        return raw;
    }
    // Unlinks the child and hands its ownership to the caller; a caller that drops the result
    // destroys the node with all below it. The child must belong to this folder and still bear the
    // name it was added under, since the search goes by that name and its result is not checked.
    std::unique_ptr<Node> Take(Node* child)
    {
        const auto it = children.find(NameKey(child->name));
        std::unique_ptr<Node> owned = std::move(it->second);
        children.erase(it);
        owned->parent = nullptr;
        return owned;
    }
    bool IsRoot() const { return parent == nullptr; }
};

MemWinFs::MemWinFs() : m_clock([] { return kDefaultTime; }) {}
MemWinFs::~MemWinFs() = default;

// --- set-up

void MemWinFs::AddDrive(QChar letter, int type)
{
    ForgetListings();
    const int n = GetDrive(letter);
    if (n < 0)
        return;
    Drive& d = m_drives[n];
    d.type = type;
    // A drive that has its own tree keeps its content and only changes type. A mapped drive gets a
    // new, empty tree, because its old one belongs to the share, which keeps it.
    if (!d.root || !d.unc.isEmpty())
        d.root = std::make_shared<Node>();
    d.unc.clear();
}

bool MemWinFs::AddShare(const QString& unc)
{
    ForgetListings();
    const auto parts = WinPathParts::Parse(unc);
    // Only the share itself will do: a path to a folder inside it parses, but is not a root.
    if (!parts || !parts->IsShare() || !parts->IsRoot())
        return false;
    Share& s = m_shares[NameKey(parts->share)];
    // A share added again, in whatever case, keeps its content and the spelling it was first
    // given.
    if (!s.root) {
        s.unc = parts->share;
        s.root = std::make_shared<Node>();
    }
    return true;
}

bool MemWinFs::MapNetworkDrive(QChar letter, const QString& unc)
{
    ForgetListings();
    const int n = GetDrive(letter);
    // The letter is checked first, so a bad one adds no share. AddShare succeeds for a share that
    // exists too, after which the lookup below is sure to find it.
    if (n < 0 || !AddShare(unc))
        return false;
    const Share& s = m_shares[NameKey(WinPathParts::Parse(unc)->share)];
    // Drive and share point to the same root, so a file written through one is seen through the
    // other. What the letter showed before is dropped.
    m_drives[n] = Drive{DRIVE_REMOTE, s.root, s.unc};
    return true;
}

// Null for a drive or share that was not added; callers test for it before they step down.
MemWinFs::Node* MemWinFs::RootOf(const WinPathParts& parts) const
{
    if (!parts.IsShare())
        return m_drives[parts.drive].root.get();
    const auto it = m_shares.find(NameKey(parts.share));
    return it == m_shares.end() ? nullptr : it->second.root.get();
}

// Finds the node in up to three ways, quickest first. Null means that the path is malformed or
// leads nowhere. Since normalPath may be left untouched or may be filled for a missing entry,
// depending on the way taken, use it only when a node comes back.
MemWinFs::Node* MemWinFs::Find(const QString& path, QString* normalPath, bool* walked) const
{
    if (walked)
        *walked = false;
    if (Node* node = nullptr; FindHeld(path, normalPath, node)) {
        if (walked)
            *walked = true; // what the walk finds
        return node;
    }
    // A path on a drive whose names are neither "." nor ".." is walked where
    // it lies; it finds what the parsed path finds, and so refuses the same
    // paths (too long, a bad character anywhere).
    const qsizetype size = path.size();
    if (size >= 2 && size <= MAX_PATH && path[1] == u':' && (size == 2 || IsSep(path[2]))) {
        const int drive = GetDrive(path[0]);
        if (drive >= 0) {
            struct Span {
                qsizetype pos;
                qsizetype length;
            };
            // Enough for any path let in above: of 260 characters 258 follow the drive, and each
            // name takes at least two of them, a separator and a letter, which makes 129 names at
            // most.
            Span names[MAX_PATH / 2 + 1];
            int count = 0;
            bool dotName = false;
            for (qsizetype pos = 2; pos < size;) {
                // Runs of separators count as one, and those at the end add no name:
                // "C:\\a\\\\b\\" gives "a" and "b".
                while (pos < size && IsSep(path[pos]))
                    ++pos;
                qsizetype end = pos;
                for (; end < size && !IsSep(path[end]); ++end)
                    if (WinPathParts::IsBadNameChar(path[end].unicode()))
                        return nullptr;
                if (end == pos)
                    break;
                const qsizetype length = end - pos;
                // "." and ".." need the path resolved first, so the walk is given up and
                // FindParsed takes over.
                if (path[pos] == u'.' && (length == 1 || (length == 2 && path[pos + 1] == u'.'))) {
                    dotName = true;
                    break;
                }
                names[count++] = {pos, length};
                pos = end;
            }
            if (!dotName) {
                Node* node = m_drives[drive].root.get();
                for (int i = 0; i < count; ++i) {
                    // A file in the middle of a path ends the search, as does a missing entry. The
                    // last name may be either a file or a folder.
                    if (!node || !node->folder)
                        return nullptr;
                    node = node->Child(QStringView(path).mid(names[i].pos, names[i].length));
                }
                if (walked)
                    *walked = true;
                if (node && normalPath) {
                    // WinPathParts::Path() of the same names.
                    *normalPath = DrivePath(drive);
                    for (int i = 0; i < count; ++i) {
                        if (i > 0)
                            *normalPath += u'\\';
                        *normalPath += QStringView(path).mid(names[i].pos, names[i].length);
                    }
                }
                return node;
            }
        }
    }
    return FindParsed(path, normalPath);
}

// Splits the path at its last separator and compares the front part, character for character, with
// the text each held folder was asked by. With "C:\\A" held, "C:\\A\\b" is looked up as "b" in
// that node, while "c:\\a\\b" is left to the walk. True means that the question is settled, even
// if node is null because the folder has no such entry.
bool MemWinFs::FindHeld(const QString& path, QString* normalPath, Node*& node) const
{
    if (m_heldFolders.empty() || path.size() > MAX_PATH)
        return false;
    qsizetype sep = path.size() - 1;
    while (sep >= 0 && !IsSep(path[sep]))
        --sep;
    const QStringView name = QStringView(path).mid(sep + 1);
    // Names that need resolving or would be refused are left to Find's other ways, so that the
    // answer is the same with and without held folders.
    if (sep < 0 || name.isEmpty() || name == u"." || name == u".." ||
        std::any_of(name.begin(), name.end(), [](QChar c) { return WinPathParts::IsBadNameChar(c.unicode()); }))
        return false;
    const QStringView folder = QStringView(path).left(sep);
    // Innermost first, as the folder listed last is the likeliest parent of the path asked for.
    for (auto held = m_heldFolders.rbegin(); held != m_heldFolders.rend(); ++held) {
        if (held->asked != folder)
            continue;
        // What the walk of the whole path gives.
        node = held->node->Child(name);
        if (node && normalPath) {
            normalPath->clear();
            normalPath->reserve(held->normal.size() + 1 + name.size());
            *normalPath += held->normal;
            if (!normalPath->endsWith(u'\\'))
                *normalPath += u'\\';
            *normalPath += name;
        }
        return true;
    }
    return false;
}

void MemWinFs::HoldFolder(const QString& asked, const QString& normal, Node* node) const
{
    // Only the folders on the way down to this one stay.
    while (!m_heldFolders.empty()) {
        const QString& last = m_heldFolders.back().asked;
        // The separator test tells a sub-folder from a sibling with a longer name: "C:\\AB" starts
        // with "C:\\A" but has "B" where the separator must be. A folder listed again is not
        // longer than itself, so its old entry goes and no duplicate stays.
        if (asked.size() > last.size() && asked.startsWith(last) && IsSep(asked[last.size()]))
            break;
        m_heldFolders.pop_back();
    }
    m_heldFolders.push_back({asked, normal, node});
}

// Holds are counted, so they may be nested: folders are kept until the last one is released.
void MemWinFs::HoldListings() const
{
    ++m_listingHolds;
}

void MemWinFs::ReleaseListings() const
{
    --m_listingHolds;
    if (m_listingHolds <= 0) {
        m_listingHolds = 0;
        m_heldFolders.clear();
    }
}

// Drops the kept nodes but not the count of holds, so under a hold the next listing starts to
// collect again. It must run before a node is removed, moved or replaced, or FindHeld would use a
// pointer to a node that is gone or no longer lies at that path.
void MemWinFs::ForgetListings() const
{
    m_heldFolders.clear();
}

MemWinFs::Node* MemWinFs::FindParsed(const QString& path, QString* normalPath) const
{
    const auto parts = WinPathParts::Parse(path);
    if (!parts)
        return nullptr;
    if (normalPath)
        *normalPath = parts->Path();
    Node* node = RootOf(*parts);
    for (const QString& n : parts->names) {
        if (!node || !node->folder)
            return nullptr;
        node = node->Child(n);
    }
    return node;
}

// Walks down and makes what is missing. Once one name is missing all below it are too, so a file
// in the way can only be met before anything was made, and a failure adds nothing.
MemWinFs::Node* MemWinFs::MakeFolders(const WinPathParts& parts, uint32_t attributes)
{
    Node* node = RootOf(parts);
    for (const QString& n : parts.names) {
        if (!node || !node->folder)
            return nullptr;
        Node* child = node->Child(n);
        if (!child) {
            auto made = std::make_unique<Node>();
            made->name = n;
            made->created = made->accessed = made->written = Now();
            child = node->Add(std::move(made));
        }
        node = child;
    }
    // Only the last folder gets the attributes, not the parents made on the way. They are added to
    // those an existing folder has, so passing 0 changes nothing.
    if (node && node->folder && !parts.IsRoot())
        node->attributes |= attributes & (kSettable | FILE_ATTRIBUTE_REPARSE_POINT);
    return node && node->folder ? node : nullptr;
}

MemWinFs::Node* MemWinFs::ParentFolder(const WinPathParts& parts) const
{
    Node* folder = Find(parts.Parent().Path());
    return folder && folder->folder ? folder : nullptr;
}

MemWinFs::Node* MemWinFs::AddFileNode(Node& folder, const QString& name)
{
    auto made = std::make_unique<Node>();
    made->name = name;
    made->folder = false;
    // The other two times stay 0 here; each caller sets them along with the content.
    made->created = Now();
    return folder.Add(std::move(made));
}

bool MemWinFs::AddFolder(const QString& path, uint32_t attributes)
{
    const auto parts = WinPathParts::Parse(path);
    return parts && MakeFolders(*parts, attributes);
}

bool MemWinFs::AddFile(const QString& path, const QByteArray& data, uint32_t attributes)
{
    const auto parts = WinPathParts::Parse(path);
    // A root has no names, so names.back() below needs this test.
    if (!parts || parts->IsRoot())
        return false;
    Node* folder = MakeFolders(parts->Parent(), 0);
    if (!folder)
        return false;
    Node* file = folder->Child(parts->names.back());
    if (file && file->folder)
        return false;
    if (!file)
        file = AddFileNode(*folder, parts->names.back());
    file->data = data;
    file->attributes = attributes & (kSettable | FILE_ATTRIBUTE_REPARSE_POINT);
    file->accessed = file->written = Now();
    return true;
}

bool MemWinFs::SetShortName(const QString& path, const QString& shortName)
{
    Node* node = Find(path);
    if (!node || node->IsRoot())
        return false;
    // The short name is only reported, by DataOf and ConvertToShortPath; Child looks entries up by
    // their long name alone.
    node->shortName = shortName;
    return true;
}

bool MemWinFs::SetUnreadable(const QString& path, bool unreadable)
{
    Node* node = Find(path);
    if (!node)
        return false;
    // Bars listing, reading and copying of this one entry. Find does not look at it, so entries
    // below an unreadable folder are still found by their full path.
    node->unreadable = unreadable;
    return true;
}

bool MemWinFs::SetFileTimes(const QString& path, FileTime lastWrite, std::optional<FileTime> creation)
{
    Node* node = Find(path);
    if (!node)
        return false;
    node->written = lastWrite;
    if (creation)
        node->created = *creation;
    return true;
}

void MemWinFs::SetSpecialFolder(int csidl, const QString& path)
{
    if (path.isEmpty())
        m_special.erase(csidl);
    else
        m_special[csidl] = path;
}

void MemWinFs::CreateStandardLayout(const QString& account)
{
    // Index 2 is C, counted from A as 0. A drive C that was set up earlier keeps its type and
    // content.
    if (m_drives[2].type == DRIVE_NO_ROOT_DIR)
        AddDrive(u'C', DRIVE_FIXED);
    for (const StandardFolder& f : StandardFolders(account))
        AddFolder(f.path, f.attributes);
    // Tries each number in turn; one without a standard path is skipped and keeps what
    // SetSpecialFolder gave it.
    for (int csidl = 0; csidl <= CSIDL_PROFILES; ++csidl) {
        const QString path = StandardSpecialFolder(csidl, account);
        if (!path.isEmpty())
            m_special[csidl] = path;
    }
    m_windowsDir = StandardWindowsDirectory();
    m_systemDir = StandardSystemDirectory();
    m_currentUser = SanitizeAccountName(account);
    if (!m_accounts.contains(m_currentUser, Qt::CaseInsensitive))
        m_accounts.append(m_currentUser);
}

// --- reading

QStringList MemWinFs::GetLogicalDrives() const
{
    QStringList out;
    for (int n = 0; n < 26; ++n)
        if (m_drives[n].type != DRIVE_NO_ROOT_DIR)
            out.append(DrivePath(n));
    return out;
}

int MemWinFs::GetDriveType(int driveNumber) const
{
    return driveNumber >= 0 && driveNumber < 26 ? m_drives[driveNumber].type : DRIVE_NO_ROOT_DIR;
}

WinFindData MemWinFs::DataOf(const Node& node) const
{
    WinFindData d;
    d.dwFileAttributes = node.attributes;
    if (node.folder)
        d.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if (!d.dwFileAttributes)
        d.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    d.ftCreationTime = node.created;
    d.ftLastAccessTime = node.accessed;
    d.ftLastWriteTime = node.written;
    d.nFileSize = node.folder ? 0 : uint64_t(node.data.size());
    d.cFileName = node.name;
    d.cAlternateFileName = node.shortName;
    return d;
}

uint32_t MemWinFs::GetFileAttributes(const QString& path) const
{
    const Node* node = Find(path);
    return node ? DataOf(*node).dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

std::optional<WinFindData> MemWinFs::GetFindData(const QString& path) const
{
    const Node* node = Find(path);
    if (!node)
        return std::nullopt;
    WinFindData d = DataOf(*node);
    // A root node has no name of its own, so the name is made from the path. Parse is used
    // unchecked because Find gives a node only for a path that parses.
    if (node->IsRoot())
        d.cFileName = StripBackSlash(WinPathParts::Parse(path)->Root());
    return d;
}

// Lists in three steps: find the folder, copy its entries, then call back for each copy. Nothing
// touches the node once the callbacks run. False means that the folder could not be listed; a
// callback that stops early still gives true.
bool MemWinFs::Enumerate(const QString& folder, bool foldersOnly, const ListingCallback& cb) const
{
    QString path;
    bool walked = false;
    Node* node = Find(folder, &path, &walked);
    if (!node || !node->folder || node->unreadable)
        return false;
    // A folder found by its names is held, so that its sub-folders are found
    // from it.
    if (m_listingHolds > 0 && walked)
        HoldFolder(folder, path, node);
    // An entry's own path is longer than a path may be: asked for it,
    // IsFolderHasSubfolders finds nothing, so the hint is left unknown.
    const qsizetype entryPathBase = AppendBackSlash(path).size();
    // A snapshot, so that the callback may change the file system (and list
    // again: each nesting has its own).
    if (m_listings.size() <= m_listingDepth)
        m_listings.resize(m_listingDepth + 1);
    std::vector<WinFindData>& entries = m_listings[m_listingDepth];
    entries.clear();
    for (const auto& [key, child] : node->children)
        if (!foldersOnly || child->folder) {
            entries.push_back(DataOf(*child));
            if (entryPathBase + child->name.size() <= MAX_PATH)
                entries.back().hasSubfolders = child->HasSubfolders() ? 1 : 0;
        }
    ++m_listingDepth;
    // Gives the level back on each way out, an exception from the callback included. Clearing
    // keeps the vector's memory for the next listing at this depth.
    struct Leave {
        size_t& depth;
        std::vector<WinFindData>& entries;
        ~Leave()
        {
            entries.clear();
            --depth;
        }
    } leave{m_listingDepth, entries};
    for (size_t i = 0; i < entries.size(); ++i)
        if (!cb(path, entries[i]))
            break;
    return true;
}

bool MemWinFs::ForEachSubfolder(const QString& folder, const ListingCallback& cb) const
{
    return Enumerate(folder, true, cb);
}

bool MemWinFs::ForEachEntry(const QString& folder, const ListingCallback& cb) const
{
    return Enumerate(folder, false, cb);
}

std::optional<QByteArray> MemWinFs::ReadFile(const QString& path, qint64 maxBytes) const
{
    const Node* node = Find(path);
    // The limit is inclusive and nothing is cut short: with maxBytes 10, a file of 10 bytes is
    // returned whole and one of 11 gives nullopt. An empty file gives an empty array, not nullopt.
    if (!node || node->folder || node->unreadable || node->data.size() > maxBytes)
        return std::nullopt;
    return node->data;
}

QString MemWinFs::GetSpecialFolderPath(int csidl) const
{
    const auto it = m_special.find(csidl);
    return it == m_special.end() ? QString() : it->second;
}

QStringList MemWinFs::GetUserAccounts() const
{
    QStringList out = m_accounts;
    if (!m_currentUser.isEmpty() && !out.contains(m_currentUser, Qt::CaseInsensitive))
        out.append(m_currentUser);
    return out;
}

QString MemWinFs::ConvertToShortPath(const QString& path) const
{
    const auto parts = WinPathParts::Parse(path);
    if (!parts)
        return path;
    const Node* node = RootOf(*parts);
    QStringList names;
    for (const QString& n : parts->names) {
        // Each name is checked against the tree but swapped only where a short name was set: with
        // PROGRA~1 set, "C:\\Program Files\\a.txt" becomes "C:\\PROGRA~1\\a.txt".
        node = node && node->folder ? node->Child(n) : nullptr;
        if (!node)
            return path; // only an existing path has a short form
        names.append(node->shortName.isEmpty() ? n : node->shortName);
    }
    return names.isEmpty() ? parts->Path() : parts->Root() + names.join(u'\\');
}

QString MemWinFs::GetUniversalName(const QString& path) const
{
    const auto parts = WinPathParts::Parse(path);
    // Empty for a path that is a share's already and for a drive that is not mapped. With Z:
    // mapped to \\server\share, "Z:\\a\\b" gives \\server\share\a\b, whether or not the entry
    // exists.
    if (!parts || parts->IsShare() || m_drives[parts->drive].unc.isEmpty())
        return {};
    QString unc = m_drives[parts->drive].unc;
    if (!parts->names.isEmpty())
        unc += u'\\' + parts->names.join(u'\\');
    return unc;
}

// --- changes

bool MemWinFs::TakeWriteFailure()
{
    if (m_failWrites <= 0)
        return false;
    --m_failWrites;
    return true;
}

bool MemWinFs::CreateFolder(const QString& path)
{
    const auto parts = WinPathParts::Parse(path);
    // Missing parents are made too, and a folder that exists already counts as success.
    return parts && MakeFolders(*parts, 0);
}

bool MemWinFs::DeleteFile(const QString& path, bool force)
{
    ForgetListings();
    Node* node = Find(path);
    if (!node || node->folder || ((node->attributes & FILE_ATTRIBUTE_READONLY) && !force))
        return false;
    // Roots are folders, so a file has a parent. The result of Take is dropped, which destroys the
    // node.
    node->parent->Take(node);
    return true;
}

bool MemWinFs::RemoveFolder(const QString& path)
{
    ForgetListings();
    Node* node = Find(path);
    // Only an empty folder goes; there is no removal of a whole tree here.
    if (!node || !node->folder || node->IsRoot() || !node->children.empty())
        return false;
    node->parent->Take(node);
    return true;
}

bool MemWinFs::RenameFile(const QString& from, const QString& to, bool replace)
{
    ForgetListings();
    const auto toParts = WinPathParts::Parse(to);
    Node* source = Find(from);
    if (!source || source->IsRoot() || !toParts || toParts->IsRoot())
        return false;
    Node* folder = ParentFolder(*toParts);
    if (!folder)
        return false;
    // Climbs from the new parent to the root. Moving "C:\\A" to "C:\\A\\B" meets "C:\\A" at the
    // first step; without this the folder would be cut off from its drive and own itself.
    for (const Node* p = folder; p; p = p->parent)
        if (p == source)
            return false; // a folder cannot move into itself
    const QString newName = toParts->names.back();
    Node* target = folder->Child(newName);
    // Target and source are the same node when only the case changes, as from "a.txt" to "A.TXT".
    // It must not be removed then, just stored again under its new spelling.
    if (target && target != source) {
        if (!replace || target->folder || source->folder || (target->attributes & FILE_ATTRIBUTE_READONLY))
            return false;
        folder->Take(target);
    }
    // The order matters: Take searches by the old name, and Add stores by the new one. The node
    // itself moves, so content, times, attributes and short name go with it.
    std::unique_ptr<Node> moved = source->parent->Take(source);
    moved->name = newName;
    folder->Add(std::move(moved));
    return true;
}

bool MemWinFs::CopyFile(const QString& from, const QString& to, bool failIfExists)
{
    ForgetListings();
    const Node* source = Find(from);
    const auto toParts = WinPathParts::Parse(to);
    if (!source || source->folder || source->unreadable || !toParts || toParts->IsRoot())
        return false;
    Node* folder = ParentFolder(*toParts);
    if (!folder)
        return false;
    Node* target = folder->Child(toParts->names.back());
    if (target && (failIfExists || target->folder || (target->attributes & FILE_ATTRIBUTE_READONLY)))
        return false;
    if (TakeWriteFailure())
        return false;
    if (!target)
        target = AddFileNode(*folder, toParts->names.back());
    // A copy takes content, attributes and write time from the source, while the access time is
    // the present. An existing target keeps its creation time and short name.
    target->data = source->data;
    target->attributes = source->attributes;
    target->written = source->written;
    target->accessed = Now();
    return true;
}

bool MemWinFs::SetFileAttributes(const QString& path, uint32_t attributes)
{
    Node* node = Find(path);
    if (!node || node->IsRoot())
        return false;
    // Whether an entry is a reparse point is kept as it was; callers can neither set nor clear it
    // here.
    node->attributes = (node->attributes & FILE_ATTRIBUTE_REPARSE_POINT) | (attributes & kSettable);
    return true;
}

bool MemWinFs::WriteFileAtomic(const QString& path, const QByteArray& data)
{
    ForgetListings();
    const auto parts = WinPathParts::Parse(path);
    if (!parts || parts->IsRoot())
        return false;
    // The parent must exist already, unlike in AddFile, which makes it.
    Node* folder = ParentFolder(*parts);
    if (!folder)
        return false;
    Node* file = folder->Child(parts->names.back());
    if (file && (file->folder || (file->attributes & FILE_ATTRIBUTE_READONLY)))
        return false;
    if (TakeWriteFailure())
        return false; // the old content stays as it was
    if (!file)
        file = AddFileNode(*folder, parts->names.back());
    // An existing node is filled anew, not replaced, so its attributes, creation time and short
    // name survive the write.
    file->data = data;
    file->accessed = file->written = Now();
    return true;
}
