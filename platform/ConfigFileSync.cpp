/*
 * Moves the product's settings between the registry and a file, with RegImage as the form in the
 * middle. Import goes from file to XmlTree to RegImage and touches the registry only when the
 * whole image has passed its checks. Export goes the other way and deletes the registry subtree
 * last, once the file holds its contents. The static conversions mirror each other, so the order
 * and the type names one side writes are those the other side demands.
 */
#include "platform/ConfigFileSync.h"

#include "platform/MsgService.h"
#include "platform/ProductFolders.h"
#include "platform/RegKey.h"
#include "platform/Resource.h"
#include "platform/WinFs.h"
#include "platform/XmlTree.h"

namespace {
const QString kKey = QStringLiteral("Key");
const QString kValue = QStringLiteral("Value");
const QString kName = QStringLiteral("Name");
const QString kType = QStringLiteral("Type");

// Must stay in step with the names ItemToImage accepts. ReadImageAt lets only three types into an
// image, so the default case stands for REG_BINARY.
QString TypeName(uint32_t type)
{
    switch (type) {
    case REG_DWORD:
        return QStringLiteral("dword");
    case REG_SZ:
        return QStringLiteral("string");
    default:
        return QStringLiteral("binary");
    }
}

QString ProductKeyPath()
{
    return QString::fromLatin1(ConfigFileSync::kParentKey) + u'\\' + QLatin1String(ConfigFileSync::kProductSubkey);
}

bool SubkeyExists(const QString& parentPath, const QString& name)
{
    RegKey parent(parentPath, false);
    if (!parent.IsOpen())
        return false;
    const QStringList names = parent.SubKeyNames();
    // Matched without regard to case, as registry key names are.
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

// A registry key name: not empty, no backslash, within the store's length.
bool ValidKeyName(const QString& name)
{
    QString hive;
    QStringList names;
    // The name is put below a hive so that RegStore's own path rules judge it; it has to come back
    // as exactly one key name.
    return !name.isEmpty() && !name.contains(u'\\') &&
           RegStore::SplitPath(QStringLiteral("HKCU\\") + name, hive, names) && names.size() == 1;
}

bool ParseDword(const QString& text, uint32_t& out)
{
    // 4294967295 has 10 digits, so nothing longer is looked at, not even a small number padded
    // with zeros. 9999999999 passes here and fails the range check below.
    if (text.isEmpty() || text.size() > 10)
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    const qulonglong v = text.toULongLong(&ok);
    if (!ok || v > 0xFFFFFFFFull)
        return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool ReadImageAt(const QString& path, const QString& name, RegImage& image, int depth)
{
    // The product key is depth 0, so keys down to 32 levels below it are read and one at level 33
    // fails the whole read. ItemToImage applies the same limit.
    if (depth > ConfigFileSync::kMaxDepth)
        return false;
    RegKey key(path, false);
    if (!key.IsOpen())
        return false;
    image.name = name;
    for (const QString& valueName : key.ValueNames()) {
        RegValue v;
        v.name = valueName;
        v.type = key.GetValueType(valueName);
        // A value of any other type is left out of the image, and so out of the file.
        if (v.type == REG_DWORD)
            v.dword = key.GetDWORD(valueName);
        else if (v.type == REG_SZ)
            v.text = key.GetString(valueName);
        else if (v.type == REG_BINARY)
            v.bytes = key.GetBinary(valueName);
        else
            continue;
        image.values.push_back(std::move(v));
    }
    for (const QString& sub : key.SubKeyNames()) {
        RegImage child;
        // One unreadable sub-key fails everything above it. Export relies on this: it deletes the
        // subtree afterwards and must not do so on the strength of a partial image.
        if (!ReadImageAt(path + u'\\' + sub, sub, child, depth + 1))
            return false;
        image.keys.push_back(std::move(child));
    }
    return true;
}

void AddKeyItem(XmlTree& tree, const RegImage& image)
{
    XmlTreeItem* item = tree.AddItem(kKey);
    item->SetAttr(kName, image.name);
    // An empty key gets no subtree at all; ItemToImage reads a missing subtree as a key without
    // contents.
    if (image.values.empty() && image.keys.empty())
        return;
    XmlTree& sub = item->EnsureSubTree();
    // Values have to go in before the sub-keys, because ItemToImage refuses a value that follows a
    // key.
    for (const RegValue& v : image.values) {
        QString body;
        if (v.type == REG_DWORD)
            body = QString::number(v.dword);
        else if (v.type == REG_SZ)
            body = v.text;
        else
            body = BinToHex(v.bytes);
        XmlTreeItem* value = sub.AddItem(kValue, body);
        value->SetAttr(kName, v.name);
        value->SetAttr(kType, TypeName(v.type));
    }
    for (const RegImage& child : image.keys)
        AddKeyItem(sub, child);
}

// Checks and converts one key element and, by recursion, those below it. The entries counter is
// shared by all levels, so it limits the file as a whole and not each key. On false the image may
// be partly filled and must be dropped.
bool ItemToImage(const XmlTreeItem& item, RegImage& image, int depth, int& entries)
{
    // A key element carries no text of its own; any body makes the file invalid.
    if (depth > ConfigFileSync::kMaxDepth || item.Name() != kKey || !item.HasAttr(kName) || !item.Body().isEmpty())
        return false;
    image.name = item.GetAttr(kName);
    if (!ValidKeyName(image.name))
        return false;
    const XmlTree* sub = item.SubTree();
    if (!sub)
        return true;
    bool keysStarted = false;
    for (int i = 0; i < sub->Count(); ++i) {
        const XmlTreeItem& child = *sub->At(i);
        // Values and sub-keys both count, before they are converted, so an oversized file stops
        // here early.
        if (++entries > ConfigFileSync::kMaxEntries)
            return false;
        if (child.Name() == kKey) {
            keysStarted = true;
            RegImage childImage;
            if (!ItemToImage(child, childImage, depth + 1, entries))
                return false;
            // Two keys of one name would be one key in the registry.
            for (const RegImage& k : image.keys) {
                if (k.name.compare(childImage.name, Qt::CaseInsensitive) == 0)
                    return false;
            }
            image.keys.push_back(std::move(childImage));
            continue;
        }
        if (child.Name() != kValue || keysStarted || child.SubTree() || !child.HasAttr(kName) || !child.HasAttr(kType))
            return false;
        RegValue v;
        v.name = child.GetAttr(kName);
        // Only the length is checked: an empty value name is accepted, unlike an empty key name.
        if (v.name.size() > RegStore::kMaxValueNameLength)
            return false;
        const QString type = child.GetAttr(kType);
        if (type == QLatin1String("dword")) {
            v.type = REG_DWORD;
            if (!ParseDword(child.Body(), v.dword))
                return false;
        } else if (type == QLatin1String("string")) {
            v.type = REG_SZ;
            v.text = child.Body();
        } else if (type == QLatin1String("binary")) {
            v.type = REG_BINARY;
            if (!HexToBin(child.Body(), v.bytes))
                return false;
        } else {
            return false;
        }
        // Names that differ only in case, such as "Width" and "width", would overwrite each other
        // in the registry.
        for (const RegValue& other : image.values) {
            if (other.name.compare(v.name, Qt::CaseInsensitive) == 0)
                return false;
        }
        image.values.push_back(std::move(v));
    }
    return true;
}
} // namespace

// Both arguments are kept as references and must outlive this object.
ConfigFileSync::ConfigFileSync(WinFs& fs, ProductFolders& folders) : m_fs(fs), m_folders(folders) {}

ConfigFileSync::~ConfigFileSync() = default;

bool ConfigFileSync::ReadImage(const QString& keyPath, RegImage& image)
{
    image = RegImage();
    // The image is named after the last part of the path, "Quorvanta" for the product key.
    return ReadImageAt(keyPath, keyPath.section(u'\\', -1), image, 0);
}

void ConfigFileSync::ImageToTree(const RegImage& image, XmlTree& tree)
{
    // Whatever the tree held goes first, so the result has the single root that TreeToImage asks
    // for.
    tree.Clear();
    AddKeyItem(tree, image);
}

// The result is built in a local image and moved out at the end, so on failure the caller's image
// is empty, never half filled.
bool ConfigFileSync::TreeToImage(const XmlTree& tree, RegImage& image)
{
    image = RegImage();
    if (tree.Count() != 1)
        return false;
    int entries = 0;
    RegImage read;
    if (!ItemToImage(*tree.At(0), read, 0, entries))
        return false;
    // The file names the product's own key; it can write nowhere else.
    if (read.name.compare(QLatin1String(kProductSubkey), Qt::CaseInsensitive) != 0)
        return false;
    image = std::move(read);
    return true;
}

bool ConfigFileSync::WriteValue(RegKey& key, const RegValue& value)
{
    switch (value.type) {
    case REG_DWORD:
        return key.SetDWORD(value.name, value.dword);
    case REG_SZ:
        return key.SetString(value.name, value.text);
    case REG_BINARY:
        return key.SetBinary(value.name, value.bytes);
    default:
        return false;
    }
}

// Creates the key before anything below it and stops at the first failure, leaving what was
// written so far; ReplaceSubtree cleans that up.
bool ConfigFileSync::WriteImage(const QString& parentPath, const RegImage& image)
{
    const QString path = parentPath + u'\\' + image.name;
    RegKey key(path, true);
    if (!key.IsOpen())
        return false;
    for (const RegValue& v : image.values) {
        if (!WriteValue(key, v))
            return false;
    }
    for (const RegImage& child : image.keys) {
        if (!WriteImage(path, child))
            return false;
    }
    return true;
}

// Deletes the old subtree before writing, so that values missing from the new image do not
// survive. The caller must therefore have read previous beforehand; without one, a failed write
// ends with no product key at all.
bool ConfigFileSync::ReplaceSubtree(const std::optional<RegImage>& previous, const RegImage& next)
{
    const QString parentPath = QString::fromLatin1(kParentKey);
    const QString subkey = QString::fromLatin1(kProductSubkey);
    // Lives until the function returns, so the deletion, the writing and any restoring all fall
    // within its lifetime.
    RegBatch batch;
    RegKey parent(parentPath, true);
    if (!parent.IsOpen())
        return false;
    // A subkey that is not there counts as deleted: after an export it never
    // is.
    if (SubkeyExists(parentPath, subkey) && !parent.DeleteSubKey(subkey))
        return false;
    if (WriteImage(parentPath, next))
        return true;
    // Half written: the previous subtree comes back whole.
    if (SubkeyExists(parentPath, subkey))
        parent.DeleteSubKey(subkey);
    if (previous)
        WriteImage(parentPath, *previous);
    return false;
}

bool ConfigFileSync::Import()
{
    const QString name = QString::fromLatin1(kFileName);
    QString file = m_folders.GetInstallFolder() + u'\\' + name;
    // Remembered for the end: the install folder's copy takes precedence and is the only one
    // renamed after a successful import.
    const bool installCopy = m_fs.FileExists(file);
    if (!installCopy)
        file = m_folders.GetDefaultFolderForQVA() + u'\\' + name;
    const std::optional<WinFindData> info = m_fs.GetFindData(file);
    // No file, or a folder of that name, is no error: the registry stays as it is.
    if (!info || (info->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    // A damaged file is set aside, so that the export at exit does not write
    // the defaults over what it still holds.
    auto setAside = [&] {
        const QString aside = CorruptCopyName(file, [this](const QString& name) { return m_fs.FileExists(name); });
        m_setAside = SetAside{file, m_fs.RenameFile(file, aside, false) ? aside : QString()};
        return true;
    };
    // Judged by the directory entry, before any content is loaded. A file of exactly 16 MiB still
    // passes.
    if (info->nFileSize > kMaxFileSize)
        return setAside();
    const std::optional<QByteArray> data = m_fs.ReadFile(file, kMaxFileSize);
    if (!data) {
        // Unreadable for now, or refused (a link, a pipe, another account's
        // file): left alone, and a refusal is said.
        SayRefused(IDS_SETTINGS_FILE_REFUSED, file);
        return true;
    }
    XmlTree tree;
    RegImage next;
    // Text that does not parse and a tree that breaks a rule are treated alike, and the registry
    // has not been touched yet.
    if (!ReadTreeFromBuffer(tree, *data) || !TreeToImage(tree, next))
        return setAside();
    std::optional<RegImage> previous;
    const QString productPath = ProductKeyPath();
    if (SubkeyExists(QString::fromLatin1(kParentKey), QString::fromLatin1(kProductSubkey))) {
        previous.emplace();
        // A subtree that cannot be read whole could not be put back either, so the import is given
        // up before anything is deleted.
        if (!ReadImage(productPath, *previous))
            return true;
    }
    // An install copy keeps its name after a failure and is tried again by the next import.
    if (!ReplaceSubtree(previous, next))
        return true;
    // Imported once: the install copy is set aside; when a ".old" file is
    // already there it stays and the same copy is imported next time.
    if (installCopy)
        m_fs.RenameFile(file, file + QLatin1String(kOldSuffix), false);
    return true;
}

void ConfigFileSync::SayRefused(int textId, const QString& file) const
{
    // Stays silent when no problem with the file is reported, so callers may call it after any
    // failed read or write.
    if (const QString why = m_fs.FileProblem(file); !why.isEmpty())
        MsgFmt(nullptr, MB_OK | MB_ICONEXCLAMATION, textId, {file, why});
}

bool ConfigFileSync::Export()
{
    const QString folder = m_folders.GetDefaultFolderForQVA();
    if (folder.isEmpty())
        return false;
    const QString file = folder + u'\\' + QLatin1String(kFileName);
    RegImage image;
    // Without a subtree there is nothing to save, and the existing file is left untouched.
    if (!SubkeyExists(QString::fromLatin1(kParentKey), QString::fromLatin1(kProductSubkey)) ||
        !ReadImage(ProductKeyPath(), image))
        return false;
    image.name = QString::fromLatin1(kProductSubkey);
    XmlTree tree;
    ImageToTree(image, tree);
    const QByteArray bytes = WriteTreeToBuffer(tree);
    // The same settings as last time are not written (and flushed) again.
    if (m_fs.ReadFile(file) != bytes && !m_fs.WriteFileAtomic(file, bytes)) {
        SayRefused(IDS_SETTINGS_NOT_SAVED, file);
        return false;
    }
    RegKey parent(QString::fromLatin1(kParentKey), false);
    // Comes last because the file now holds the only other copy. If the deletion fails the result
    // is false although the file is already up to date.
    return parent.IsOpen() && parent.DeleteSubKey(QString::fromLatin1(kProductSubkey));
}
