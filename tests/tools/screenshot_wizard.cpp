// Runs the protection wizard over an in-memory computer with two users and
// saves a picture of each of its eight pages into the folder named on the
// command line: the restriction path (folder, method, user, visibility,
// access) and the password path of a locked folder (choice of password, the
// password, its properties).
#include "dialogs/ProtectionWizardDlg.h"
#include "model/AttrCommands.h"
#include "model/FolderChecks.h"
#include "model/FolderTree.h"
#include "model/UserList.h"
#include "platform/Crypto.h"
#include "platform/MemWinFs.h"
#include "support/DlgItem.h"
#include "support/ScriptedModalRunner.h"
#include "support/WizardScript.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

#include <cstdio>

namespace {
// The count is a fixed number, so it must be kept in step by hand with the users that main sets
// up.
class CheckHost : public FolderCheckHost {
public:
    int GetUserCount() const override { return 2; }
};

class Host : public WizardHost {
public:
    Host(AttrCommands& attrs, UserList& users) : m_attrs(attrs), m_users(users) {}
    AttrCommands& Attrs() override { return m_attrs; }
    // Reaches the tree through the attribute commands, so the host needs no reference of its own
    // to it.
    FolderNode* GetSelectedItem() const override { return m_attrs.Checks().Tree().GetRootItem(); }
    QString GetUserNameById(uint16_t id) const override
    {
        QString name;
        m_users.GetUserNameById(id, name, 65);
        return name;
    }

private:
    AttrCommands& m_attrs;
    UserList& m_users;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    // Creates missing parent folders too; a folder that already exists is no error.
    QDir().mkpath(out.path());

    MemWinFs fs;
    fs.CreateStandardLayout(QStringLiteral("alice"));
    fs.AddFolder(QStringLiteral("C:\\Data\\Reports"));
    fs.AddFolder(QStringLiteral("C:\\Vault"));
    UserList users;
    users.AppendUser(1, QStringLiteral("alice"));
    CheckHost checkHost;
    FolderTree tree(fs, nullptr, &users);
    tree.ResetTree(nullptr);
    FolderChecks checks(tree, checkHost);
    AttrCommands attrs(checks);
    FolderNode* vault = tree.FindItemByPath(QStringLiteral("C:\\Vault"), true);
    // Fills two slots with different flags, so the locked folder already has passwords when the
    // second run opens on it.
    tree.ChangeItemData(vault, [](FolderItemData& d) {
        d.EnsurePwList().SetPassword(0, u"first", FOLDER_PW_ANY_LOCAL_USER);
        d.EnsurePwList().SetPassword(1, u"second", FOLDER_PW_ANY_NETWORK_USER | FOLDER_PW_READ_ONLY);
    });
    FolderNode* data = tree.FindItemByPath(QStringLiteral("C:\\Data"), true);
    // Gives alice, user 1, a value on the very folder that the first run types into the wizard.
    tree.SetUserAttr(data, 1, 2, 0);

    Host host(attrs, users);
    // The wizard gets its host and its parent window through functions; the null parent means the
    // sheet has no owner window.
    QtProtectionWizard wizard([&host]() -> WizardHost* { return &host; }, []() -> QWidget* { return nullptr; });
    ScriptedModalRunner runner;
    // Must be in place before the first RunProtectionWizard call, so that the sheet goes to the
    // scripted runner instead of waiting for a user.
    ScopedModalRunner useRunner(&runner);
    int saved = 0;
    // Names the file after the page's dialog id, so page 524 becomes wizard-524.png. A failed save
    // prints nothing and is not counted, which the exit code then shows.
    auto grab = [&](CProtectionSheet& s) {
        QApplication::processEvents();
        const int id = s.CurrentPage() ? s.CurrentPage()->GetDlgId() : 0;
        const QString file = out.filePath(QStringLiteral("wizard-%1.png").arg(id));
        if (s.grab().save(file)) {
            std::printf("saved %s\n", qPrintable(file));
            ++saved;
        }
    };

    // Queued before the run starts, because the runner takes the script from its queue while
    // RunProtectionWizard is still running.
    runner.Queue([&](QDialog& d) {
        auto& s = *qobject_cast<CProtectionSheet*>(&d);
        s.resize(560, 430);
        QTest::keyClicks(DlgItem<QComboBox>(s.CurrentPage(), IDC_WIZ_PATH_COMBO)->lineEdit(),
                         QStringLiteral("C:\\Data"));
        grab(s); // 524
        wizscript::Next(s);
        // The method is chosen before the picture is taken: the picture shows the choice, and the
        // following Next takes the restriction path.
        wizscript::Click(s, IDC_WIZ_RESTRICT);
        grab(s); // 532
        wizscript::Next(s);
        grab(s); // 540
        wizscript::Next(s);
        grab(s); // 525
        wizscript::Next(s);
        grab(s); // 526
        // Five pages are saved by now. Rejecting leaves the wizard before it is finished.
        s.reject();
    });
    WizardRequest restrict;
    restrict.mask = 255;
    restrict.item = tree.GetRootItem();
    wizard.RunProtectionWizard(restrict);

    // Opened on the vault itself, this run starts at the choice of password, with no folder page
    // before it.
    runner.Queue([&](QDialog& d) {
        auto& s = *qobject_cast<CProtectionSheet*>(&d);
        s.resize(560, 430);
        grab(s); // 539
        wizscript::Next(s);
        grab(s); // 537
        wizscript::Next(s);
        grab(s); // 538
        s.reject();
    });
    WizardRequest lock;
    lock.mask = 224;
    lock.item = vault;
    lock.slotOrUser = 0;
    wizard.RunProtectionWizard(lock);
    // Five pictures from the first run and three from the second; one failed save is enough for
    // exit code 1.
    return saved == 8 ? 0 : 1;
}
