/*
 * Keeps registry hives as trees in memory, each mirrored by a JSON file in the data folder. A path
 * is split into hive and key names, the hive is loaded, or reloaded if its file has changed, and
 * the names are followed down from its root. Changes reach the disk through a commit, which writes
 * at once or, inside a batch, marks the hive for the flush at the end. Node pointers are good only
 * under the store's lock, since a reload frees the nodes. Unusable files and failed writes are
 * noted in lists that callers collect later.
 */
#include "RegStore.h"

#include "DataFolder.h"
#include "FileStamp.h"
#include "WinFs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace {
// A file whose format or version differs from these two does not parse, and Load then sets it
// aside.
const QString kFormat = QStringLiteral("Quorvanta registry hive");
constexpr int kVersion = 1;

QString HiveFile(const QString& folder, const QString& hive)
{
    return folder + QStringLiteral("/registry/") + hive + QStringLiteral(".json");
}

bool ValidKeyName(const QString& name)
{
    // The backslash separates keys in a path, so a name holding one could not be reached.
    return !name.isEmpty() && name.size() <= RegStore::kMaxKeyNameLength && !name.contains(u'\\');
}

// --- reading; every function answers false on anything out of shape.

bool ReadValue(const QJsonValue& v, RegNode& key)
{
    if (!v.isObject())
        return false;
    const QJsonObject o = v.toObject();
    const QJsonValue name = o.value(QLatin1String("name"));
    const QJsonValue type = o.value(QLatin1String("type"));
    const QJsonValue data = o.value(QLatin1String("data"));
    if (!name.isString() || !type.isString() || name.toString().size() > RegStore::kMaxValueNameLength)
        return false;
    if (key.FindValue(name.toString()))
        return false; // two values of one name
    RegValue value;
    value.name = name.toString();
    const QString t = type.toString();
    if (t == QLatin1String("dword")) {
        if (!data.isDouble())
            return false;
        const double d = data.toDouble();
        // JSON numbers arrive as doubles, so this one must be whole and in range: 1.5 and
        // 4294967296 are refused. The range is tested first because casting a double that does not
        // fit is undefined.
        if (!(d >= 0 && d <= 4294967295.0) || d != double(uint32_t(d)))
            return false;
        value.type = REG_DWORD;
        value.dword = uint32_t(d);
    } else if (t == QLatin1String("string")) {
        if (!data.isString())
            return false;
        value.type = REG_SZ;
        value.text = data.toString();
    } else if (t == QLatin1String("binary")) {
        if (!data.isString())
            return false;
        auto decoded =
            QByteArray::fromBase64Encoding(data.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return false;
        value.type = REG_BINARY;
        value.bytes = *decoded;
    } else {
        return false;
    }
    // std::move is only a cast here, so the name is still in place when SetValue reads it; the
    // move happens in the assignment.
    key.SetValue(value.name) = std::move(value);
    return true;
}

// Fills key as it goes, so a false answer can leave it partly filled; ParseHive then clears the
// tree.
bool ReadKey(const QJsonObject& o, RegNode& key, int depth)
{
    const QJsonValue values = o.value(QLatin1String("values"));
    const QJsonValue keys = o.value(QLatin1String("keys"));
    if ((!values.isUndefined() && !values.isArray()) || (!keys.isUndefined() && !keys.isArray()))
        return false;
    for (const QJsonValue& v : values.toArray())
        if (!ReadValue(v, key))
            return false;
    const QJsonArray subs = keys.toArray();
    // The root has depth 0, so the deepest key allowed has kMaxKeyDepth names in its path, the
    // same limit that SplitPath sets. It also bounds the recursion.
    if (!subs.isEmpty() && depth >= RegStore::kMaxKeyDepth)
        return false;
    for (const QJsonValue& k : subs) {
        if (!k.isObject())
            return false;
        const QJsonObject ko = k.toObject();
        // A missing name reads as empty, which ValidKeyName refuses.
        const QString name = ko.value(QLatin1String("name")).toString();
        if (!ValidKeyName(name) || key.FindKey(name))
            return false;
        auto child = std::make_unique<RegNode>();
        child->name = name;
        if (!ReadKey(ko, *child, depth + 1))
            return false;
        key.keys.emplace(RegStore::Fold(name), std::move(child));
    }
    return true;
}

// --- writing

QJsonObject WriteKey(const RegNode& key)
{
    QJsonObject o;
    o.insert(QLatin1String("name"), key.name);
    QJsonArray values;
    for (const RegValue& v : key.values) {
        QJsonObject vo;
        vo.insert(QLatin1String("name"), v.name);
        switch (v.type) {
        case REG_DWORD:
            vo.insert(QLatin1String("type"), QLatin1String("dword"));
            // A double holds every 32-bit number exactly, so the value comes back unchanged.
            vo.insert(QLatin1String("data"), double(v.dword));
            break;
        case REG_SZ:
            vo.insert(QLatin1String("type"), QLatin1String("string"));
            vo.insert(QLatin1String("data"), v.text);
            break;
        default:
            vo.insert(QLatin1String("type"), QLatin1String("binary"));
            vo.insert(QLatin1String("data"), QString::fromLatin1(v.bytes.toBase64()));
            break;
        }
        values.append(vo);
    }
    // Empty lists are left out; ReadKey takes a missing list as empty.
    if (!values.isEmpty())
        o.insert(QLatin1String("values"), values);
    QJsonArray keys;
    for (const auto& [folded, child] : key.keys)
        keys.append(WriteKey(*child));
    if (!keys.isEmpty())
        o.insert(QLatin1String("keys"), keys);
    return o;
}
} // namespace

// --- RegNode

RegValue* RegNode::FindValue(const QString& name)
{
    // The index maps the folded name to a position in values. The pointer returned holds only
    // until a value is added or removed.
    const auto it = valueIndex.constFind(RegStore::Fold(name));
    return it == valueIndex.constEnd() ? nullptr : &values[*it];
}

const RegValue* RegNode::FindValue(const QString& name) const
{
    return const_cast<RegNode*>(this)->FindValue(name);
}

RegValue& RegNode::SetValue(const QString& name)
{
    // An existing value comes back as it is, with the spelling its name already has.
    if (RegValue* v = FindValue(name))
        return *v;
    // The size before the append is the new value's position. Its type stays REG_NONE until the
    // caller fills it in.
    valueIndex.insert(RegStore::Fold(name), values.size());
    values.push_back(RegValue{name, REG_NONE, 0, {}, {}});
    return values.back();
}

bool RegNode::RemoveValue(const QString& name)
{
    const auto it = valueIndex.constFind(RegStore::Fold(name));
    if (it == valueIndex.constEnd())
        return false;
    values.erase(values.begin() + *it);
    // Every value behind the erased one has moved down by one, so the positions are built anew.
    valueIndex.clear();
    for (size_t i = 0; i < values.size(); ++i)
        valueIndex.insert(RegStore::Fold(values[i].name), i);
    return true;
}

RegNode* RegNode::FindKey(const QString& name) const
{
    const auto it = keys.find(RegStore::Fold(name));
    return it == keys.end() ? nullptr : it->second.get();
}

// --- RegStore

struct RegStore::Hive {
    QString name;
    // The file the tree was loaded from and is written to. After the data folder has moved, it
    // differs from fileForFolder until GetHive loads the new file.
    QString file;
    // The data folder the hive's file was last named for, and that name.
    QString fileFolder;
    QString fileForFolder;
    bool loaded = false;
    bool dirty = false;       // changes waiting for the end of a batch
    bool seenInBatch = false; // the running batch has looked at the file
    // The file's state at the last load or write; a different one now means that the file was
    // changed from outside.
    FileStamp stamp;
    QByteArray onDisk; // the bytes last read or written, while stamp holds
    RegNode root;

    // Why the file is not used this run (None: it is).
    DataFileFault refused = DataFileFault::None;

    void Load(const QString& path, RegStore& store)
    {
        file = path;
        loaded = true;
        dirty = false;
        refused = DataFileFault::None;
        root = RegNode();
        onDisk.clear();
        // Taken before reading, so that a change made during the read shows up as a different
        // stamp at the next access.
        stamp = StampOf(file);
        // A missing file is an ordinary empty hive; the first write makes it.
        if (!stamp.exists)
            return;
        const DataFileRead read = ReadDataFile(file, kMaxHiveFileSize, DataFileScope::DataFolder);
        if (read.bytes && ParseHive(*read.bytes, root)) {
            onDisk = *read.bytes;
            return;
        }
        // A file that is too large is handled like one that does not parse: it goes on to be set
        // aside.
        if (read.fault != DataFileFault::None && read.fault != DataFileFault::TooLarge) {
            // Not a file of ours to read (or to set aside): left alone, and
            // nothing is written over it.
            refused = read.fault;
            // The stamp taken above stays, so the file is tried again once it changes.
            store.m_refused.push_back({name, file, refused});
            qWarning("registry hive %s was refused", qPrintable(file));
            return;
        }
        // Keep the broken file for a person to look at and start empty.
        root = RegNode();
        const QString aside = CorruptCopyName(file, [](const QString& name) { return QFileInfo::exists(name); });
        if (QFile::rename(file, aside)) {
            RestrictToOwner(aside);
            store.m_setAside.push_back({name, file, aside});
        } else {
            // Left where it is, so that a copy of it is not lost by a write.
            refused = DataFileFault::ReadFailed;
            store.m_setAside.push_back({name, file, QString()});
        }
        qWarning("registry hive %s was unreadable; moved aside to %s", qPrintable(file), qPrintable(aside));
        // After the move this records that there is no file, so the next access does not take the
        // move for a change from outside.
        stamp = StampOf(file);
    }
};

RegStore::RegStore() = default;
RegStore::~RegStore()
{
    // Writes what a batch still open at this point has left waiting.
    Flush();
}

bool RegStore::ParseHive(const QByteArray& bytes, RegNode& root)
{
    root = RegNode();
    if (bytes.size() > kMaxHiveFileSize)
        return false;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject top = doc.object();
    const QJsonValue key = top.value(QLatin1String("key"));
    // A missing version reads as -1 and cannot match.
    if (top.value(QLatin1String("format")).toString() == kFormat &&
        top.value(QLatin1String("version")).toInt(-1) == kVersion && key.isObject() && ReadKey(key.toObject(), root, 0))
        return true;
    // Drops whatever ReadKey filled in before it failed.
    root = RegNode();
    return false;
}

QByteArray RegStore::HiveBytes(const QString& hive, const RegNode& root)
{
    // QJsonObject keeps its entries sorted by name, so an unchanged tree gives the same bytes
    // again; Write's comparison relies on that.
    QJsonObject top;
    top.insert(QLatin1String("format"), kFormat);
    top.insert(QLatin1String("version"), kVersion);
    top.insert(QLatin1String("hive"), hive);
    top.insert(QLatin1String("key"), WriteKey(root));
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

QString RegStore::Fold(const QString& name)
{
    // Names are nearly always ASCII, where folding is lowering: a name with
    // no capital is shared rather than copied.
    const auto* chars = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    qsizetype firstCapital = -1;
    for (qsizetype i = 0; i < size; ++i) {
        // One character beyond ASCII hands the whole name to Qt's case folding.
        if (chars[i] >= 0x80)
            return name.toCaseFolded();
        if (firstCapital < 0 && chars[i] >= u'A' && chars[i] <= u'Z')
            firstCapital = i;
    }
    if (firstCapital < 0)
        return name;
    QString folded = name;
    // data() detaches the copy, so chars still reads the name as given.
    QChar* out = folded.data();
    for (qsizetype i = firstCapital; i < size; ++i) {
        if (chars[i] >= u'A' && chars[i] <= u'Z')
            out[i] = QChar(char16_t(chars[i] + (u'a' - u'A')));
    }
    return folded;
}

RegStore& RegStore::Instance()
{
    static RegStore store;
    return store;
}

bool RegStore::SplitPath(const QString& path, QString& hive, QStringList& names)
{
    // Doubled or trailing backslashes do not matter. A hive name alone leaves names empty, which
    // stands for the hive's root.
    names = path.split(u'\\', Qt::SkipEmptyParts);
    if (names.isEmpty())
        return false;
    // Capitals here let GetHive and Commit compare hive names directly.
    hive = names.takeFirst().toUpper();
    if (hive != QLatin1String("HKCU") && hive != QLatin1String("HKLM"))
        return false;
    if (names.size() > kMaxKeyDepth)
        return false;
    for (const QString& n : names)
        if (!ValidKeyName(n))
            return false;
    return true;
}

RegStore::Hive* RegStore::GetHive(const QString& name)
{
    Hive* hive = nullptr;
    for (auto& h : m_hives)
        if (h->name == name)
            hive = h.get();
    if (!hive) {
        m_hives.push_back(std::make_unique<Hive>());
        hive = m_hives.back().get();
        hive->name = name;
    }
    // The hive's file is looked at next, and Write makes its folders.
    const QString folder = DataFolderName();
    if (folder != hive->fileFolder || hive->fileForFolder.isEmpty()) {
        hive->fileFolder = folder;
        hive->fileForFolder = HiveFile(folder, name);
    }
    const QString& file = hive->fileForFolder;
    if (!hive->loaded || hive->file != file) {
        if (hive->loaded && hive->dirty)
            Write(*hive); // the data folder moved during a batch: keep the changes where they belong
        hive->Load(file, *this);
    } else if (!hive->dirty && !hive->seenInBatch && !(StampOf(file) == hive->stamp)) {
        // The file is no longer the one last read or written. A dirty hive does not get here,
        // because a reload would throw away changes still waiting for the end of the batch.
        hive->Load(file, *this);
    }
    // A batch is one piece of work: the file is looked at on its first
    // access, not at every value.
    hive->seenInBatch = m_batchDepth > 0;
    return hive;
}

RegNode* RegStore::FindKey(const QString& path, bool create)
{
    // A key is mostly asked for several times in a row (a value at a time):
    // its path is split once.
    if (path != m_lastPath || m_lastPath.isEmpty()) {
        // SplitPath can leave its outputs half filled on failure, so it works on locals and the
        // remembered path stays whole.
        QString hiveName;
        QStringList names;
        if (!SplitPath(path, hiveName, names))
            return nullptr;
        // Names are remembered, not nodes, so a reload or a removed key leaves nothing dangling
        // here.
        m_lastPath = path;
        m_lastHive = hiveName;
        m_lastNames = names;
    }
    const QString hiveName = m_lastHive;
    const QStringList names = m_lastNames;
    RegNode* node = &GetHive(hiveName)->root;
    bool created = false;
    for (const QString& n : names) {
        RegNode* child = node->FindKey(n);
        if (!child) {
            if (!create)
                return nullptr;
            auto made = std::make_unique<RegNode>();
            made->name = n;
            // The plain pointer is taken before the map becomes the owner.
            child = made.get();
            node->keys.emplace(Fold(n), std::move(made));
            created = true;
        }
        node = child;
    }
    // All levels made on the way go out in one commit. Inside a batch this only marks the hive.
    if (created && !Commit(path))
        return nullptr;
    return node;
}

bool RegStore::Commit(const QString& path)
{
    QString hiveName;
    QStringList names;
    if (!SplitPath(path, hiveName, names))
        return false;
    // The hive is looked up directly because GetHive could reload the file over the change just
    // made.
    for (auto& h : m_hives) {
        if (h->name != hiveName || !h->loaded)
            continue;
        if (m_batchDepth > 0) {
            h->dirty = true;
            // Inside a batch, true means only that the change is waiting; EndBatch tells whether
            // it was written.
            return true;
        }
        return Write(*h);
    }
    return false;
}

bool RegStore::Write(Hive& hive)
{
    // Matching bytes are not enough to skip the write: the stamp must match too, so a file changed
    // or deleted from outside is written again.
    const QByteArray bytes = HiveBytes(hive.name, hive.root);
    // The file holds these bytes already: writing them again would only cost
    // a flush.
    if (hive.stamp.exists && bytes == hive.onDisk && StampOf(hive.file) == hive.stamp) {
        hive.dirty = false;
        return true;
    }

    // A refused hive keeps its old fault, which skips the write and leaves its file untouched.
    DataFileFault fault = hive.refused;
    if (fault == DataFileFault::None) {
        // Load has the same size limit, so a hive too large to be read back is not written.
        fault = bytes.size() > kMaxHiveFileSize ? DataFileFault::TooLarge
                : !MakeOwnerOnlyFolder(QFileInfo(hive.file).absolutePath())
                    ? DataFileFault::WriteFailed
                    : WriteDataFile(hive.file, bytes, DataFileScope::DataFolder);
    }
    const bool ok = fault == DataFileFault::None;
    // Cleared after a failure as well, so Flush does not try again by itself; the failure is kept
    // in m_writeFailures.
    hive.dirty = false;
    hive.onDisk = ok ? bytes : QByteArray();
    if (ok) {
        // Without the new stamp, the next access would take this write for a change from outside
        // and reload.
        hive.stamp = StampOf(hive.file);
    } else {
        // One entry for each file, holding the first fault, until the list is taken.
        if (std::none_of(m_writeFailures.begin(), m_writeFailures.end(),
                         [&](const HiveFault& f) { return f.file == hive.file; }))
            m_writeFailures.push_back({hive.name, hive.file, fault});
        // A refused hive stays loaded, so its changes live on in memory although they cannot be
        // saved.
        if (hive.refused == DataFileFault::None)
            hive.loaded = false; // read the file again: memory must not claim what the disk lacks
    }
    return ok;
}

std::vector<RegStore::SetAsideHive> RegStore::TakeSetAside()
{
    auto lock = Lock();
    // Hands the list over and leaves an empty one, so each entry is reported once.
    return std::exchange(m_setAside, {});
}

std::vector<RegStore::HiveFault> RegStore::TakeRefused()
{
    auto lock = Lock();
    return std::exchange(m_refused, {});
}

std::vector<RegStore::HiveFault> RegStore::TakeWriteFailures()
{
    auto lock = Lock();
    return std::exchange(m_writeFailures, {});
}

std::optional<RegStore::HiveFault> RegStore::WriteFailureOf(const QString& hive)
{
    auto lock = Lock();
    // The entry stays in the list. Hive names are stored in capitals, and the comparison is exact.
    for (const HiveFault& f : m_writeFailures)
        if (f.hive == hive)
            return f;
    return std::nullopt;
}

bool RegStore::RemoveKey(const QString& path)
{
    QString hiveName;
    QStringList names;
    // A path with only a hive name is refused: the root itself cannot be removed.
    if (!SplitPath(path, hiveName, names) || names.isEmpty())
        return false;
    const QString last = names.takeLast();
    QString parentPath = hiveName;
    for (const QString& n : names)
        parentPath += u'\\' + n;
    RegNode* parent = FindKey(parentPath, false);
    // Erasing the entry frees the key with everything below it. When there is no such key, nothing
    // is committed.
    if (!parent || !parent->keys.erase(Fold(last)))
        return false;
    return Commit(path);
}

bool RegStore::Flush()
{
    auto lock = Lock();
    bool ok = true;
    // Write comes first in the && so that one failed hive does not keep the others from being
    // written.
    for (auto& h : m_hives)
        if (h->loaded && h->dirty)
            ok = Write(*h) && ok;
    return ok;
}

void RegStore::DropCache()
{
    auto lock = Lock();
    // Must come before the clear, or a batch's waiting changes would be lost. Flush locks again on
    // the same thread, so the lock has to be re-entrant.
    Flush();
    m_hives.clear();
}

void RegStore::BeginBatch()
{
    auto lock = Lock();
    // Batches nest, and only the outermost one resets the marks, so each hive's file is checked at
    // its first access in the batch.
    if (m_batchDepth++ == 0) {
        for (auto& h : m_hives)
            h->seenInBatch = false;
    }
}

bool RegStore::EndBatch()
{
    auto lock = Lock();
    // Only the outermost end writes: after two begins, the first end returns true with depth 1 and
    // the second flushes. An end without a begin does nothing.
    if (m_batchDepth > 0 && --m_batchDepth == 0) {
        for (auto& h : m_hives)
            h->seenInBatch = false;
        return Flush();
    }
    return true;
}
