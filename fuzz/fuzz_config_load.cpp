// Feeds arbitrary bytes to the configuration loader: the text form into a
// tree, then every section into the holders over an in-memory file system.
// Every outcome but a clean success or a refused load is a bug. An odd first
// byte also reads the Folders section again under a non-zero key, so that
// the deciphering of password texts is reached without a master password's
// key derivation on every input.
#include "model/CAdminDoc.h"
#include "model/DocHost.h"
#include "model/FilterList.h"
#include "model/FolderTree.h"
#include "model/FoldersSection.h"
#include "model/MasterPassword.h"
#include "model/QVTree.h"
#include "model/TrustedLists.h"
#include "model/UserList.h"
#include "platform/AppOpts.h"
#include "platform/MemWinFs.h"
#include "platform/MsgService.h"

#include <cstddef>
#include <cstdint>

namespace {

// Answers in turn: keep, skip, relocate to a folder, relocate to a file,
// keep all, skip all.
class RotatingAnswers : public MissingItemService {
public:
    FindFolderAnswer AskMissingItem(const QString&, bool isFile) override
    {
        FindFolderAnswer a;
        switch (m_n++ % 6) {
        case 0:
            a.keepIt = true;
            break;
        case 1:
            a.skipIt = true;
            break;
        case 2:
        case 3:
            a.relocated = true;
            a.path = isFile ? QStringLiteral("C:\\Data\\f.txt") : QStringLiteral("C:\\Data\\Sub");
            // A place of the other kind does not exist: asked again.
            if (m_n % 2 == 0)
                a.path = isFile ? QStringLiteral("C:\\Data") : QStringLiteral("C:\\Data\\f.txt");
            break;
        case 4:
            a.keepAll = true;
            break;
        default:
            a.skipAll = true;
            break;
        }
        return a;
    }
    unsigned m_n = 0;
};

struct World {
    World()
    {
        fs.CreateStandardLayout();
        fs.AddFolder(QStringLiteral("C:\\Data\\Sub"));
        fs.AddFile(QStringLiteral("C:\\Data\\f.txt"));
        fs.AddShare(QStringLiteral("\\\\srv\\pub"));
        fs.AddFolder(QStringLiteral("C:\\Quorvanta"));
        filters.SetBuiltInSource(&fs, QStringLiteral("C:\\Quorvanta"));
        // A stored block under another master password loads without texts.
        msgs.SetDefaultAnswer(IDNO);
        SetMsgService(&msgs);
        MakeKpwd(key.data());
    }
    MemWinFs fs;
    FakeMsgService msgs;
    FakeDocHost host;
    FolderTree tree{fs, &host};
    UserList users;
    FilterList filters;
    TrustedLists trusted;
    KEY_PW_DATA_EX record; // no master password: an all-zero stored block opens at once
    KPWD working;
    KPWD key;
    AppOpts options{QStringLiteral("HKCU\\Software\\Fuzz\\Config")};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World w;
    w.msgs.Clear();
    w.options.AdminOptions().SetValue(0);
    w.tree.ResetTree(&w.trusted);
    RotatingAnswers answers;
    CAdminDoc doc(DocHolders{w.tree, w.users, w.filters, w.trusted, w.record, w.working},
                  DocServices{w.fs, w.options, &w.host, &answers});

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QVTree tree;
    if (!ReadTreeFromBuffer(tree, bytes))
        return 0;
    doc.ApplyFromTree(tree);
    if (size > 0 && (data[0] & 1)) {
        FoldersSection folders(w.tree, w.key, w.fs, w.options, &answers, &w.host, &w.trusted);
        try {
            folders.LoadFolders(tree);
        } catch (const CArchiveException&) {
        }
        // What was loaded must also write.
        QVTree out;
        AddRootSection(out);
        folders.SaveFolders(out);
    }
    return 0;
}
