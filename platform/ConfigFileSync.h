#pragma once
// The program settings between two runs: the product's registry subtree
// (HKCU\Software\Arkenvalle\Quorvanta: the profile with the window placement
// and the recent files, the option store, the toolbar layout) lives in the
// settings file "Qvanta.CFG" while the program is not running and in the
// registry while it runs.
//
// The file is the text form of the configuration tree with one element per
// key and per value:
//   <Key Name="Quorvanta">
//     <Value Name="..." Type="dword">42</Value>
//     <Value Name="..." Type="string">text</Value>
//     <Value Name="..." Type="binary">0A1B</Value>   (upper-case hex)
//     <Key Name="...">...</Key>
//   </Key>
// Values come before sub-keys, each in registry order.
//
// An import writes the whole file or nothing: the file is read and checked
// completely first, and should the registry refuse a part of it, the
// previous subtree is put back.
#include "platform/RegStore.h"

#include <QString>

#include <optional>
#include <vector>

class ProductFolders;
class RegKey;
class WinFs;
class XmlTree;

// A registry key with everything below it, in memory.
struct RegImage {
    QString name;
    std::vector<RegValue> values;
    std::vector<RegImage> keys;
};

class ConfigFileSync {
public:
    static constexpr const char* kFileName = "Qvanta.CFG";
    static constexpr const char* kOldSuffix = ".old";
    static constexpr const char* kParentKey = "HKCU\\Software\\Arkenvalle";
    static constexpr const char* kProductSubkey = "Quorvanta";
    // Bounds of a settings file.
    static constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
    static constexpr int kMaxDepth = 32; // keys below the product key
    static constexpr int kMaxEntries = 200000;

    ConfigFileSync(WinFs& fs, ProductFolders& folders);
    virtual ~ConfigFileSync();

    // Start-up: the install folder's file when there is one (renamed to
    // "Qvanta.CFG.old" once imported), else the default document folder's.
    // Always true; a failure leaves the registry as it was.
    bool Import();
    // Exit: the subtree into the default document folder's file, then the
    // subtree is deleted. False (and the subtree kept) on any failure.
    bool Export();
    // The damaged file the last Import set aside, and the name it is kept
    // under (empty when it could not be kept); nothing when none was.
    struct SetAside {
        QString file;
        QString keptAs;
    };
    const std::optional<SetAside>& SetAsideFile() const { return m_setAside; }

    // The tree form of a subtree and back; TreeToImage checks every bound and
    // name and fails on anything it would not write.
    static bool ReadImage(const QString& keyPath, RegImage& image);
    static void ImageToTree(const RegImage& image, XmlTree& tree);
    static bool TreeToImage(const XmlTree& tree, RegImage& image);

protected:
    // Writes one value; a test makes it fail.
    virtual bool WriteValue(RegKey& key, const RegValue& value);

private:
    bool WriteImage(const QString& parentPath, const RegImage& image);
    bool ReplaceSubtree(const std::optional<RegImage>& previous, const RegImage& next);
    // Says textId ("...%s: %s") when the file is refused to the program.
    void SayRefused(int textId, const QString& file) const;

    WinFs& m_fs;
    ProductFolders& m_folders;
    std::optional<SetAside> m_setAside;
};
