// Feeds arbitrary bytes to the configuration loader: the text form into a
// tree, then every section into the holders over an in-memory file system.
// Every outcome but a clean success or a refused load is a bug. An odd first
// byte also reads the Folders section again under a non-zero key, so that
// the deciphering of password texts is reached without a master password's
// key derivation on every input.
#include "FuzzCommon.h"

#include "model/CAdminDoc.h"
#include "model/FoldersSection.h"
#include "model/MasterPassword.h"
#include "model/QVTree.h"
#include "platform/AppOpts.h"
#include "tests/support/FakeDocHost.h"
#include "tests/support/ScriptedMissingItems.h"

#include <cstddef>
#include <cstdint>

namespace {

// Answers in turn: keep, skip, relocate to a folder, relocate to a file,
// keep all, skip all.
class RotatingAnswers : public MissingItemService {
public:
    FindFolderAnswer AskMissingItem(const QString&, bool isFile) override
    {
        using S = ScriptedMissingItems;
        switch (m_n++ % 6) {
        case 0:
            return S::Keep();
        case 1:
            return S::Skip();
        case 2:
        case 3:
            // A place of the other kind does not exist: asked again.
            if (m_n % 2 == 0)
                return S::Relocate(isFile ? QStringLiteral("C:\\Data") : QStringLiteral("C:\\Data\\f.txt"));
            return S::Relocate(isFile ? QStringLiteral("C:\\Data\\f.txt") : QStringLiteral("C:\\Data\\Sub"));
        case 4:
            return S::KeepAll();
        default:
            return S::SkipAll();
        }
    }
    unsigned m_n = 0;
};

struct World {
    World()
    {
        h.fs.AddShare(QStringLiteral("\\\\srv\\pub"));
        h.fs.AddFolder(QStringLiteral("C:\\Quorvanta"));
        // A stored block under another master password loads without texts.
        h.msgs.SetDefaultAnswer(IDNO);
        MakeKpwd(key.data());
    }
    FakeDocHost host;
    FuzzHolders h{&host};  // the holders
    KEY_PW_DATA_EX record; // no master password: an all-zero stored block opens at once
    KPWD working;
    KPWD key;
    AppOpts options{QStringLiteral("HKCU\\Software\\Fuzz\\Config")};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World w;
    w.h.msgs.Clear();
    w.options.AdminOptions().SetValue(0);
    w.h.tree.ResetTree(&w.h.trusted);
    RotatingAnswers answers;
    CAdminDoc doc(DocHolders{w.h.tree, w.h.users, w.h.filters, w.h.trusted, w.record, w.working},
                  DocServices{w.h.fs, w.options, &w.host, &answers});

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QVTree tree;
    if (!ReadTreeFromBuffer(tree, bytes))
        return 0;
    doc.ApplyFromTree(tree);
    if (size > 0 && (data[0] & 1)) {
        FoldersSection folders(w.h.tree, w.key, w.h.fs, w.options, &answers, &w.host, &w.h.trusted);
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
